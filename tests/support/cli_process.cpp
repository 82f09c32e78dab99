/*
 * Runs brindle-cli from binFolder() as a child process whose environment comes from CliSetup: the
 * proxy variables point at setup.proxyUrl, and HOME and the XDG folders sit under setup.home.
 * startBrindleCli only prepares and starts the process. runBrindleCli starts it the same way,
 * writes setup.input, closes standard input, waits up to setup.timeoutMs and collects both
 * channels. A start or time-out failure is reported as a non-fatal gtest failure, and exitCode
 * stays -1.
 */
#include "support/cli_process.h"

#include "support/test_env.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace brindle::test {

namespace {

QProcessEnvironment cliEnvironment(const CliSetup &setup)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!setup.proxyUrl.isEmpty()) {
        for (const char *name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
            environment.insert(QString::fromLatin1(name), setup.proxyUrl);
        // An inherited no_proxy or NO_PROXY could let some hosts bypass the proxy, so one is
        // emptied and the other removed, and every request goes through setup.proxyUrl.
        environment.insert(QStringLiteral("no_proxy"), QString());
        environment.remove(QStringLiteral("NO_PROXY"));
    }
    if (!setup.home.isEmpty()) {
        const QDir home(setup.home);
        environment.insert(QStringLiteral("HOME"), home.path());
        // The XDG folders are derived from the home, so a home of /tmp/h gives /tmp/h/.config,
        // /tmp/h/.local/share and /tmp/h/.cache.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    }
    return environment;
}

} // namespace

bool startBrindleCli(QProcess &cli, const QStringList &arguments, const CliSetup &setup)
{
    cli.setProcessEnvironment(cliEnvironment(setup));
    // When the channels are merged, standard error lands in output and errors stays empty.
    if (setup.mergeChannels)
        cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(binFolder() + QStringLiteral("brindle-cli"), arguments);
    return cli.waitForStarted(10000);
}

CliResult runBrindleCli(const QStringList &arguments, const CliSetup &setup)
{
    QProcess cli;
    CliResult result;
    if (!startBrindleCli(cli, arguments, setup)) {
        ADD_FAILURE() << "brindle-cli did not start: " << arguments.join(QLatin1Char(' ')).toStdString();
        return result;
    }
    cli.write(setup.input);
    // Closing the write channel gives the program end of input, even when setup.input is empty, so
    // a run that reads standard input does not wait until the time-out.
    cli.closeWriteChannel();
    const bool ended = cli.waitForFinished(setup.timeoutMs);
    if (!ended) {
        // A run that overstays is killed, then reaped for up to 10 s so that whatever it printed
        // can still be read into the failure message.
        cli.kill();
        cli.waitForFinished(10000);
    }
    result.output = QString::fromUtf8(cli.readAllStandardOutput());
    result.errors = QString::fromUtf8(cli.readAllStandardError());
    if (!ended) {
        ADD_FAILURE() << "brindle-cli did not finish: " << arguments.join(QLatin1Char(' ')).toStdString() << "\n"
                      << result.output.toStdString();
        return result;
    }
    // A crash gives -1, so a crash is not mistaken for a real exit code.
    result.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    return result;
}

} // namespace brindle::test
