/*
 * Runs the built glimmer viewer as a real process and checks it from outside through a ViewerLink
 * on viewerServerName(). The first viewer is started minimised, and the test waits until the link
 * reports it running. A second instance must then exit at once with code 0. The test sends a real
 * picture, a missing one and "wakeup" without the first viewer dying. It then expects SIGTERM to
 * end it normally and remove its server file. TearDown kills any viewer a failed assertion left
 * running.
 */
#include "platform/viewer/viewer_link.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace brindle;
using namespace std::chrono_literals;

namespace {

class GlimmerProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test runs from the same folder when started by hand.
        const QString folder = test::binFolder().isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : test::binFolder();
        m_program = folder + QStringLiteral("glimmer");
        ASSERT_TRUE(QFile::exists(m_program)) << m_program.toStdString();
    }

    void TearDown() override
    {
        // After a failed ASSERT the processes may still be running, and they would outlive the
        // test without this.
        for (QProcess *viewer : {&m_first, &m_second}) {
            if (viewer->state() != QProcess::NotRunning) {
                viewer->kill();
                viewer->waitForFinished(5000);
            }
        }
    }

    // Polls every 20 ms for up to 20 s. It gives up early with false once the first viewer has
    // exited, since it can no longer answer.
    bool waitUntilAnswering()
    {
        const QDeadlineTimer limit(20s);
        while (!limit.hasExpired()) {
            if (m_link.isRunning())
                return true;
            if (m_first.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return false;
    }

    QString m_program;
    // The link only talks to the viewer here; the test starts the viewer itself through m_first,
    // so the link's program path does not exist.
    ViewerLink m_link{viewerServerName(), QStringLiteral("/nonexistent/glimmer")};
    QProcess m_first;
    QProcess m_second;
};

} // namespace

TEST_F(GlimmerProgramTest, RunsAloneTakesPicturesAndEndsCleanlyOnSigterm)
{
    m_first.start(m_program, {QStringLiteral("-minimize")});
    ASSERT_TRUE(m_first.waitForStarted(20000));
    ASSERT_TRUE(waitUntilAnswering()) << m_first.readAllStandardError().toStdString();

    // A second viewer finds the first answering and leaves at once.
    m_second.start(m_program, {});
    ASSERT_TRUE(m_second.waitForFinished(20000));
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_second.exitCode(), 0);

    QTemporaryDir dir;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("a.png"))));
    m_link.sendToViewer(dir.filePath(QStringLiteral("a.png")));
    // A missing file and a plain word are sent as well; the viewer must survive both.
    m_link.sendToViewer(dir.filePath(QStringLiteral("missing.png")));
    m_link.sendToViewer(QStringLiteral("wakeup"));
    EXPECT_EQ(m_first.state(), QProcess::Running);

    // The main program ends the viewer with SIGTERM; it closes its socket on the way out.
    m_first.terminate();
    ASSERT_TRUE(m_first.waitForFinished(20000));
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_first.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(viewerServerName()));
}
