// The desktop program from start to close, as a user drives it, against the simulated
// service: the start-up's About window and support message, the login, two groups
// ticked, a download through the start dialog, the order dialog and the progress
// window, the rows watched until they end Completed, and the close.
//
// With BRINDLE_SCREENSHOT_DIR set, the test also saves pictures of the main window,
// the start dialog, the progress window during the run and the console window there
// (scripts/screenshots does this for docs/screenshots).
#include "app/desktop/desktop_program.h"
#include "e2e/browser/browser_test_support.h"
#include "gui/ui/modal_helper.h"
#include "platform/browser/web_engine_browser.h"
#include "session/group_tree_model.h"
#include "settings/options/download_options.h"
#include "settings/store/program_settings.h"
#include "settings/store/settings_store.h"
#include "support/groupsim_process.h"
#include "support/proxy_http_client.h"
#include "support/recording_shell.h"
#include "support/test_env.h"
#include "ui/archive_window.h"
#include "ui/console_window.h"
#include "ui/group_order_dialog.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/start_download_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace brindle::test {
namespace {

const QStringList kService{"--generate",
                           "groups=3,messages=4,files=6,filesize=4k,photos=3,albums=1,photosite=cycle,deleted=0,"
                           "user=simuser,password=simpass"};

// Runs action once the topmost modal window passes the test; fails after the time limit.
void whenModal(const std::function<bool(QWidget *)> &test, const std::function<void(QWidget *)> &action,
               const char *what, int timeoutMs = 30000)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool ready = modal && modal->isVisible() && test(modal);
        if (!ready && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (ready)
            action(modal);
        else
            ADD_FAILURE() << "no " << what << " appeared";
    });
    timer->start();
}

// The value of a script run on the page (in the program's own world), once it has run.
QString pageValue(QWebEngineView *view, const char *script)
{
    QString value;
    bool done = false;
    view->page()->runJavaScript(QLatin1String(script), QWebEngineScript::ApplicationWorld, [&](const QVariant &result) {
        value = result.toString();
        done = true;
    });
    waitUntil([&] { return done; }, 10000);
    return value;
}

template <typename Window>
std::function<bool(QWidget *)> is()
{
    return [](QWidget *w) { return qobject_cast<Window *>(w) != nullptr; };
}

std::function<bool(QWidget *)> titled(const QString &title)
{
    return [title](QWidget *w) { return w->windowTitle() == title; };
}

QStringList rowTexts(const QTreeWidget *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

int statusColumn(const QTreeWidget *list)
{
    for (int column = 0; column < list->columnCount(); ++column)
        if (list->headerItem()->text(column) == QLatin1String("Status"))
            return column;
    return -1;
}

class DesktopE2eTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sim = std::make_unique<GroupsimProcess>(kService);
        if (sim->started())
            useProxy(sim->proxyUrl());
    }
    static void TearDownTestSuite() { sim.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(sim->started()) << sim->error().toStdString();
        useTestPacing();
        m_archive = temporaryHome() + QStringLiteral("desktop-archive/");
        m_screenshots = qEnvironmentVariable("BRINDLE_SCREENSHOT_DIR");
        if (!m_screenshots.isEmpty())
            QDir().mkpath(m_screenshots);
    }

    // What a returning user's settings hold: the first run is behind him, the update
    // check was done today, and the automatic login is his choice.
    void prepareReturningUser()
    {
        writeSetting(QStringLiteral("Software\\BrindleFirstRun\\FirstFullRun"), QStringLiteral("true"));
        writeTypedSetting(QStringLiteral("UpdatedCheckedOn"), QDate::currentDate(), SettingType::Date);
        DownloadOptions options;
        options.load();
        options.loginProcess = 0;
        options.saveDir = m_archive;
        ASSERT_TRUE(options.save());
    }

    void screenshot(QWidget *window, const QString &name)
    {
        if (m_screenshots.isEmpty())
            return;
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(m_screenshots + QLatin1Char('/') + name)) << name.toStdString();
    }

    // Slows the pages of one group's section, so the run can be watched while it works on it.
    static void slowGroup(const QString &group, const QString &section)
    {
        ProxyHttpClient control(sim->proxyUrl().toStdString());
        const std::string rule = R"({"match": "groups.yahoo.com/group/)" + group.toStdString() + "/"
                                 + section.toStdString() + R"(*", "delayMs": 400})";
        const HttpResult answer =
            control.send("POST", "http://groupsim.control/faults", rule, "application/json");
        ASSERT_EQ(answer.status, 200) << answer.body;
    }

    // Watches the run without waiting inside the program's own event loops (a page
    // load waits in one; a wait of the test's on top of it would hold the run up):
    // a timer looks at the rows, notes them the moment the first group has ended
    // Completed while the second is still at work, and presses Ok once the run is over.
    void watchRun(ProgressWindow *progress, QStringList &watched, QStringList &finalRows, const QString &picture)
    {
        auto *timer = new QTimer(progress);
        timer->setInterval(20);
        const QDeadlineTimer deadline(180000);
        QObject::connect(timer, &QTimer::timeout, progress, [=, this, &watched, &finalRows] {
            QTreeWidget *rows = progress->runList();
            const QStringList now = rowTexts(rows, statusColumn(rows));
            if (watched.isEmpty() && now.value(0) == QLatin1String("Completed")
                && now.value(1) != QLatin1String("Completed")) {
                watched = now;
                if (!picture.isEmpty())
                    screenshot(progress, picture);
            }
            if (progress->runActive()) {
                if (deadline.hasExpired() && !progress->worker()->stopAllRequested()) {
                    ADD_FAILURE() << "the run did not end: " << now.join(' ').toStdString() << " / "
                                  << child<QLabel>(progress, "lbTextStatus")->text().toStdString();
                    progress->worker()->requestStopAll();
                }
                return;
            }
            timer->stop();
            finalRows = now;
            child<QPushButton>(progress, "btCancel")->click(); // Ok
        });
        timer->start();
    }

    // What the user saw of a run.
    struct RunSeen {
        QStringList orderedGroups; // the order dialog's groups; none when it did not open
        QString groupBox;          // the status area's title
        QStringList watched;       // the rows' status while the run worked
        QStringList finalRows;     // the rows' status at its end
    };

    // Presses Download and goes through the start dialog (choose sets it up), the order
    // dialog when it opens, and the progress window until the run has ended and Ok is pressed.
    RunSeen download(MainWindow *main, const std::function<void(QWidget *)> &choose,
                     const QString &progressPicture = QString())
    {
        RunSeen seen;
        const auto onProgress = [this, &seen, progressPicture](QWidget *window) {
            auto *progress = static_cast<ProgressWindow *>(window);
            seen.groupBox = visibleBoxTitle(progress);
            watchRun(progress, seen.watched, seen.finalRows, progressPicture);
        };
        whenModal(is<StartDownloadDialog>(), [&](QWidget *dialog) {
            choose(dialog);
            whenModal([](QWidget *w) { return qobject_cast<GroupOrderDialog *>(w) || qobject_cast<ProgressWindow *>(w); },
                      [&, onProgress](QWidget *next) {
                          auto *order = qobject_cast<GroupOrderDialog *>(next);
                          if (!order) {
                              onProgress(next);
                              return;
                          }
                          seen.orderedGroups = order->groupNames();
                          whenModal(is<ProgressWindow>(), onProgress, "progress window");
                          child<QPushButton>(order, "btStart")->click();
                      },
                      "order dialog or progress window");
            child<QPushButton>(dialog, "btStart")->click();
        }, "start dialog");
        child<QAction>(main, "tbDownload")->trigger();
        return seen;
    }

    // The title of the status area the run shows.
    static QString visibleBoxTitle(QWidget *progress)
    {
        for (QGroupBox *box : progress->findChildren<QGroupBox *>())
            if (box->isVisible())
                return box->title();
        return {};
    }

    static void pause(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The whole X screen with the main window out of the way.
    static QImage screenWithout(QWidget *main)
    {
        main->hide();
        pause(300);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        main->show();
        return screen;
    }

    // The picture viewer is a program of its own: its window is what changed on the
    // screen since before the run.
    void viewerScreenshot(QWidget *main, const QImage &before, const QString &name)
    {
        pause(1500); // the viewer starts and shows the pictures sent to it
        const QImage after = screenWithout(main);
        QPoint topLeft(after.width(), after.height());
        QPoint bottomRight(-1, -1);
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) == before.pixel(x, y))
                    continue;
                topLeft = QPoint(std::min(topLeft.x(), x), std::min(topLeft.y(), y));
                bottomRight = QPoint(std::max(bottomRight.x(), x), std::max(bottomRight.y(), y));
            }
        }
        const QRect changed(topLeft, bottomRight);
        ASSERT_TRUE(changed.isValid()) << "the picture viewer did not show";
        EXPECT_TRUE(after.copy(changed).save(m_screenshots + QLatin1Char('/') + name)) << name.toStdString();
    }

    // Files below a folder, at any depth, hidden ones left out.
    static int storedFiles(const QString &folder)
    {
        int count = 0;
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            files.next();
            ++count;
        }
        return count;
    }

    static inline std::unique_ptr<GroupsimProcess> sim;
    QString m_archive;
    QString m_screenshots;
    RecordingShell m_shell;
};

TEST_F(DesktopE2eTest, LoginTickTwoGroupsDownloadWatchTheRowsAndClose)
{
    prepareReturningUser();
    DesktopProgram program(m_shell);
    bool finished = false;
    QObject::connect(&program, &DesktopProgram::finished, [&] { finished = true; });

    // Both windows of the start-up are modal on every start; the user closes them.
    QString aboutTitle;
    QString startMessage;
    whenModal(titled(QStringLiteral("About - Brindle 4.3")), [&](QWidget *about) {
        aboutTitle = about->windowTitle();
        whenModal(is<QMessageBox>(), [&](QWidget *box) {
            startMessage = static_cast<QMessageBox *>(box)->text();
            static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
        }, "support message");
        child<QPushButton>(about, "btThanks")->click();
    }, "About window");
    program.start();
    MainWindow *main = program.mainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(aboutTitle, "About - Brindle 4.3");
    EXPECT_TRUE(startMessage.contains(QStringLiteral("support@marrowsoft.example")));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), "Brindle 4.3");
    EXPECT_EQ(main->statusPanel(0), "Not logged in.");
    EXPECT_TRUE(m_shell.opened.isEmpty()) << "no help and no update check for a returning user";

    // Login: the credential box, then the group list from My Groups.
    whenModal(titled(QStringLiteral("Yahoo Login.")), [](QWidget *box) {
        child<QComboBox>(box, "cbUserName")->setEditText(QStringLiteral("simuser"));
        child<QLineEdit>(box, "txtPassword")->setText(QStringLiteral("simpass"));
        child<QPushButton>(box, "btOkLeft")->click();
    }, "login box");
    child<QAction>(main, "mnuItemLogin")->trigger();
    GroupTreeModel &tree = program.groupTree();
    ASSERT_TRUE(waitUntil([&] { return tree.groupCount() == 3; }, 60000))
        << main->statusPanel(1).toStdString();
    EXPECT_EQ(tree.itemTexts(), (QStringList{"<simuser>", "SimGroup1", "SimGroup2", "SimGroup3"}));
    EXPECT_EQ(main->statusPanel(0), "Groups :3");

    // Tick two groups: all off, then SimGroup1 and SimGroup3 as the user clicks them.
    child<QAction>(main, "mnuItemUtilsUnCheckallGroups")->trigger();
    QTreeView *view = main->groupTree();
    for (const int group : {0, 2}) {
        const QModelIndex index = view->model()->index(group, 0, view->model()->index(0, 0));
        view->model()->setData(index, Qt::Checked, Qt::CheckStateRole);
    }
    EXPECT_EQ(main->currentGroupItem(), 3);
    child<QAction>(main, "mnuItemSectionFiles")->trigger();
    screenshot(main, QStringLiteral("main-window.png"));
    slowGroup(QStringLiteral("SimGroup3"), QStringLiteral("files"));

    // A Files download: the start dialog, the order dialog (two groups), the progress window.
    RunSeen files = download(main, [&](QWidget *dialog) {
        EXPECT_EQ(child<QComboBox>(dialog, "cmbDownload")->currentText(), "Yahoo Files Section Files");
        EXPECT_EQ(child<QLineEdit>(dialog, "txtDir")->text(), m_archive);
        child<QRadioButton>(dialog, "cbDLAllCheckedGroups")->setChecked(true);
        child<QCheckBox>(dialog, "cbDoNotShowViewer")->setChecked(true);
        screenshot(dialog, QStringLiteral("start-dialog.png"));
    }, QStringLiteral("progress-window.png"));
    EXPECT_EQ(files.orderedGroups, (QStringList{"SimGroup1", "SimGroup3"}));
    EXPECT_EQ(files.groupBox, "Files Section Download Status  [simuser]");
    EXPECT_EQ(files.watched.value(0), "Completed") << "the rows were watched while the run worked";
    EXPECT_NE(files.watched.value(1), "Completed");
    EXPECT_EQ(files.finalRows, (QStringList{"Completed", "Completed"}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(tree.groupCount(), 3) << "the tree comes back from the cache";
    EXPECT_FALSE(tree.group(1).checked);
    EXPECT_TRUE(tree.group(2).checked);
    ASSERT_FALSE(m_shell.opened.isEmpty());
    EXPECT_EQ(m_shell.opened.last(), QUrl::fromLocalFile(m_archive)) << "the archive folder opens after the run";
    // Six files each, of which the options' default exclusions leave out the .txt and .doc ones.
    for (const QString &group : {QStringLiteral("SimGroup1"), QStringLiteral("SimGroup3")})
        EXPECT_EQ(storedFiles(m_archive + QStringLiteral("Files/") + group), 3) << group.toStdString();
    EXPECT_FALSE(QDir(m_archive + QStringLiteral("Files/SimGroup2")).exists());

    // A Messages download of the same groups, without changing their order.
    const RunSeen messages = download(main, [](QWidget *dialog) {
        child<QComboBox>(dialog, "cmbDownload")->setCurrentIndex(2);
        child<QCheckBox>(dialog, "cbReOrder")->setChecked(false);
    });
    EXPECT_TRUE(messages.orderedGroups.isEmpty()) << "no order dialog";
    EXPECT_EQ(messages.groupBox, "Message Section Download Status  [simuser]");
    EXPECT_EQ(messages.finalRows, (QStringList{"Completed", "Completed"}));
    EXPECT_EQ(main->section(), Section::Messages);
    for (const QString &group : {QStringLiteral("SimGroup1"), QStringLiteral("SimGroup3")})
        EXPECT_EQ(storedFiles(m_archive + QStringLiteral("Messages/") + group), 4) << group.toStdString();

    // A Group Info download: the generated groups show their home page's block and
    // empty Links, Polls and Calendar pages.
    const RunSeen info = download(main, [](QWidget *dialog) {
        child<QComboBox>(dialog, "cmbDownload")->setCurrentIndex(4);
        child<QCheckBox>(dialog, "cbReOrder")->setChecked(false);
    });
    EXPECT_EQ(info.groupBox, "Group Info Download Status  [simuser]");
    EXPECT_EQ(info.finalRows, (QStringList{"Completed", "Completed"}));
    EXPECT_EQ(main->section(), Section::Info);
    for (const QString &group : {QStringLiteral("SimGroup1"), QStringLiteral("SimGroup3")})
        EXPECT_TRUE(QFile::exists(m_archive + QStringLiteral("Info/") + group + QStringLiteral("/about.json"))) << group.toStdString();

    // A Photos download: SimGroup1 is served by the current photo pages, SimGroup3 by
    // the oldest ones; each keeps its three pictures.
    // The options dialog and the name lists, as the View menu opens them.
    QString optionsTitle;
    whenModal(titled(QStringLiteral("Options -  Brindle")), [&](QWidget *dialog) {
        optionsTitle = dialog->windowTitle();
        screenshot(dialog, QStringLiteral("options-dialog.png"));
        child<QPushButton>(dialog, "btCancel")->click();
    }, "options dialog");
    child<QAction>(main, "tbOptions")->trigger();
    EXPECT_EQ(optionsTitle, "Options -  Brindle");
    QStringList sources;
    whenModal(titled(QStringLiteral("Grabbed Groups")), [&](QWidget *dialog) {
        auto *list = child<QListWidget>(dialog, "lbChoose");
        for (int row = 0; row < list->count(); ++row)
            sources << list->item(row)->text();
        list->setCurrentRow(int(list->count()) - 1); // the account's cached groups
        screenshot(dialog, QStringLiteral("group-name-manager.png"));
        child<QPushButton>(dialog, "btCancel")->click();
    }, "group name manager");
    child<QAction>(main, "mnuItemViewCachedGroups")->trigger();
    EXPECT_EQ(sources.value(0), "[Grabbed Groups]");
    EXPECT_EQ(sources.value(sources.size() - 1), "simuser") << sources.join(QLatin1Char(' ')).toStdString();

    // When pictures are taken, the photos go to the picture viewer as a user sees them.
    const bool viewer = !m_screenshots.isEmpty();
    const QImage screenBefore = viewer ? screenWithout(main) : QImage();
    const RunSeen photos = download(main, [viewer](QWidget *dialog) {
        child<QComboBox>(dialog, "cmbDownload")->setCurrentIndex(1);
        child<QCheckBox>(dialog, "cbDoNotShowViewer")->setChecked(!viewer);
    });
    if (viewer)
        viewerScreenshot(main, screenBefore, QStringLiteral("picture-viewer.png"));
    EXPECT_EQ(photos.groupBox, "Photo Section Download Status  [simuser]");
    EXPECT_EQ(photos.finalRows, (QStringList{"Completed", "Completed"}));
    for (const QString &group : {QStringLiteral("SimGroup1"), QStringLiteral("SimGroup3")})
        EXPECT_EQ(storedFiles(m_archive + QStringLiteral("Photos/") + group), 3) << group.toStdString();

    // A link of SimGroup1's Group Info, as the section stores it, for the search below.
    {
        QFile links(m_archive + QStringLiteral("Info/SimGroup1/links.json"));
        ASSERT_TRUE(links.open(QIODevice::WriteOnly));
        links.write(R"({"links": [{"title": "Swap flyer", "address": "http://flyer.example/", "description": "Where to go",
                        "poster": "ed", "date": "2004-03-05", "dateShown": "Mar 5, 2004"}], "folders": []})");
    }

    // The archive: its index and full-text search in a window of its own.
    child<QAction>(main, "mnuItemViewArchive")->trigger();
    ArchiveWindow *archive = main->archiveWindow();
    ASSERT_TRUE(archive);
    EXPECT_TRUE(QFile::exists(m_archive + QStringLiteral("index.html")));
    EXPECT_TRUE(waitUntil([&] { return archive->view()->url().fileName() == QLatin1String("index.html"); }, 30000));
    archive->search(QStringLiteral("meeting"));
    ASSERT_GT(archive->results()->topLevelItemCount(), 0) << archive->statusText().toStdString();
    EXPECT_TRUE(archive->statusText().contains(QStringLiteral("found")));
    const QString firstHit = archive->results()->topLevelItem(0)->text(0);
    EXPECT_TRUE(firstHit == QLatin1String("SimGroup1") || firstHit == QLatin1String("SimGroup3"));
    archive->showResult(0);
    EXPECT_TRUE(waitUntil([&] { return archive->view()->url().fileName() == QLatin1String("thread.html"); }, 30000))
        << archive->view()->url().toString().toStdString();
    EXPECT_TRUE(archive->view()->url().fragment().startsWith(QStringLiteral("t=")));
    EXPECT_TRUE(waitUntil([&] { return pageValue(archive->view(), "document.body && document.body.getAttribute('data-ready')") == "true"; }, 30000))
        << "the thread page shows the message";
    screenshot(archive, QStringLiteral("archive-window.png"));
    // A link to the web leaves for the user's browser; the window stays on the archive.
    m_shell.opened.clear();
    archive->view()->page()->runJavaScript(
        QStringLiteral("var a = document.createElement('a'); a.href = 'http://example.com/'; "
                       "document.body.appendChild(a); a.click();"),
        QWebEngineScript::ApplicationWorld);
    EXPECT_TRUE(waitUntil([&] { return !m_shell.opened.isEmpty(); }, 10000));
    EXPECT_EQ(m_shell.openedTexts(), QStringList{"http://example.com/"});
    EXPECT_TRUE(archive->view()->url().isLocalFile());
    // A Group Info link is found by its title and shown on its group's page.
    archive->search(QStringLiteral("flyer"));
    ASSERT_EQ(archive->results()->topLevelItemCount(), 1) << archive->statusText().toStdString();
    EXPECT_EQ(archive->results()->topLevelItem(0)->text(1), "link");
    EXPECT_EQ(archive->results()->topLevelItem(0)->text(4), "Swap flyer");
    archive->showResult(0);
    EXPECT_TRUE(waitUntil([&] { return archive->view()->url().fragment() == QLatin1String("links"); }, 30000))
        << archive->view()->url().toString().toStdString();
    archive->close();

    // The tree's pop-up exports a group as an mbox file.
    const QString mbox = temporaryHome() + QStringLiteral("SimGroup1.mbox");
    view->setCurrentIndex(view->model()->index(0, 0, view->model()->index(0, 0)));
    QString exported;
    whenModal(titled(QStringLiteral("Export - SimGroup1")), [&](QWidget *dialog) {
        child<QLineEdit>(dialog, "txtTarget")->setText(mbox);
        whenModal(titled(QStringLiteral("Information")), [&](QWidget *box) {
            exported = child<QLabel>(box, "lblMessage")->text();
            child<QPushButton>(box, "btOkCentre")->click();
        }, "export report");
        child<QPushButton>(dialog, "btExport")->click();
    }, "export dialog");
    child<QAction>(main, "pmnuExportMailbox")->trigger();
    EXPECT_EQ(exported, QStringLiteral("4 messages of SimGroup1 were written to %1.").arg(mbox));
    QFile written(mbox);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray box = written.readAll();
    EXPECT_TRUE(box.startsWith("From "));
    EXPECT_EQ(box.count("\nFrom "), 3) << "four messages, one From line each";

    // The console window shows the program's browser.
    ConsoleWindow *console = program.consoleWindow();
    console->show();
    console->resize(1100, 680); // a bare X server has no window manager to maximise it
    const QString home = QStringLiteral("http://groups.yahoo.com/group/SimGroup1/");
    program.browser()->navigate(home);
    EXPECT_TRUE(waitUntil([&] { return program.browser()->locationUrl() == home && !program.browser()->busy(); }, 30000));
    screenshot(console, QStringLiteral("console-window.png"));
    console->hide();

    // Close: the question, then the program ends.
    QString question;
    whenModal(titled(QStringLiteral("Warning")), [&](QWidget *box) {
        question = child<QLabel>(box, "lblMessage")->text();
        child<QPushButton>(box, "btOkLeft")->click();
    }, "close question");
    main->close();
    EXPECT_EQ(question, "Do you really want to close the application ?");
    EXPECT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(readDlMode(), Section::Photos);
}

} // namespace
} // namespace brindle::test
