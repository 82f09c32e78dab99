/*
 * Checks the process helpers against real programs on a POSIX system with /bin/sh and /bin/sleep.
 * runAndWait is run with a short time limit and must report how each program ended (finished with
 * its code, crashed, never started or timed out), and with a stop callback it must report a stop.
 * A uniquely named copy of sleep is started detached and then looked up and terminated by
 * executable name. waitUntil polls for those asynchronous effects instead of sleeping a fixed
 * time.
 */
#include "platform/processes/processes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace brindle;
using namespace std::chrono_literals;

namespace {

// Polls every 10 ms for up to 20 s and returns false on timeout, so a caller can clean up before
// asserting.
bool waitUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer limit(20s);
    while (!condition()) {
        if (limit.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

TEST(Processes, RunAndWaitReportsHowTheProgramEnded)
{
    using Outcome = ProcessRun::Outcome;
    // Every case runs with a 300 ms limit, so only the "sleep 30" case can time out.
    const struct { QString program; QStringList arguments; Outcome outcome; int exitCode; } cases[] = {
        {"/bin/sh", {"-c", "exit 3"}, Outcome::Finished, 3},
        {"/bin/sh", {"-c", "echo noise; echo more >&2"}, Outcome::Finished, 0},
        // Arguments reach the program as they are, never through a shell.
        {"/bin/sh", {"-c", "test \"$0\" = 'a b;$HOME'", "a b;$HOME"}, Outcome::Finished, 0},
        {"/bin/sh", {"-c", "kill -9 $$"}, Outcome::Crashed, -1},
        {"/nonexistent/program", {}, Outcome::NotStarted, -1},
        {"/bin/sh", {"-c", "sleep 30"}, Outcome::TimedOut, -1},
    };
    for (const auto &c : cases) {
        const ProcessRun run = runAndWait(c.program, c.arguments, 300ms);
        EXPECT_EQ(run.outcome, c.outcome) << c.arguments.join(' ').toStdString();
        // A crashed run's exit code carries no meaning, so it is not compared.
        if (c.outcome != Outcome::Crashed)
            EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
    }
}

TEST(Processes, AStopRequestEndsAProgramThatWouldRunOn)
{
    int looks = 0;
    // The stop callback is asked repeatedly and says yes on its third call; the 60 s limit is far
    // away, so only the request can end the sleep.
    const ProcessRun run = runAndWait("/bin/sh", {"-c", "sleep 30"}, 60s, [&looks] { return ++looks >= 3; });
    EXPECT_EQ(run.outcome, ProcessRun::Outcome::Stopped);
    EXPECT_GE(looks, 3);
}

TEST(Processes, FindAndTerminateByExecutableName)
{
    // A uniquely named copy of sleep, so only the process started here can match.
    QTemporaryDir dir;
    // The test process id in the name keeps test runs on one machine from matching each other's
    // sleeper.
    const QString name = QStringLiteral("brindle-sleeper-%1").arg(QCoreApplication::applicationPid());
    const QString program = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));

    // Checked before the start, so the later match can only be the process started here.
    EXPECT_TRUE(findProcessesByName(name).isEmpty());
    qint64 pid = 0;
    ASSERT_TRUE(startDetached(program, {QStringLiteral("60")}, &pid));
    const bool found = waitUntil([&] { return findProcessesByName(name).contains(pid); });
    // A sleeper that was never found is killed before the assertion stops the test, so it does not
    // run on for 60 s.
    if (!found)
        ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(found);

    // Exactly one process has the name, so exactly one is terminated.
    EXPECT_EQ(terminateProcessesByName(name), 1);
    EXPECT_TRUE(waitUntil([&] { return findProcessesByName(name).isEmpty(); }));
    // An empty name matches no process.
    EXPECT_TRUE(findProcessesByName(QString()).isEmpty());
}

TEST(Processes, StartDetachedReportsAMissingProgram)
{
    EXPECT_FALSE(startDetached(QStringLiteral("/nonexistent/glimmer"), {QStringLiteral("-minimize")}));
}
