/*
 * Links the program to the viewer over a local socket: one framed text is sent per connection, and
 * the viewer program is started when nobody answers. sendToViewer tries to connect; failing that,
 * it starts the viewer minimised, waits through the replaceable delay and tries once more, then
 * deliver writes the block and waits for any reply or for the close. m_mutex guards the delay and
 * the window to keep clear, and it also serialises the check-and-start in startViewer. The free
 * functions all go through one function-local static link.
 */
#include "platform/viewer/viewer_link.h"

#include "common/app_folders.h"
#include "common/log.h"
#include "common/pacing.h"
#include "platform/processes/processes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>
#include <memory>
#include <thread>

namespace brindle {

namespace {

const char kServerName[] = "brindle-viewer";
const char kViewerProgram[] = "glimmer";

// False also when no QCoreApplication exists yet, so waitProcessingEvents then just sleeps.
bool inMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Negative durations become 0 before the int cast, e.g. -5 ms gives 0.
int milliseconds(std::chrono::milliseconds value)
{
    return int(std::max<long long>(0, value.count()));
}

// A connected socket, or none when no viewer accepts connections.
std::unique_ptr<QLocalSocket> connect(const QString &serverName)
{
    // The caller owns the socket; nullptr when no server accepts within viewerReplyLimit.
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(serverName);
    if (!socket->waitForConnected(milliseconds(currentPacing().viewerReplyLimit)))
        return nullptr;
    return socket;
}

// Writes the block and waits for the viewer's answer or its closing the connection.
void deliver(QLocalSocket &socket, const QByteArray &block)
{
    socket.write(block);
    // One deadline covers both the write phase and the read phase, so the whole exchange waits at
    // most viewerReplyLimit.
    QDeadlineTimer limit(currentPacing().viewerReplyLimit);
    // Stops early if the viewer drops the connection before everything is written.
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForBytesWritten(int(limit.remainingTime())))
            return;
    }
    // Any byte counts as the answer and its value is not checked; the viewer closing the
    // connection also ends the loop, through the state check.
    while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForReadyRead(int(limit.remainingTime())))
            break;
    }
    // abort closes at once and drops any unread reply bytes.
    socket.abort();
}

} // namespace

QByteArray viewerMessage(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Cutting at the first NUL keeps the terminating zero byte unambiguous: "a\0b" becomes "a",
    // giving the 5-byte block 01 03 61 00 00.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QByteArray block;
    // Two header bytes plus two trailing zero bytes.
    block.reserve(bytes.size() + 4);
    block.append('\x01').append('\x03').append(bytes).append('\0').append('\0');
    return block;
}

QString viewerServerName()
{
    // A relative or empty XDG_RUNTIME_DIR falls back to the bare name.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir(runtime).filePath(QLatin1String(kServerName));
    return QLatin1String(kServerName);
}

void waitProcessingEvents(std::chrono::milliseconds wait)
{
    if (!inMainThread()) {
        std::this_thread::sleep_for(wait);
        return;
    }
    // Each step processes events for at most the time left, then sleeps min(pollInterval,
    // remaining); with a 200 ms wait and a 50 ms step, that makes about four rounds.
    const QDeadlineTimer deadline(wait);
    const auto step = currentPacing().pollInterval;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(deadline.remainingTime()));
        std::this_thread::sleep_for(std::min(step, std::chrono::milliseconds(deadline.remainingTime())));
    }
}

ViewerLink::ViewerLink() : ViewerLink(viewerServerName(), programFolder() + QLatin1String(kViewerProgram)) {}

ViewerLink::ViewerLink(QString serverName, QString program)
    : m_serverName(std::move(serverName)), m_program(std::move(program)), m_delay(waitProcessingEvents)
{
}

void ViewerLink::setDelay(Delay delay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty function restores the default, so delay() always returns something callable.
    m_delay = delay ? std::move(delay) : Delay(waitProcessingEvents);
}

ViewerLink::Delay ViewerLink::delay() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so sendToViewer runs the wait after the lock is released.
    return m_delay;
}

bool ViewerLink::isRunning() const
{
    // A throwaway probe that closes without sending, which the viewer treats as a check that it
    // runs.
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    return socket.waitForConnected(milliseconds(currentPacing().viewerReplyLimit));
}

void ViewerLink::setWindowToKeepClear(const QRect &window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keepClear = window;
}

void ViewerLink::startViewer(bool minimised)
{
    // Checking and starting under one lock keeps two threads of this process from
    // both starting a viewer.
    std::lock_guard<std::mutex> lock(m_mutex);
    // isRunning takes no lock, so calling it while holding the non-recursive mutex cannot
    // deadlock.
    if (isRunning())
        return;
    QStringList arguments;
    if (minimised)
        arguments << QStringLiteral("-minimize");
    // A default QRect is invalid, so -beside is added only after a valid window was set;
    // QRect(10,20,800,600) gives "-beside 10,20,800,600".
    if (m_keepClear.isValid())
        arguments << QStringLiteral("-beside")
                  << QStringLiteral("%1,%2,%3,%4").arg(m_keepClear.x()).arg(m_keepClear.y()).arg(m_keepClear.width()).arg(m_keepClear.height());
    startDetached(m_program, arguments);
}

void ViewerLink::sendToViewer(const QString &text)
{
    // Only one retry: if the viewer still does not answer after viewerStartWait, the text is
    // dropped.
    auto socket = connect(m_serverName);
    if (!socket) {
        startViewer(true);
        delay()(currentPacing().viewerStartWait);
        socket = connect(m_serverName);
    }
    if (socket)
        deliver(*socket, viewerMessage(text));
}

ViewerLink &programViewer()
{
    // Constructed on first use; C++ makes this initialisation thread-safe, and it reads the
    // environment and program folder at that moment.
    static ViewerLink link;
    return link;
}

void startViewer(bool minimised)
{
    programViewer().startViewer(minimised);
}

void sendToViewer(const QString &text)
{
    programViewer().sendToViewer(text);
}

} // namespace brindle
