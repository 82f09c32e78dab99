#include "viewer/viewer_server.h"

#include "common/pacing.h"
#include "viewer/message_reader.h"

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <memory>

namespace brindle::viewer {

namespace {

const QString wakeupText = QStringLiteral("wakeup");
constexpr char acknowledgement = '\x06';

// Probing and starting are quick; this only ends a wait on a viewer that hangs.
constexpr int startLimitMs = 5000;

} // namespace

ViewerServer::ViewerServer(QString serverName, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName)), m_receiveLimit(currentPacing().viewerReplyLimit)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &ViewerServer::acceptConnections);
}

ViewerServer::~ViewerServer() = default;

ViewerServer::StartResult ViewerServer::start()
{
    // Several senders may start a viewer at nearly the same time; the lock lets
    // only one of them look and listen at once, so the others find it answering.
    // Without the lock (a folder we may not write) the viewer still starts.
    QLockFile lock(lockFilePath());
    if (!lock.tryLock(startLimitMs))
        qWarning("glimmer: starting without the start-up lock %s", qPrintable(lockFilePath()));
    if (anotherViewerAnswers())
        return StartResult::AlreadyRunning;
    QLocalServer::removeServer(m_serverName);
    if (!m_server.listen(m_serverName)) {
        m_error = m_server.errorString();
        return StartResult::Failed;
    }
    return StartResult::Listening;
}

bool ViewerServer::isListening() const
{
    return m_server.isListening();
}

bool ViewerServer::anotherViewerAnswers() const
{
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    const bool answers = probe.waitForConnected(startLimitMs);
    probe.abort();
    return answers;
}

QString ViewerServer::lockFilePath() const
{
    const QString path = m_serverName + QStringLiteral(".lock");
    return QDir::isAbsolutePath(path) ? path : QDir::temp().filePath(path);
}

void ViewerServer::acceptConnections()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection())
        watch(socket);
}

// Reads the socket's one block. A block that is malformed, or not complete within
// the limit, or a connection that ends early, is dropped without an answer.
void ViewerServer::watch(QLocalSocket *socket)
{
    auto reader = std::make_shared<MessageReader>();
    auto *limit = new QTimer(socket);
    limit->setSingleShot(true);
    // A socket that is already closed emits no disconnected(), so dropping deletes it too.
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    connect(limit, &QTimer::timeout, socket, drop);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader, limit, drop] {
        if (reader->state() != MessageReader::State::Incomplete) {
            socket->readAll();
            return;
        }
        switch (reader->append(socket->readAll())) {
        case MessageReader::State::Incomplete:
            return;
        case MessageReader::State::Malformed:
            drop();
            return;
        case MessageReader::State::Complete:
            limit->stop();
            handle(reader->text());
            socket->write(&acknowledgement, 1);
            socket->disconnectFromServer();
            if (socket->state() == QLocalSocket::UnconnectedState)
                socket->deleteLater();
            return;
        }
    });
    limit->start(m_receiveLimit);
}

void ViewerServer::handle(const QString &text)
{
    if (text == wakeupText)
        emit wakeupRequested();
    else if (!text.isEmpty())
        emit pictureReceived(text);
}

} // namespace brindle::viewer
