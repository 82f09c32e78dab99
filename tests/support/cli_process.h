#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

namespace brindle::test {

// What a run of brindle-cli did.
struct CliResult {
    int exitCode = -1; // -1 when it crashed, did not start or did not end in time
    QString output;    // standard output, with standard error too when the channels are merged
    QString errors;    // standard error when the channels are apart
};

// How brindle-cli is run.
struct CliSetup {
    QString proxyUrl;          // the HTTP proxy (groupsim) of every scheme; none: the environment's
    QString home;              // HOME, with the XDG folders below it; none: the test's own
    QByteArray input;          // written to standard input, which is then closed
    bool mergeChannels = false;
    int timeoutMs = 150000;
};

// Runs build/bin/brindle-cli with arguments and waits for it, at most setup.timeoutMs
// (a run that takes longer is killed and fails the test).
CliResult runBrindleCli(const QStringList &arguments, const CliSetup &setup = {});

// Starts build/bin/brindle-cli in cli as runBrindleCli does, without waiting for it to
// end (for a run that is to be killed). False when it did not start.
bool startBrindleCli(QProcess &cli, const QStringList &arguments, const CliSetup &setup = {});

} // namespace brindle::test
