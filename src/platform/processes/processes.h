#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace brindle {

// Starting and ending other programs. Programs are always started with an argument
// list, never through a shell, so no argument is ever interpreted. A started program
// inherits no descriptor but standard input, output and error: this process holds the
// browser engine's files and sockets, and a program holding one of those keeps the
// engine's helper processes alive after this process has ended.

// Starts program without waiting for it; it outlives this process. Returns false
// when it could not be started. pid receives its process id when given.
bool startDetached(const QString &program, const QStringList &arguments, qint64 *pid = nullptr);

// How a program run by runAndWait() ended.
struct ProcessRun {
    enum class Outcome {
        Finished,      // it ended by itself; exitCode holds its code
        NotStarted,    // it could not be started (missing, not executable)
        Crashed,       // it ended by a signal
        TimedOut,      // it ran longer than the limit and was killed
        Stopped,       // stopRequested() said so and it was killed
    };
    Outcome outcome = Outcome::NotStarted;
    int exitCode = -1;

    bool succeeded() const { return outcome == Outcome::Finished && exitCode == 0; }
    // "exit code 3", "did not finish within 120 s", ...
    QString describe() const;
};

// Runs program hidden (no terminal, output discarded) and waits until it ends, at
// most limit, looking every 100 ms whether stopRequested (when given) asks it to end
// early. A program that overruns or is stopped is killed.
ProcessRun runAndWait(const QString &program, const QStringList &arguments, std::chrono::milliseconds limit,
                      const std::function<bool()> &stopRequested = {});

// Marks every descriptor of this process above standard error close-on-exec, so
// programs that a library starts (the desktop's openers) inherit none of them.
// Async-signal-safe: it also serves in a child between fork and exec.
void closeDescriptorsOnExec();

// Process ids of the current user's running processes whose executable file is
// called executableName (file name only, e.g. "glimmer"); this process excluded.
QList<qint64> findProcessesByName(const QString &executableName);

// Asks every process findProcessesByName() lists to end (SIGTERM). Returns how many
// were signalled.
int terminateProcessesByName(const QString &executableName);

} // namespace brindle
