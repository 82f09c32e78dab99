// Drives the desktop program as a user does, against the simulated service: the
// fixture starts groupsim, gives the program a returning user's settings, and helps
// through the start-up windows, the login, the start dialog and the progress window.
#pragma once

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
#include "e2e/desktop/x11_windows.h"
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

inline const QStringList kService{"--generate",
                           "groups=3,messages=4,files=6,filesize=4k,photos=3,albums=1,photosite=cycle,deleted=0,"
                           "user=simuser,password=simpass"};

// Runs action once the topmost modal window passes the test; fails after the time limit.
inline void whenModal(const std::function<bool(QWidget *)> &test, const std::function<void(QWidget *)> &action,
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
inline QString pageValue(QWebEngineView *view, const char *script)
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

inline std::function<bool(QWidget *)> titled(const QString &title)
{
    return [title](QWidget *w) { return w->windowTitle() == title; };
}

// Every window on the screen names the program once at most in its title, as the X
// server has it (the toolkit may add to the window's own title); when names a moment.
inline void expectOneProgramNamePerTitle(const char *when)
{
    QCoreApplication::processEvents();
    int windows = 0;
    for (const X11Window &window : topLevelX11Windows()) {
        if (!window.mapped || window.popup)
            continue;
        ++windows;
        EXPECT_FALSE(window.title.isEmpty()) << when;
        EXPECT_LE(window.title.count(QStringLiteral("Brindle")), 1) << when << ": " << window.title.toStdString();
    }
    EXPECT_GT(windows, 0) << when;
}

// A window centred over another, as Qt places a dialog: moved up and left by the
// frame it expects a window manager to add (10 and 40 pixels at most).
inline void expectCentredOver(const QRect &shown, const QRect &owner, const char *what)
{
    const QPoint off = owner.center() - shown.center();
    EXPECT_TRUE(off.x() >= 0 && off.x() <= 10 && off.y() >= 0 && off.y() <= 40 && owner.contains(shown))
        << what << " at " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
}

inline QStringList rowTexts(const QTreeWidget *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

inline int statusColumn(const QTreeWidget *list)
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

    // What the start-up showed: the About window and the support message, both modal,
    // each with its title and where it stood on the screen.
    struct StartSeen {
        QString aboutTitle;
        QRect aboutFrame;
        QString message;
        QString messageTitle;
        QRect messageFrame;
    };

    // Starts the program and closes its start-up windows as the user does.
    StartSeen startProgram(DesktopProgram &program)
    {
        StartSeen seen;
        whenModal(titled(QStringLiteral("About - Brindle 4.3")), [&](QWidget *about) {
            seen.aboutTitle = about->windowTitle();
            seen.aboutFrame = about->frameGeometry();
            whenModal(is<QMessageBox>(), [&](QWidget *box) {
                seen.message = static_cast<QMessageBox *>(box)->text();
                seen.messageTitle = box->windowTitle();
                seen.messageFrame = box->frameGeometry();
                static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
            }, "support message");
            child<QPushButton>(about, "btThanks")->click();
        }, "About window");
        program.start();
        return seen;
    }

    // Logs in with the service's account through the login box; the account's groups
    // are then listed.
    static void logIn(DesktopProgram &program)
    {
        whenModal(titled(QStringLiteral("Yahoo Login.")), [](QWidget *box) {
            child<QComboBox>(box, "cbUserName")->setEditText(QStringLiteral("simuser"));
            child<QLineEdit>(box, "txtPassword")->setText(QStringLiteral("simpass"));
            child<QPushButton>(box, "btOkLeft")->click();
        }, "login box");
        child<QAction>(program.mainWindow(), "mnuItemLogin")->trigger();
        ASSERT_TRUE(waitUntil([&] { return program.groupTree().groupCount() == 3; }, 60000))
            << program.mainWindow()->statusPanel(1).toStdString();
    }

    // Ticks exactly the groups of the given rows.
    static void tickGroups(MainWindow *main, std::initializer_list<int> rows)
    {
        child<QAction>(main, "mnuItemUtilsUnCheckallGroups")->trigger();
        QTreeView *view = main->groupTree();
        for (const int row : rows) {
            const QModelIndex index = view->model()->index(row, 0, view->model()->index(0, 0));
            view->model()->setData(index, Qt::Checked, Qt::CheckStateRole);
        }
    }

    // Closes the main window and answers the question; the text of the question.
    // The question stands over the main window and is no larger than its text needs.
    static QString closeProgram(MainWindow *main)
    {
        QString question;
        whenModal(titled(QStringLiteral("Warning")), [&](QWidget *box) {
            question = child<QLabel>(box, "lblMessage")->text();
            expectCentredOver(box->frameGeometry(), main->frameGeometry(), "close question");
            EXPECT_LT(box->height(), 200) << "close question";
            child<QPushButton>(box, "btOkLeft")->click();
        }, "close question");
        main->close();
        return question;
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
        QRect progressFrame;       // where the progress window stood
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
            seen.progressFrame = progress->frameGeometry();
            expectOneProgramNamePerTitle("progress window");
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

} // namespace brindle::test
