// Every way the program starts another program hands it standard input, output and
// error and nothing else, however many descriptors the program holds open without
// close-on-exec. Runs on a real X server: the offscreen platform opens nothing.
#include "platform/processes/processes.h"
#include "platform/shell/shell.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace brindle;
using namespace std::chrono_literals;

namespace {

// Writes the shell's process id to the file $0, then becomes a sleep that holds what
// the shell inherited and nothing else.
const QString kHoldOn = QStringLiteral("echo $$ > \"$0.part\"; mv \"$0.part\" \"$0\"; exec sleep 30");

// The descriptors of the program that wrote its id to path, "number target" each,
// once it has become the sleep; then the program is ended.
QStringList descriptorsOf(const QString &path)
{
    const QDeadlineTimer limit(20s);
    QFile file(path);
    while (!file.exists() && !limit.hasExpired())
        QThread::msleep(20);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no process id written")};
    const pid_t pid = file.readAll().trimmed().toInt();
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    while (QFileInfo(QFile::symLinkTarget(proc + "exe")).fileName() != QLatin1String("sleep") && !limit.hasExpired())
        QThread::msleep(20);
    QStringList found;
    for (const QString &fd : QDir(proc + "fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        found << fd + QLatin1Char(' ') + QFile::symLinkTarget(proc + "fd/" + fd);
    ::kill(pid, SIGKILL);
    return found;
}

std::string numbers(const QStringList &descriptors)
{
    QStringList numbers;
    for (const QString &line : descriptors)
        numbers << line.section(QLatin1Char(' '), 0, 0);
    numbers.sort();
    return numbers.join(QLatin1Char(' ')).toStdString();
}

TEST(StartedPrograms, InheritOnlyTheStandardDescriptors)
{
    // Descriptors as a library might leave them: a pipe and a file, neither close-on-exec.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    QTemporaryDir dir;
    QFile held(dir.filePath(QStringLiteral("held")));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));

    // The desktop's opener, found on the PATH as the desktop finds it.
    const QString opener = dir.filePath(QStringLiteral("xdg-open"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nexec /bin/sh -c '%1' \"%2\"\n").arg(kHoldOn, dir.filePath("opener")).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    qputenv("PATH", (dir.path() + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());

    const struct {
        const char *way;
        QString idFile;
        std::function<void(const QString &idFile)> start;
        bool waits; // returns only once the program has ended
    } ways[] = {
        {"detached", dir.filePath("detached"),
         [](const QString &idFile) { startDetached("/bin/sh", {"-c", kHoldOn, idFile}); }, false},
        {"waited for", dir.filePath("waited"),
         [](const QString &idFile) { runAndWait("/bin/sh", {"-c", kHoldOn, idFile}, 30s); }, true},
        {"desktop opener", dir.filePath("opener"), [&dir](const QString &) { DesktopShell().openPath(dir.path()); }, false},
    };
    for (const auto &way : ways) {
        const QString &idFile = way.idFile;
        std::thread waiting;
        if (way.waits)
            waiting = std::thread(way.start, idFile);
        else
            way.start(idFile);
        const QStringList descriptors = descriptorsOf(idFile);
        if (waiting.joinable())
            waiting.join();
        EXPECT_EQ(numbers(descriptors), "0 1 2") << way.way << ": " << descriptors.join(", ").toStdString();
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
}

} // namespace
