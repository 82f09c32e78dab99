#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalSocket;

namespace brindle::viewer {

// The viewer's end of the program's viewer link: listens on the link's local
// socket, decodes one text per connection and acknowledges it with 0x06 once it
// has been handled (the signals below run before the answer is sent). The text
// "wakeup" asks the viewer to come to the front; any other text is a picture path.
//
// Only one viewer runs for a socket name: start() looks first whether another
// viewer answers there. A name that nobody answers on is left over from a viewer
// that died, and is removed before listening.
class ViewerServer : public QObject {
    Q_OBJECT

public:
    enum class StartResult { Listening, AlreadyRunning, Failed };

    explicit ViewerServer(QString serverName, QObject *parent = nullptr);
    ~ViewerServer() override;

    StartResult start();
    bool isListening() const;
    QString serverName() const { return m_serverName; }

    // Why start() failed, for the user.
    QString errorString() const { return m_error; }

    // How long a connection may take to deliver its block before it is dropped
    // (the sender gives up after the same time).
    void setReceiveLimit(std::chrono::milliseconds limit) { m_receiveLimit = limit; }

signals:
    void pictureReceived(const QString &path);
    void wakeupRequested();

private:
    bool anotherViewerAnswers() const;
    QString lockFilePath() const;
    void acceptConnections();
    void watch(QLocalSocket *socket);
    void handle(const QString &text);

    QString m_serverName;
    QString m_error;
    QLocalServer m_server;
    std::chrono::milliseconds m_receiveLimit;
};

} // namespace brindle::viewer
