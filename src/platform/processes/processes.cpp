/*
 * Starts programs, waits for them and signals them, on Linux. Both start paths first mark
 * inherited descriptors close-on-exec. runAndWait does this through a child modifier that runs
 * between fork and exec; startDetached does it in this process. runAndWait waits in short slices
 * so that a deadline and a stop callback can end the child. The name lookups scan /proc for the
 * current user's processes and compare executable file names.
 */
#include "platform/processes/processes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

namespace brindle {

namespace {

// File name of a process's executable: the target of /proc/<pid>/exe, else argv[0].
// Zombies and other users' processes may show neither; they give an empty name.
QString executableOf(const QString &procDir)
{
    // The link target of a replaced or removed executable carries a " (deleted)" suffix; stripping
    // it keeps the name matchable.
    QString exe = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    exe.remove(QStringLiteral(" (deleted)"));
    if (exe.isEmpty()) {
        QFile cmdline(procDir + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly))
            exe = QFile::decodeName(cmdline.read(4096).split('\0').value(0));
    }
    // Only the file name counts, so "/usr/bin/foo" and "./foo" both give "foo".
    return QFileInfo(exe).fileName();
}

bool ownedByCurrentUser(const QString &procDir)
{
    return QFileInfo(procDir).ownerId() == ::getuid();
}

} // namespace

// Closing instead of marking would also close the pipe through which Qt learns in the
// child whether the exec succeeded.
void closeDescriptorsOnExec()
{
    // Descriptors 0 to 2 are left as they are.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11 know no such flag: every possible descriptor, one by one.
    rlimit limit{};
    // Without a usable soft limit (failed call or unlimited), descriptors below 65536 are checked.
    const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? limit.rlim_cur : 65536;
    for (rlim_t fd = 3; fd < last; ++fd) {
        const int flags = ::fcntl(int(fd), F_GETFD);
        // Descriptors that are not open return a negative value and are skipped.
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
}

bool startDetached(const QString &program, const QStringList &arguments, qint64 *pid)
{
    // Qt 6.4 runs no child modifier for a detached start: the marks are set here, in
    // this process, where they do no harm as this process never runs exec itself.
    closeDescriptorsOnExec();
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached(pid);
}

QString ProcessRun::describe() const
{
    switch (outcome) {
    case Outcome::Finished: return QStringLiteral("exit code %1").arg(exitCode);
    case Outcome::NotStarted: return QStringLiteral("could not be started");
    case Outcome::Crashed: return QStringLiteral("crashed");
    case Outcome::TimedOut: return QStringLiteral("did not finish in time and was ended");
    case Outcome::Stopped: return QStringLiteral("was ended by a stop request");
    }
    return {};
}

ProcessRun runAndWait(const QString &program, const QStringList &arguments, std::chrono::milliseconds limit,
                      const std::function<bool()> &stopRequested)
{
    constexpr int kLookEveryMs = 100;
    ProcessRun run;
    QProcess process;
    process.setChildProcessModifier(closeDescriptorsOnExec);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // The start wait is the limit capped at 30 s; for example, a 120000 ms limit waits at most
    // 30000 ms. On failure run keeps NotStarted and -1.
    if (!process.waitForStarted(int(std::min<qint64>(limit.count(), 30000)))) {
        process.kill();
        process.waitForFinished(kLookEveryMs * 10);
        return run;
    }
    // The deadline starts after the child has started, so start-up time is not counted against
    // limit.
    const QDeadlineTimer deadline(limit);
    while (!process.waitForFinished(kLookEveryMs)) {
        const bool stop = stopRequested && stopRequested();
        // Keeps waiting while nothing asks the child to end; a child that ended without
        // waitForFinished reporting it leaves through the break below.
        if (!stop && !deadline.hasExpired() && process.state() != QProcess::NotRunning)
            continue;
        if (process.state() == QProcess::NotRunning)
            break;
        process.kill();
        // The killed child gets up to 5 s to be reaped; its exit status is not read.
        process.waitForFinished(kLookEveryMs * 50);
        run.outcome = stop ? ProcessRun::Outcome::Stopped : ProcessRun::Outcome::TimedOut;
        return run;
    }
    run.outcome = process.exitStatus() == QProcess::NormalExit ? ProcessRun::Outcome::Finished
                                                                 : ProcessRun::Outcome::Crashed;
    run.exitCode = process.exitCode();
    return run;
}

QList<qint64> findProcessesByName(const QString &executableName)
{
    QList<qint64> found;
    if (executableName.isEmpty())
        return found;
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // This process is skipped even when its own executable matches the name.
        if (!numeric || pid == self)
            continue;
        const QString dir = QStringLiteral("/proc/") + entry;
        if (ownedByCurrentUser(dir) && executableOf(dir) == executableName)
            found.append(pid);
    }
    return found;
}

int terminateProcessesByName(const QString &executableName)
{
    int count = 0;
    for (const qint64 pid : findProcessesByName(executableName)) {
        // Only successful signals count; a process that ended meanwhile is not counted.
        if (::kill(pid_t(pid), SIGTERM) == 0)
            ++count;
    }
    return count;
}

} // namespace brindle
