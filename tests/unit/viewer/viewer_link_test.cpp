/*
 * Tests ViewerLink against a fake viewer. TestViewer is a QLocalServer on the main thread that
 * records every block it receives, then acknowledges, hangs up or stays silent. runInWorker drives
 * the sender from a std::thread so that the main thread can keep its event loop turning.
 * fakeViewerProgram writes a shell script that appends its argument count and arguments to a
 * ".runs" file beside it, and waitForRuns polls that file to see whether and how the program was
 * started. The fixture shrinks the shared pacing to a hundredth for each test and restores it
 * afterwards.
 */
#include "common/pacing.h"
#include "platform/viewer/viewer_link.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace brindle;
using namespace std::chrono_literals;

namespace {

// A stand-in for the viewer, living in the main thread: collects the blocks it is
// sent and answers as told.
class TestViewer {
public:
    // Acknowledge writes one byte back, Close hangs up without replying, and Silence takes the
    // block but never answers, which leaves the sender to its reply limit.
    enum class Answer { Acknowledge, Close, Silence };

    explicit TestViewer(QString name, Answer answer = Answer::Acknowledge)
        : m_name(std::move(name)), m_answer(answer)
    {
        // The lambda captures this, so the TestViewer must stay where it is for as long as the
        // server can signal.
        QObject::connect(&m_server, &QLocalServer::newConnection, [this] { accept(); });
    }

    bool listen()
    {
        // A socket left under the same name by an earlier run would make listen fail, so it is
        // removed first.
        QLocalServer::removeServer(m_name);
        return m_server.listen(m_name);
    }
    void close() { m_server.close(); }

    // Appended to only in the main thread; tests read it after runInWorker has joined the worker.
    QList<QByteArray> blocks;
    // Atomic because the worker thread reads it right after sendToViewer returns, while handle
    // runs in the main thread.
    std::atomic<int> handled{0};

private:
    void accept()
    {
        // Drains every pending connection, since one newConnection signal can stand for several.
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            // Each connection gets its own buffer, shared with its readyRead lambda so that it
            // outlives this loop.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // Data may arrive in pieces, so bytes are gathered until the buffer holds at least
                // 4 bytes and ends in two zero bytes. 4 is the length of the block for empty text,
                // as ByteBlocks expects.
                if (buffer->size() >= 4 && buffer->endsWith(QByteArray(2, '\0')))
                    handle(socket, *buffer);
            });
        }
    }

    void handle(QLocalSocket *socket, const QByteArray &block)
    {
        blocks << block;
        ++handled;
        if (m_answer == Answer::Acknowledge) {
            // Flushed at once so the reply leaves before control goes back to the event loop.
            socket->write("\x06");
            socket->flush();
        } else if (m_answer == Answer::Close) {
            socket->disconnectFromServer();
        }
    }

    QString m_name;
    Answer m_answer;
    QLocalServer m_server;
};

// Runs work in another thread (as a pool item would) while the main thread keeps
// its event loop going for the test viewer; onTick runs in the main thread meanwhile.
void runInWorker(const std::function<void()> &work, const std::function<void()> &onTick = {})
{
    // Set by the worker and polled by the main thread's timer to end the event loop.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    // Every millisecond the main thread first runs onTick, so a test can react to the worker's
    // progress, then leaves the loop once work has finished.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (onTick)
            onTick();
        if (done)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    // Joined before returning, so the references the worker holds to this frame and to the
    // caller's captures stay valid throughout.
    worker.join();
}

// A fake viewer program that appends each start's arguments, one run per line.
QString fakeViewerProgram(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("glimmer"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // $# is the number of arguments and $* the arguments themselves, so a start with -minimize,
    // -beside and a rectangle appends "3 -minimize -beside 363,214,640,339". Each run adds one
    // line to a file named after the script.
    script.write("#!/bin/sh\necho \"$# $*\" >> \"$0.runs\"\n");
    script.close();
    // The owner needs execute permission for the script to be started as a program.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray waitForRuns(const QString &program)
{
    QFile runs(program + QStringLiteral(".runs"));
    // The file is polled every 10 ms for up to 20 seconds until it ends with a newline, meaning a
    // line has been fully written. An empty result means no run was seen.
    QDeadlineTimer limit(20s);
    while (!limit.hasExpired()) {
        if (runs.open(QIODevice::ReadOnly)) {
            const QByteArray text = runs.readAll();
            runs.close();
            if (text.endsWith('\n'))
                return text;
        }
        QThread::msleep(10);
    }
    return {};
}

QString uniqueServerName(const char *test)
{
    // One socket path per test under the user's runtime directory, so tests collide neither with
    // each other nor with the name viewerServerName returns.
    return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("viewer-") + QLatin1String(test));
}

class ViewerLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // currentPacing() is shared state; it is saved here and put back in TearDown so that the
        // 0.01 scaling does not leak into other tests.
        m_saved = currentPacing();
        currentPacing() = Pacing::scaled(0.01);
    }
    void TearDown() override { currentPacing() = m_saved; }

    Pacing m_saved;
    // Holds the fake program and its .runs file in a fresh, empty directory per test, so a
    // leftover .runs file never shows a start that did not happen.
    QTemporaryDir m_programDir;
};

} // namespace

TEST(ViewerMessage, ByteBlocks)
{
    // Each expected block is two fixed leading bytes, the text as UTF-8, then two zero bytes. The
    // third case is 28 bytes: 2, plus 18 for the path up to "caf", plus 2 for é in UTF-8, plus 4
    // for ".jpg", plus 2. The last case expects the text to stop at the embedded NUL, leaving only
    // "a".
    const struct { QString text; QByteArray block; } cases[] = {
        {QStringLiteral("wakeup"), QByteArray("\x01\x03wakeup\0\0", 10)},
        {QString(), QByteArray("\x01\x03\0\0", 4)},
        {QStringLiteral("/home/u/Bilder/caf\u00e9.jpg"), QByteArray("\x01\x03/home/u/Bilder/caf\xc3\xa9.jpg\0\0", 28)},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QByteArray("\x01\x03" "a\0\0", 5)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(viewerMessage(c.text), c.block) << c.text.toStdString();
}

TEST(ViewerServer, NameIsPrivateToTheUser)
{
    EXPECT_EQ(viewerServerName(), qEnvironmentVariable("XDG_RUNTIME_DIR") + "/brindle-viewer");
}

TEST_F(ViewerLinkTest, SendsTheBlockAndReturnsOnceHandled)
{
    const QString name = uniqueServerName("ack");
    TestViewer viewer(name);
    ASSERT_TRUE(viewer.listen());
    ViewerLink link(name, fakeViewerProgram(m_programDir));

    // -1 marks a value the worker has not yet recorded.
    int handledAtReturn = -1;
    runInWorker([&] {
        link.sendToViewer(QStringLiteral("wakeup"));
        // Read in the worker straight after sendToViewer returns, so a value of 1 shows that the
        // send waited until the viewer had handled the block.
        handledAtReturn = viewer.handled.load();
    });
    ASSERT_EQ(viewer.blocks.size(), 1);
    EXPECT_EQ(viewer.blocks[0], QByteArray("\x01\x03wakeup\0\0", 10));
    EXPECT_EQ(handledAtReturn, 1);
    // The viewer was already listening, so the program must not have been started and no .runs
    // file may exist.
    EXPECT_FALSE(QFile::exists(m_programDir.filePath("glimmer.runs")));
}

TEST_F(ViewerLinkTest, ViewerThatClosesOrStaysSilentDoesNotHoldTheSender)
{
    // Set after SetUp scaled the pacing, so the silent viewer holds the sender for about 200 ms at
    // most.
    currentPacing().viewerReplyLimit = 200ms;
    for (const auto answer : {TestViewer::Answer::Close, TestViewer::Answer::Silence}) {
        const QString name = uniqueServerName(answer == TestViewer::Answer::Close ? "close" : "silent");
        TestViewer viewer(name, answer);
        ASSERT_TRUE(viewer.listen());
        ViewerLink link(name, fakeViewerProgram(m_programDir));
        // If sendToViewer kept waiting for a reply that never comes, runInWorker would not return.
        runInWorker([&] { link.sendToViewer(QStringLiteral("/tmp/picture.jpg")); });
        ASSERT_EQ(viewer.blocks.size(), 1);
        EXPECT_EQ(viewer.blocks[0], viewerMessage(QStringLiteral("/tmp/picture.jpg")));
    }
}

TEST_F(ViewerLinkTest, NoViewerAndNoProgramGivesUpAfterTheWait)
{
    // The program lies in a folder that does not exist, so starting it fails, and nothing listens
    // on the name.
    ViewerLink link(uniqueServerName("none"), m_programDir.filePath(QStringLiteral("missing/glimmer")));
    // In the main thread the wait keeps events flowing.
    bool timerRan = false;
    // A zero-delay timer can only fire if sendToViewer runs the event loop while it waits on the
    // main thread.
    QTimer::singleShot(0, [&] { timerRan = true; });
    link.sendToViewer(QStringLiteral("wakeup"));
    EXPECT_TRUE(timerRan);

    // The same wait, made from another thread, must also end.
    runInWorker([&] { link.sendToViewer(QStringLiteral("wakeup")); });
}

TEST_F(ViewerLinkTest, MissingViewerIsStartedMinimisedThenSentTo)
{
    const QString name = uniqueServerName("late");
    TestViewer viewer(name);
    const QString program = fakeViewerProgram(m_programDir);
    ViewerLink link(name, program);
    // -1 so that a delay which is never called fails the comparison below.
    std::chrono::milliseconds waited{-1};
    std::atomic<bool> wanted{false};
    std::atomic<bool> listening{false};
    // The viewer comes up while the sender waits for it.
    link.setDelay([&](std::chrono::milliseconds wait) {
        waited = wait;
        wanted = true;
        while (!listening)
            QThread::msleep(1);
    });
    // Runs on the main thread's ticks, where the QLocalServer lives, and listens only once.
    const auto listenWhenWanted = [&] {
        if (wanted && !listening) {
            EXPECT_TRUE(viewer.listen());
            listening = true;
        }
    };

    // The program's window is named, so the viewer opens beside it.
    link.setWindowToKeepClear(QRect(363, 214, 640, 339));
    runInWorker([&] { link.sendToViewer(QStringLiteral("/tmp/a.jpg")); }, listenWhenWanted);
    // The delay was asked for exactly the scaled viewerStartWait.
    EXPECT_EQ(waited, currentPacing().viewerStartWait);
    ASSERT_EQ(viewer.blocks.size(), 1);
    EXPECT_EQ(viewer.blocks[0], viewerMessage(QStringLiteral("/tmp/a.jpg")));
    // Three arguments: -minimize, -beside, and the rectangle's x, y, width and height joined by
    // commas.
    EXPECT_EQ(waitForRuns(program), QByteArray("3 -minimize -beside 363,214,640,339\n"));
}

TEST_F(ViewerLinkTest, StartsOnlyWhenNoViewerRuns)
{
    const QString name = uniqueServerName("start");
    TestViewer viewer(name);
    const QString program = fakeViewerProgram(m_programDir);
    ViewerLink link(name, program);

    ASSERT_TRUE(viewer.listen());
    // A viewer is listening, so this call must not start the program; it runs in a worker while
    // the main thread serves the viewer.
    runInWorker([&] { link.startViewer(true); });
    viewer.close();
    // With the server closed, this call from the main thread finds no viewer and starts the
    // program.
    link.startViewer(false);
    // Only the second call started it, with no argument at all.
    EXPECT_EQ(waitForRuns(program), QByteArray("0 \n"));
}
