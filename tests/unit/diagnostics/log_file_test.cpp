/*
 * Tests the application log file. Each entry is one CRLF-ended line: a locale short date and a
 * time, a space-tab-space separator, then the text. A first line "Created New Log File" is written
 * whenever the file is new. The helpers logLines and entryText split a file back into entries and
 * check that form, failing the test on any stray CR or LF. The fixture deletes the debug folder
 * before each test, so every test starts without a log. It also resets the log sink to an empty
 * one afterwards, so a sink set during one test does not carry into the next.
 */
#include "common/app_folders.h"
#include "common/log.h"
#include "settings/diagnostics/log_file.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

using namespace brindle;

namespace {

// Gives an empty array when the file is missing or unreadable; logLines then reports that through
// its CRLF ending check.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a log file; every line must end in CRLF.
QStringList logLines(const QString &path)
{
    const QString text = QString::fromUtf8(readFile(path));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Splitting text that ends in CRLF leaves one empty piece after the last separator, e.g.
    // "a\r\nb\r\n" gives a, b, "". Dropping it leaves just the lines.
    lines.removeLast();
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) << line.toStdString();
    return lines;
}

// Splits an entry line into its date-and-time prefix and its text, checking the
// prefix is today's (or, across midnight, yesterday's) short date and a time.
QString entryText(const QString &line)
{
    // The separator is space, tab, space, so the entry text starts three characters after its
    // index.
    const qsizetype separator = line.indexOf(QStringLiteral(" \t "));
    EXPECT_GT(separator, 0) << line.toStdString();
    const QString stamp = line.left(separator);
    const QLocale locale = QLocale::system();
    const QDate today = QDate::currentDate();
    const bool dated = stamp.startsWith(locale.toString(today, QLocale::ShortFormat) + ' ')
        || stamp.startsWith(locale.toString(today.addDays(-1), QLocale::ShortFormat) + ' ');
    EXPECT_TRUE(dated) << stamp.toStdString();
    // Only the shape of the time is checked (one or two hour digits, then minutes and seconds),
    // since the rest of its format depends on the locale.
    EXPECT_TRUE(stamp.contains(QRegularExpression(QStringLiteral("\\d{1,2}:\\d{2}:\\d{2}")))) << stamp.toStdString();
    EXPECT_FALSE(stamp.contains(QLatin1Char('\t')));
    return line.mid(separator + 3);
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(debugFolder()).removeRecursively(); }
    void TearDown() override { setLogSink({}); }

    // Read once per fixture. Every test below reads or writes this file.
    const QString m_path = LogFile::defaultPath();
};

} // namespace

TEST_F(LogFileTest, PathIsInTheDebugFolder)
{
    EXPECT_EQ(m_path, appDataFolder() + "Brindle2 Debug/Brindle_LogFile.log");
}

TEST_F(LogFileTest, ConcurrentEntriesStayWholeLines)
{
    // Two threads log 1000 entries each at the same time. No line may be torn, merged, lost or
    // repeated.
    installApplicationLog(true);
    const int perThread = 1000;
    auto writer = [&](const QString &name) {
        for (int i = 0; i < perThread; ++i)
            log(name + QStringLiteral(" entry ") + QString::number(i));
    };
    std::thread first(writer, QStringLiteral("first"));
    std::thread second(writer, QStringLiteral("second"));
    first.join();
    second.join();

    const QStringList lines = logLines(m_path);
    // The header plus 2 × 1000 entries gives 2001 lines.
    ASSERT_EQ(lines.size(), 1 + 2 * perThread);
    EXPECT_EQ(lines.first(), QStringLiteral("Created New Log File"));
    const QRegularExpression entry(QStringLiteral("^(first|second) entry (\\d+)$"));
    // Holds, per thread name, the entry number expected next. A lost, repeated or reordered entry
    // makes a captured number differ from it.
    QHash<QString, int> next;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto match = entry.match(entryText(lines[i]));
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        // Each thread's entries appear once and in the order written.
        EXPECT_EQ(match.captured(2).toInt(), next[match.captured(1)]++);
    }
    // After the loop each counter must equal 1000, so no entry of either thread went missing.
    EXPECT_EQ(next.value(QStringLiteral("first")), perThread);
    EXPECT_EQ(next.value(QStringLiteral("second")), perThread);
}

TEST_F(LogFileTest, RemovedFileOrFolderIsRecreatedWithFirstLine)
{
    const struct { const char *what; bool wholeFolder; } cases[] = {{"file", false}, {"folder", true}};
    for (const auto &c : cases) {
        // Removes the file left by the previous case, so each case starts a new log with its
        // header line.
        QFile::remove(m_path);
        LogFile log(m_path, true);
        log.write(QStringLiteral("before"));
        // The header plus "before" makes 2 lines.
        ASSERT_EQ(logLines(m_path).size(), 2) << c.what;
        if (c.wholeFolder)
            ASSERT_TRUE(QDir(debugFolder()).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(m_path));
        log.write(QStringLiteral("after"));
        const QStringList lines = logLines(m_path);
        ASSERT_EQ(lines.size(), 2) << c.what;
        EXPECT_EQ(lines[0], QStringLiteral("Created New Log File")) << c.what;
        EXPECT_EQ(entryText(lines[1]), QStringLiteral("after")) << c.what;
    }
}

// A file that already exists gets no header; the new entry is appended after its existing line.
TEST_F(LogFileTest, ExistingLogIsAppendedTo)
{
    QDir().mkpath(debugFolder());
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This line has no date stamp, so it is compared below as plain text rather than through
    // entryText.
    file.write("old line\r\n");
    file.close();

    LogFile(m_path, true).write(QStringLiteral("new"));
    const QStringList lines = logLines(m_path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("old line"));
    EXPECT_EQ(entryText(lines[1]), QStringLiteral("new"));
}

// With logging off, neither the file nor the debug folder is created. Turning it on creates both
// with the header, and turning it off again adds nothing. Only the header and "shown" remain.
TEST_F(LogFileTest, LoggingOffWritesNothingUntilSwitchedOn)
{
    installApplicationLog(false);
    log(QStringLiteral("hidden"));
    EXPECT_FALSE(QFile::exists(m_path));
    EXPECT_FALSE(QDir(debugFolder()).exists());

    setLoggingEnabled(true);
    log(QStringLiteral("shown"));
    setLoggingEnabled(false);
    log(QStringLiteral("hidden again"));
    const QStringList lines = logLines(m_path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(entryText(lines[1]), QStringLiteral("shown"));
}

TEST_F(LogFileTest, UnwritableLogIsSwallowed)
{
    // A folder where the log file should be: the entry is lost, nothing fails.
    ASSERT_TRUE(QDir().mkpath(m_path));
    // A directory at the log path makes opening fail. The write must return normally and leave the
    // directory in place.
    LogFile(m_path, true).write(QStringLiteral("lost"));
    EXPECT_TRUE(QFileInfo(m_path).isDir());
}
