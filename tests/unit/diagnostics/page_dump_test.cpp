/*
 * Tests the page-dump functions, which copy pages into the debug folder when debugging is on.
 * dumpPage writes below a folder named for the group; dumpText and dumpLines write straight into
 * the debug folder. Every dump replaces the whole file, ends each line in CRLF and stores text as
 * UTF-8. homeTree lists every entry below the temporary home with its size. Comparing that list
 * before and after a call proves nothing was written anywhere when debugging is off, a name is
 * hostile, or the target folder is blocked.
 */
#include "common/app_folders.h"
#include "settings/diagnostics/page_dump.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace brindle;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first. An ASSERT inside a void helper ends only this helper, not the
// calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file and folder below the temporary home, with file sizes.
QStringList homeTree()
{
    QStringList entries;
    // Hidden and system entries are listed, so even a dot-named file a dump might make shows up.
    // Sorting makes the list independent of directory order.
    QDirIterator it(test::temporaryHome(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The size is part of each entry, so a file whose length changed also counts as a
        // difference.
        entries << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
    }
    entries.sort();
    return entries;
}

class PageDumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(debugFolder()).removeRecursively();
        QDir().mkpath(debugFolder());
    }
};

} // namespace

TEST_F(PageDumpTest, SiteModelDumpGoesBelowTheGroupFolder)
{
    const QString target = debugFolder() + "mygroup/FirstReq.html";
    // A longer file is already there. The expected content below shows the dump truncates it
    // rather than overwriting in place.
    writeFile(target, "an older and much longer page that must disappear");

    // Mixed LF and CRLF input: every line ends in CRLF, and a final CRLF is added after "line
    // three".
    dumpPage(true, QStringLiteral("mygroup"), QStringLiteral("<html>\nline two\r\nline three"), QStringLiteral("FirstReq.html"));
    EXPECT_EQ(readFile(target), QByteArray("<html>\r\nline two\r\nline three\r\n"));

    // A group name with a space and a file name with spaces and dashes are used as they are. The é
    // is stored as its two UTF-8 bytes.
    dumpPage(true, QStringLiteral("new group"), QStringLiteral("caf\u00e9"), QStringLiteral("Photos Dir - First--0.html"));
    EXPECT_EQ(readFile(debugFolder() + "new group/Photos Dir - First--0.html"), QByteArray("caf\xc3\xa9\r\n"));
}

TEST_F(PageDumpTest, MainWindowDumpsGoToTheDebugFolder)
{
    dumpText(true, QStringLiteral("FirstPage.html"), QStringLiteral("a\nb\n"));
    EXPECT_EQ(readFile(debugFolder() + "FirstPage.html"), QByteArray("a\r\nb\r\n"));

    // An empty entry gives an empty line, so three entries give three CRLF endings.
    dumpLines(true, QStringLiteral("login.html"), {QStringLiteral("one"), QString(), QStringLiteral("three")});
    EXPECT_EQ(readFile(debugFolder() + "login.html"), QByteArray("one\r\n\r\nthree\r\n"));

    // A second dump to the same name replaces the file rather than appending to it.
    dumpLines(true, QStringLiteral("login.html"), {QStringLiteral("x")});
    EXPECT_EQ(readFile(debugFolder() + "login.html"), QByteArray("x\r\n"));
}

TEST_F(PageDumpTest, DebugOffWritesNothing)
{
    // The debug folder is removed first, so merely creating it would also show in the tree.
    QDir(debugFolder()).removeRecursively();
    const QStringList before = homeTree();
    dumpPage(false, QStringLiteral("mygroup"), QStringLiteral("page"), QStringLiteral("FirstReq.html"));
    dumpText(false, QStringLiteral("FirstPage.html"), QStringLiteral("page"));
    dumpLines(false, QStringLiteral("login.html"), {QStringLiteral("page")});
    EXPECT_EQ(homeTree(), before);
}

TEST_F(PageDumpTest, HostileNamesWriteNothingAnywhere)
{
    // Each group name is expected to be refused before anything is created. The list covers path
    // separators, names of dots only, an empty name, characters Windows forbids in names, a NUL
    // and control characters.
    const QString groups[] = {
        "../x", "a/b", "a:b", "..", ".", "", "/abs", "a\\b", "a*b", "a?b", "a<b", "a>b", "a|b", "a\"b",
        QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "tab\there", "line\nbreak",
    };
    const QStringList before = homeTree();
    for (const QString &group : groups)
        dumpPage(true, group, QStringLiteral("page"), QStringLiteral("FirstReq.html"));
    // File names that climb, nest, hold a colon or are empty go through all three functions.
    for (const QString &file : {QStringLiteral("../evil.html"), QStringLiteral("sub/x.html"), QStringLiteral(".."),
                                QStringLiteral("a:b.html"), QString()}) {
        dumpPage(true, QStringLiteral("mygroup"), QStringLiteral("page"), file);
        dumpText(true, file, QStringLiteral("page"));
        dumpLines(true, file, {QStringLiteral("page")});
    }
    EXPECT_EQ(homeTree(), before);
}

TEST_F(PageDumpTest, FolderThatCannotBeMadeWritesNothing)
{
    // A file stands where the group's folder would go.
    writeFile(debugFolder() + "blocked", "keep me");
    const QStringList before = homeTree();
    // mkpath cannot make a folder over the file, so the dump gives up and leaves the file's
    // contents as they were.
    dumpPage(true, QStringLiteral("blocked"), QStringLiteral("page"), QStringLiteral("FirstReq.html"));
    EXPECT_EQ(homeTree(), before);
    EXPECT_EQ(readFile(debugFolder() + "blocked"), QByteArray("keep me"));
}
