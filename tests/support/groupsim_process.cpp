/*
 * Starts groupsim as a child process, waits for the line that announces its port, and stops it
 * when destroyed. useProxy points this process's proxy variables at it. The constructor reads the
 * port from the first output line, and it sets m_error when no port above zero appears. output()
 * collects standard output into m_output across calls, and stop() appends what is left after a
 * normal end.
 */
#include "support/groupsim_process.h"

#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

namespace brindle::test {

namespace {

// One deadline covers starting the process, and a second deadline of the same length covers
// waiting for the ready line.
constexpr int kStartTimeoutMs = 15000;
const QByteArray kReadyLine = "groupsim listening on 127.0.0.1:";

} // namespace

QString GroupsimProcess::programPath()
{
    QString folder = binFolder();
    // An empty binFolder falls back to the test executable's own folder.
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return folder + QStringLiteral("groupsim");
}

GroupsimProcess::GroupsimProcess(const QStringList &arguments)
{
    QStringList args = arguments;
    // Without a --port argument, groupsim is asked for port 0, and the actual port is read from
    // the ready line.
    if (!args.contains(QStringLiteral("--port")))
        args << QStringLiteral("--port") << QStringLiteral("0");
    m_process.setProgram(programPath());
    m_process.setArguments(args);
    m_process.start(QIODevice::ReadOnly);
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(programPath(), m_process.errorString());
        return;
    }
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    const QByteArray line = m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    if (line.startsWith(kReadyLine))
        m_port = line.mid(kReadyLine.size()).toInt();
    if (m_port <= 0) {
        // A short wait lets a failing groupsim finish, so its standard error can go into m_error.
        m_process.waitForFinished(2000);
        m_error = QStringLiteral("groupsim did not start: %1 %2")
                     .arg(QString::fromLocal8Bit(line), QString::fromLocal8Bit(m_process.readAllStandardError()));
    }
}

GroupsimProcess::~GroupsimProcess()
{
    stop();
}

QString GroupsimProcess::proxyUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

int GroupsimProcess::stop(int timeoutMs)
{
    // A process that has already ended is not signalled, and its earlier result is returned.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    // terminate lets groupsim exit on its own. If it has not ended in time, it is killed, -1 is
    // returned and its remaining output is not kept.
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
        return -1;
    }
    m_output += m_process.readAllStandardOutput();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QByteArray GroupsimProcess::output()
{
    if (m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(0);
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

void useProxy(const QString &proxyUrl)
{
    const QByteArray url = proxyUrl.toLocal8Bit();
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"})
        qputenv(name, url);
    for (const char *name : {"no_proxy", "NO_PROXY"})
        qputenv(name, "127.0.0.1,localhost");
}

} // namespace brindle::test
