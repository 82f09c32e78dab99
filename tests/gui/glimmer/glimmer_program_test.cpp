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
        const QString folder = test::BinFolder().isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : test::BinFolder();
        program = folder + QStringLiteral("glimmer");
        ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    }

    void TearDown() override
    {
        for (QProcess *viewer : {&first, &second}) {
            if (viewer->state() != QProcess::NotRunning) {
                viewer->kill();
                viewer->waitForFinished(5000);
            }
        }
    }

    bool WaitUntilAnswering()
    {
        const QDeadlineTimer limit(20s);
        while (!limit.hasExpired()) {
            if (link.isRunning())
                return true;
            if (first.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return false;
    }

    QString program;
    ViewerLink link{ViewerServerName(), QStringLiteral("/nonexistent/glimmer")};
    QProcess first;
    QProcess second;
};

} // namespace

TEST_F(GlimmerProgramTest, RunsAloneTakesPicturesAndEndsCleanlyOnSigterm)
{
    first.start(program, {QStringLiteral("-minimize")});
    ASSERT_TRUE(first.waitForStarted(20000));
    ASSERT_TRUE(WaitUntilAnswering()) << first.readAllStandardError().toStdString();

    // A second viewer finds the first answering and leaves at once.
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    QTemporaryDir dir;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("a.png"))));
    link.sendToViewer(dir.filePath(QStringLiteral("a.png")));
    link.sendToViewer(dir.filePath(QStringLiteral("missing.png")));
    link.sendToViewer(QStringLiteral("wakeup"));
    EXPECT_EQ(first.state(), QProcess::Running);

    // The main program ends the viewer with SIGTERM; it closes its socket on the way out.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(ViewerServerName()));
}
