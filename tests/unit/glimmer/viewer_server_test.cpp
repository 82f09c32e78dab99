/*
 * Runs a ViewerServer on a local socket named after the current test under XDG_RUNTIME_DIR. It is
 * driven either by ViewerLink, the program's own sender, or by raw QLocalSocket clients. Senders
 * run on a second thread while the test thread's event loop serves the viewer, because the server
 * only reacts while that loop turns. The tests cover the one-byte answer, the pictureReceived and
 * wakeupRequested signals, dropping malformed blocks, refusing a second viewer, taking over a
 * stale socket file and freeing the name on destruction. SetUp changes the process-wide pacing and
 * TearDown puts it back.
 */
#include "common/pacing.h"
#include "platform/viewer/viewer_link.h"
#include "viewer/viewer_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::viewer;
using namespace std::chrono_literals;

namespace {

// Runs a sender in another thread, as the program's pool threads do, while this
// thread's event loop serves the viewer.
void runSender(const std::function<void()> &work)
{
    // Written by the sender thread and read by the poll timer on this thread, so it has to be
    // atomic.
    std::atomic<bool> done{false};
    std::thread sender([&] {
        work();
        done = true;
    });
    // The loop must run while the sender works, or the server could never answer and a sender
    // waiting for its reply would wait in vain; the one-millisecond timer quits the loop once the
    // sender has finished.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    // By the time the loop has quit, the thread's work is done, so this join does not hold up the
    // event loop.
    sender.join();
}

// What a raw client saw after writing bytes to the viewer.
struct Exchange {
    bool connected = false;
    QByteArray answer;
    // True when the socket was no longer connected after reading, which separates a viewer that
    // hung up from the five-second limit running out.
    bool closedByViewer = false;
};

// Writes bytes and reads until the viewer closes the connection (or closes it
// itself straight away when closeEarly is set).
Exchange talk(const QString &name, const QByteArray &bytes, bool closeEarly = false)
{
    Exchange exchange;
    runSender([&] {
        QLocalSocket socket;
        socket.connectToServer(name);
        exchange.connected = socket.waitForConnected(2000);
        if (!exchange.connected)
            return;
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        if (closeEarly) {
            socket.disconnectFromServer();
            return;
        }
        const QDeadlineTimer limit(5s);
        // Each wait is capped by the time left, so one slow wait cannot stretch the exchange far
        // past five seconds.
        while (socket.state() == QLocalSocket::ConnectedState && !limit.hasExpired()) {
            socket.waitForReadyRead(int(limit.remainingTime()));
            exchange.answer += socket.readAll();
        }
        // Collects any bytes that arrived together with the close.
        exchange.answer += socket.readAll();
        exchange.closedByViewer = socket.state() != QLocalSocket::ConnectedState;
    });
    return exchange;
}

// Leaves a socket file that nobody listens on, as a viewer that crashed does.
bool leaveStaleSocket(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero, which the zero-initialised address supplies; a
    // name that long cannot be bound, so the helper reports false.
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file; closing the descriptor without listen or unlink leaves that
    // file behind with nobody accepting on it.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    // Success needs both the bind and the file actually being present afterwards.
    return bound && QFile::exists(name);
}

class ViewerServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pacing is shared by the whole process, so the old value is saved for TearDown before the
        // scaled one and the reply limit are set.
        m_saved = currentPacing();
        currentPacing() = Pacing::scaled(0.01);
        currentPacing().viewerReplyLimit = 2s;
        // The socket name comes from the test's name, so a file left by one test cannot collide
        // with another's.
        m_name = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                   .filePath(QStringLiteral("glimmer-") + QLatin1String(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void TearDown() override { currentPacing() = m_saved; }

    // A sender that never starts a program: the viewer under test must answer.
    ViewerLink link() const { return ViewerLink(m_name, QStringLiteral("/nonexistent/glimmer")); }

    Pacing m_saved;
    QString m_name;
};

} // namespace

TEST_F(ViewerServerTest, ReportsPathsAndWakeupFromTheProgramsSender)
{
    ViewerServer server(m_name);
    ASSERT_EQ(server.start(), ViewerServer::StartResult::Listening);
    QSignalSpy pictures(&server, &ViewerServer::pictureReceived);
    QSignalSpy wakeups(&server, &ViewerServer::wakeupRequested);
    ViewerLink sender = link();

    // Incremented by a handler on this thread and read by the sender thread, hence atomic.
    std::atomic<int> handled{0};
    QObject::connect(&server, &ViewerServer::pictureReceived, [&] { ++handled; });

    const QString path = QStringLiteral("/home/u/Bilder/caf\u00e9 1.jpg");
    int picturesAtReturn = -1;
    runSender([&] {
        sender.sendToViewer(path);
        // The program's sender returns once the viewer has handled the text.
        picturesAtReturn = handled;
        sender.sendToViewer(QStringLiteral("wakeup"));
    });
    // A 0 here would mean sendToViewer returned before the viewer had acted on the path.
    EXPECT_EQ(picturesAtReturn, 1);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures.at(0).value(0).toString(), path);
    EXPECT_EQ(wakeups.size(), 1);
}

TEST_F(ViewerServerTest, AcknowledgesEachTextWithOneByte)
{
    ViewerServer server(m_name);
    ASSERT_EQ(server.start(), ViewerServer::StartResult::Listening);
    QSignalSpy pictures(&server, &ViewerServer::pictureReceived);

    // The empty QString goes through the same exchange, checking that it also gets the answer byte
    // and a close.
    for (const QString &text : {QStringLiteral("/tmp/a.jpg"), QStringLiteral("wakeup"), QString()}) {
        // viewerMessage frames the text into the block the server reads.
        const Exchange exchange = talk(m_name, viewerMessage(text));
        ASSERT_TRUE(exchange.connected);
        EXPECT_EQ(exchange.answer, QByteArray("\x06")) << text.toStdString();
        EXPECT_TRUE(exchange.closedByViewer) << text.toStdString();
    }
    // An empty text is acknowledged but shows nothing.
    EXPECT_EQ(pictures.size(), 1);
}

TEST_F(ViewerServerTest, SecondViewerRefusesWhileOneAnswers)
{
    ViewerServer first(m_name);
    ASSERT_EQ(first.start(), ViewerServer::StartResult::Listening);
    ViewerServer second(m_name);
    // The second server finds the name answered by a live viewer and gives up without taking the
    // socket away from the first.
    EXPECT_EQ(second.start(), ViewerServer::StartResult::AlreadyRunning);
    EXPECT_FALSE(second.isListening());

    // The first still has the name.
    QSignalSpy pictures(&first, &ViewerServer::pictureReceived);
    ViewerLink sender = link();
    runSender([&] { sender.sendToViewer(QStringLiteral("/tmp/b.png")); });
    EXPECT_EQ(pictures.size(), 1);
}

TEST_F(ViewerServerTest, TakesOverTheNameOfACrashedViewer)
{
    // The test stops here if the stale file could not be made, for example when the path is too
    // long for sun_path.
    ASSERT_TRUE(leaveStaleSocket(m_name));
    ViewerServer server(m_name);
    ASSERT_EQ(server.start(), ViewerServer::StartResult::Listening) << server.errorString().toStdString();

    QSignalSpy pictures(&server, &ViewerServer::pictureReceived);
    ViewerLink sender = link();
    runSender([&] { sender.sendToViewer(QStringLiteral("/tmp/c.gif")); });
    EXPECT_EQ(pictures.size(), 1);
}

TEST_F(ViewerServerTest, NameIsFreeAgainWhenTheViewerEnds)
{
    {
        ViewerServer server(m_name);
        ASSERT_EQ(server.start(), ViewerServer::StartResult::Listening);
        EXPECT_TRUE(QFile::exists(m_name));
    }
    // Destroying the server removes the socket file, so a sender's isRunning check then finds no
    // viewer.
    EXPECT_FALSE(QFile::exists(m_name));
    EXPECT_FALSE(link().isRunning());
}

TEST_F(ViewerServerTest, DropsMalformedBlocksAndKeepsServing)
{
    ViewerServer server(m_name);
    // A short receive limit lets the server drop connections that never finish a block, such as
    // the missing terminator case, well inside talk's five-second wait.
    server.setReceiveLimit(300ms);
    ASSERT_EQ(server.start(), ViewerServer::StartResult::Listening);
    QSignalSpy pictures(&server, &ViewerServer::pictureReceived);
    QSignalSpy wakeups(&server, &ViewerServer::wakeupRequested);

    const struct {
        const char *name;
        QByteArray bytes;
        bool closeEarly;
    } cases[] = {
        {"no header", QByteArray("GET / HTTP/1.0\r\n\r\n"), false},
        {"wrong header", QByteArray("\x01\x04/tmp/a.jpg\0\0", 14), false},
        {"no terminator", QByteArray("\x01\x03/tmp/a.jpg"), false},
        {"endless text", QByteArray("\x01\x03") + QByteArray(200 * 1024, 'a'), false},
        {"connection closes early", QByteArray("\x01\x03/tmp/a"), true},
        {"connection closes before anything", QByteArray(), true},
    };
    // Each case opens a fresh connection; none may get an answer byte, and where the client stays
    // connected the viewer must hang up by itself.
    for (const auto &c : cases) {
        const Exchange exchange = talk(m_name, c.bytes, c.closeEarly);
        ASSERT_TRUE(exchange.connected) << c.name;
        EXPECT_TRUE(exchange.answer.isEmpty()) << c.name;
        if (!c.closeEarly) {
            EXPECT_TRUE(exchange.closedByViewer) << c.name;
        }
    }
    EXPECT_EQ(pictures.size(), 0);
    EXPECT_EQ(wakeups.size(), 0);

    // After all the bad input, the same server must still serve a real sender.
    ViewerLink sender = link();
    runSender([&] { sender.sendToViewer(QStringLiteral("wakeup")); });
    EXPECT_EQ(wakeups.size(), 1);
}
