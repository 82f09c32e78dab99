// Closing the desktop program leaves nothing running: after a Photos run with the
// picture viewer on, the program is closed, and every process it started (the
// browser engine's helpers, the viewer) has ended with it - but the viewer, when the
// option "close the viewer" is off, as the option says.
//
// The program runs in a process of its own, this test program started again for the
// disabled test below, because only the end of a process shows what it left behind.
// This test takes in the orphans of that process (a child subreaper), so whatever
// the program left running becomes this test's child and can be counted here.
#include "e2e/desktop/desktop_driver.h"
#include "e2e/desktop/x11_windows.h"
#include "platform/processes/processes.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brindle::test {
namespace {

const char kCloseViewer[] = "BRINDLE_TEST_CLOSE_VIEWER";
const char kRunEnded[] = "BRINDLE_TEST_RUN_ENDED"; // a file the run writes once it has closed the program

// The program's run, in the child process: log in, tick SimGroup1, a Photos download
// with the viewer on, close. Run only by the test below.
TEST_F(DesktopE2eTest, DISABLED_PhotosRunWithTheViewerThenClose)
{
    prepareReturningUser();
    DownloadOptions options;
    options.load();
    options.killViewerAfterCompletion = qEnvironmentVariable(kCloseViewer) == QLatin1String("1");
    options.ignoreViewer = false;
    ASSERT_TRUE(options.save());

    DesktopProgram program(m_shell);
    bool finished = false;
    QObject::connect(&program, &DesktopProgram::finished, [&] { finished = true; });
    startProgram(program);
    MainWindow *main = program.mainWindow();
    logIn(program);
    tickGroups(main, {0});
    const RunSeen photos = download(main, [](QWidget *dialog) {
        child<QComboBox>(dialog, "cmbDownload")->setCurrentIndex(1);
        child<QCheckBox>(dialog, "cbDoNotShowViewer")->setChecked(false);
    });
    EXPECT_EQ(photos.finalRows, QStringList{"Completed"});

    // The viewer was started minimised and stands beside the progress window, not over it.
    X11Window viewer;
    waitUntil([&] {
        const QList<qint64> viewers = findProcessesByName(QStringLiteral("glimmer"));
        for (const X11Window &window : topLevelX11Windows())
            if (window.mapped && viewers.contains(window.pid))
                viewer = window;
        return viewer.id != 0;
    }, 10000);
    ASSERT_NE(viewer.id, 0u) << "the viewer showed no window";
    EXPECT_EQ(viewer.title, "Glimmer - Brindle");
    EXPECT_TRUE(viewer.minimised);
    EXPECT_FALSE(viewer.geometry.intersects(photos.progressFrame))
        << "viewer " << viewer.geometry.x() << "," << viewer.geometry.y() << " " << viewer.geometry.width() << "x"
        << viewer.geometry.height();

    closeProgram(main);
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    QFile ended(qEnvironmentVariable(kRunEnded));
    EXPECT_TRUE(ended.open(QIODevice::WriteOnly));
}

struct Leftover {
    qint64 pid;
    QString name;
};

// This process's children, zombies reaped: what an ended child process left running.
QList<Leftover> children()
{
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    QList<Leftover> found;
    QDirIterator entries(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        QFile stat(entries.next() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...; the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() < 2 || rest[0] == "Z" || rest[1].toLongLong() != ::getpid())
            continue;
        const QString name = QString::fromUtf8(line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1));
        found.append({QFileInfo(entries.filePath()).fileName().toLongLong(), name});
    }
    return found;
}

QStringList names(const QList<Leftover> &processes)
{
    QStringList list;
    for (const Leftover &process : processes)
        list << process.name;
    list.sort();
    return list;
}

// Ends whatever a run left running.
void endLeftovers()
{
    for (const Leftover &process : children())
        ::kill(pid_t(process.pid), SIGKILL);
    waitUntil([] { return children().isEmpty(); }, 10000);
}

// Ends the leftovers however the test ends.
struct EndLeftoversAtTheEnd {
    ~EndLeftoversAtTheEnd() { endLeftovers(); }
};

TEST(DesktopProcesses, ClosingAfterAPhotosRunLeavesOnlyWhatTheViewerOptionKeeps)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const EndLeftoversAtTheEnd cleanUp;
    const QString ended = temporaryHome() + QStringLiteral("run-ended");
    const struct {
        bool closeViewer;
        QStringList left;
    } cases[] = {{true, {}}, {false, {QStringLiteral("glimmer")}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.closeViewer ? "close the viewer" : "keep the viewer");
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kCloseViewer), QLatin1String(c.closeViewer ? "1" : "0"));
        environment.insert(QLatin1String(kRunEnded), ended);
        QFile::remove(ended);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=DesktopE2eTest.DISABLED_PhotosRunWithTheViewerThenClose"),
                       QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(program.waitForFinished(150000)) << "the program's run did not end";
        EXPECT_EQ(program.exitCode(), 0) << "the program's run failed";
        EXPECT_TRUE(QFile::exists(ended)) << "the program's run did not close the program";

        // The engine's helpers end a moment after the program; whatever is still
        // there after some seconds stays.
        QList<Leftover> left;
        waitUntil([&] { return names(left = children()) == c.left; }, 15000);
        EXPECT_EQ(names(left).join(' ').toStdString(), c.left.join(' ').toStdString());
        endLeftovers();
    }
}

} // namespace
} // namespace brindle::test
