// The progress window: the rows and the two status lines as the six progress events
// change them, Stop and Stop All with their questions and the "Stopping" busy window,
// the close refusal, To Tray without a system tray, Details, Preview, and the group
// folder a double click opens.
#include "desktop_fakes.h"
#include "e2e/browser/browser_test_support.h"
#include "gui/ui/modal_helper.h"
#include "settings/options/download_options.h"
#include "settings/store/settings_store.h"
#include "support/recording_shell.h"
#include "support/test_env.h"
#include "ui/busy_window.h"
#include "ui/progress_window.h"
#include "unit/settings_store/settings_fixture.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace brindle::test {
namespace {

class ProgressWindowTest : public SettingsTest {
protected:
    void SetUp() override
    {
        // The base fixture has to set up first, because the window and the tests read and write
        // settings through the settings store it prepares.
        SettingsTest::SetUp();
        useTestPacing();
        // s_run grows once per SetUp, so each test gets its own folder, for example archive-3/ for
        // the third test in the process. That keeps folders made by one test from changing which
        // folder another test's double click finds. The trailing slash matters, since tests append
        // "Files/g1" straight onto saveDir.
        m_options.saveDir = temporaryHome() + QStringLiteral("archive-%1/").arg(++s_run);
        QDir().mkpath(m_options.saveDir);
    }
    void TearDown() override
    {
        // The window is destroyed before the base teardown, so it is never alive while the
        // settings fixture is being torn down.
        m_window.reset();
        SettingsTest::TearDown();
    }

    ProgressWindow &window()
    {
        // The window is built lazily from the current m_options. A test that resets m_window and
        // changes an option, such as minTrayAfterCompletion or ignoreViewer, gets a new window
        // that sees the change. The user name "joe" is the one that appears in the group box
        // titles.
        if (!m_window)
            m_window = std::make_unique<ProgressWindow>(ProgressWindow::Parts{m_options, m_workers, m_busy, m_shell,
                                                                              m_viewer, nullptr, nullptr,
                                                                              QStringLiteral("joe"), QStringLiteral("pw")});
        return *m_window;
    }

    // last and first are per-group ranges that only the Messages rows use. setRunInputs must come
    // before prepareRun, because prepareRun builds the rows and the worker setup from those
    // inputs.
    ProgressWindow &prepared(Section section, const QStringList &groups, const QList<int> &last = {},
                             const QList<int> &first = {})
    {
        window().setRunInputs(groups, last, first, false);
        window().prepareRun(section);
        return window();
    }

    // Gathers the text of every column of one top-level row, in column order. It uses m_window
    // directly, so the window must already exist.
    QStringList row(int index) const
    {
        QStringList texts;
        const QTreeWidgetItem *item = m_window->runList()->topLevelItem(index);
        for (int column = 0; column < item->columnCount(); ++column)
            texts << item->text(column);
        return texts;
    }

    // Finds a button by its object name among the window's children.
    QPushButton *button(const char *name) { return child<QPushButton>(m_window.get(), name); }

    // Runs the window as the main window does, until the test's steps have closed it.
    void runModally(const std::function<void()> &steps)
    {
        // The steps are queued on a zero timer, so they run only once runModal has entered its
        // event loop. Until then, clicks and modal boxes inside them would have no loop to run in.
        QTimer::singleShot(0, m_window.get(), steps);
        m_window->startRun();
        m_window->runModal();
    }

    // Polls until the window reports the run as inactive. It returns false if waitUntil gives up
    // first.
    bool runEnded() { return waitUntil([&] { return !m_window->runActive(); }); }

    // Waits until the run works on the group; otherwise ends the run and the window,
    // so a failing test does not hang in the window's loop.
    bool groupStarted(int group)
    {
        // started holds the index of the group the most recent fake worker is on.
        if (waitUntil([&] { return m_workers.last->started.load() == group; }))
            return true;
        ADD_FAILURE() << "group " << group << " did not start";
        // Raising released far above any group count lets the fake finish every remaining group,
        // so the run ends. done(Rejected) then leaves the modal loop.
        m_workers.released.store(1000);
        runEnded();
        m_window->done(QDialog::Rejected);
        return false;
    }

    // The counter is shared by all tests in the process, so each SetUp sees a new number.
    static inline int s_run = 0;
    DownloadOptions m_options;
    FakeRunWorkers m_workers;
    BusyWindow m_busy;
    RecordingShell m_shell;
    FakeViewer m_viewer;
    std::unique_ptr<ProgressWindow> m_window;
};

TEST_F(ProgressWindowTest, PreparedRowsAndPagesPerSection)
{
    prepared(Section::Files, {QStringLiteral("alpha"), QStringLiteral("beta")});
    EXPECT_EQ(window().runList()->objectName(), "etFiles");
    EXPECT_EQ(child<QGroupBox>(&window(), "grbxFiles")->title(), "Files Section Download Status  [joe]");
    // A Files row has six columns: the group, four counters and the status. The first two counters
    // start as "unknown", the last two as "0", and the status starts as "Waiting".
    EXPECT_EQ(row(1), (QStringList{"beta", "unknown", "unknown", "0", "0", "Waiting"}));
    EXPECT_TRUE(window().runActive());
    // prepareRun hands the workers exactly one section, and a setup that carries the user name and
    // the group list in order.
    ASSERT_EQ(m_workers.sections, QList<Section>{Section::Files});
    EXPECT_EQ(m_workers.lastSetup.userName, "joe");
    EXPECT_EQ(m_workers.lastSetup.groups, (QStringList{"alpha", "beta"}));

    // The Attachments section runs on the Photos page.
    m_window.reset();
    prepared(Section::Attachments, {QStringLiteral("alpha")});
    EXPECT_EQ(window().runList()->objectName(), "etPhotos");
    EXPECT_EQ(child<QGroupBox>(&window(), "grbxPhotos")->title(), "Attachments Download Status  [joe]");

    // Messages: From and Position from the order dialog's ranges, one per group...
    m_window.reset();
    prepared(Section::Messages, {QStringLiteral("alpha"), QStringLiteral("beta")}, {300, 0}, {12, 0});
    EXPECT_EQ(window().runList()->objectName(), "etText");
    // For row 0, first[0]=12 fills the second column and last[0]=300 fills the third.
    EXPECT_EQ(row(0), (QStringList{"alpha", "12", "300", "0", "0", "Waiting", "0"}));
    // ... and 0 when the lists do not have one entry per group.
    m_window.reset();
    prepared(Section::Messages, {QStringLiteral("alpha"), QStringLiteral("beta")});
    EXPECT_EQ(row(1), (QStringList{"beta", "0", "0", "0", "0", "Waiting", "0"}));
}

TEST_F(ProgressWindowTest, SixProgressEventsChangeTheSectionsPage)
{
    prepared(Section::Files, {QStringLiteral("alpha"), QStringLiteral("beta")});
    auto *groupLabel = child<QLabel>(&window(), "lbDownloadFilesStatus");
    auto *groupBar = child<QProgressBar>(&window(), "pbFilesGroupCounts");
    auto *itemLabel = child<QLabel>(&window(), "lbFilesStatus");
    auto *itemBar = child<QProgressBar>(&window(), "pbFilesMessageCounts");

    // groupRange sets the bar's range, and groupText sets both the label and the bar's value. Here
    // the value is 1 of a maximum of 2.
    window().groupRange(0, 2);
    window().groupText(QStringLiteral("Downloading From Group - beta (2 of 2)"), 1);
    EXPECT_EQ(groupLabel->text(), "Downloading From Group - beta (2 of 2)");
    EXPECT_EQ(groupBar->maximum(), 2);
    EXPECT_EQ(groupBar->value(), 1);
    window().itemRange(0, 40);
    window().itemText(QStringLiteral("Downloading File 7 of 40 From - /"), 6);
    EXPECT_EQ(itemLabel->text(), "Downloading File 7 of 40 From - /");
    EXPECT_EQ(itemBar->maximum(), 40);
    EXPECT_EQ(itemBar->value(), 6);
    // A range of 0 to 0 puts a QProgressBar into its busy display, which shows no value.
    window().itemReset();
    EXPECT_EQ(itemBar->minimum(), 0);
    EXPECT_EQ(itemBar->maximum(), 0);

    // The icon's cacheKey stands in for which image a row shows. Different keys mean the image
    // changed.
    const qint64 waitingImage = window().runList()->topLevelItem(0)->icon(0).cacheKey();
    window().groupRow(0, DownloadStatus::Starting, {});
    const qint64 workingImage = window().runList()->topLevelItem(0)->icon(0).cacheKey();
    EXPECT_NE(workingImage, waitingImage);
    // Completed fills the three counters it is given. The fourth column has no counter here, so it
    // stays "0".
    window().groupRow(0, DownloadStatus::Completed,
                      {{RowCounterKind::DirsFound, 3}, {RowCounterKind::FilesFound, 40},
                       {RowCounterKind::FilesDownloaded, 38}});
    EXPECT_EQ(row(0), (QStringList{"alpha", "3", "40", "38", "0", "Completed"}));
    const qint64 doneImage = window().runList()->topLevelItem(0)->icon(0).cacheKey();
    EXPECT_NE(doneImage, workingImage);
    // Timeout keeps the row's image; an unknown count (-1) keeps its column.
    window().groupRow(0, DownloadStatus::Timeout, {{RowCounterKind::DirsFound, -1}});
    EXPECT_EQ(window().runList()->topLevelItem(0)->icon(0).cacheKey(), doneImage);
    EXPECT_EQ(row(0), (QStringList{"alpha", "3", "40", "38", "0", "Timeout"}));
    // An Error row gets an image of its own, different from the Completed one.
    window().groupRow(1, DownloadStatus::Error, {});
    EXPECT_EQ(row(1).last(), "Error");
    EXPECT_NE(window().runList()->topLevelItem(1)->icon(0).cacheKey(), doneImage);
    // A row that does not exist is left alone.
    window().groupRow(7, DownloadStatus::Error, {});

    // Ending the run turns Cancel into Ok, disables Stop All and To Tray, and marks the run
    // inactive.
    window().runEnded();
    EXPECT_EQ(button("btCancel")->text(), "Ok");
    EXPECT_FALSE(button("btCancellAll")->isEnabled());
    EXPECT_FALSE(button("btToTray")->isEnabled());
    EXPECT_FALSE(window().runActive());
}

// A file the group lost stays in sight: in the item text, and as a line below the
// group's row of the list, which a double click treats as the group.
TEST_F(ProgressWindowTest, FailuresAreLinesBelowTheirGroupsRow)
{
    // Only beta gets a folder, so the double click below opens that folder and not the group's web
    // page, which is what a group without a folder gets in the last test.
    QDir().mkpath(m_options.saveDir + QStringLiteral("Files/beta"));
    prepared(Section::Files, {QStringLiteral("alpha"), QStringLiteral("beta")});
    auto *itemLabel = child<QLabel>(&window(), "lbFilesStatus");
    const QString lost = QStringLiteral("Schematics/Philco 90 schematic.pdf could not be stored: HTTP 404");
    // Each failure adds a child line below the group's row and expands that row. Two failures give
    // two children, in the order they came.
    window().itemFailed(1, lost);
    window().itemFailed(1, QStringLiteral("Manuals/S-38.pdf could not be stored: incomplete answer"));
    // Group 9 gets no line, yet the item label still shows its text. The label is set whatever the
    // row.
    window().itemFailed(9, QStringLiteral("no such row")); // left alone
    EXPECT_EQ(itemLabel->text(), QStringLiteral("no such row"));
    QTreeWidgetItem *beta = window().runList()->topLevelItem(1);
    ASSERT_EQ(beta->childCount(), 2);
    EXPECT_EQ(beta->child(0)->text(0), lost);
    EXPECT_TRUE(beta->isExpanded());
    EXPECT_EQ(window().runList()->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(window().runList()->topLevelItemCount(), 2);

    // A double click on a failure line acts as a double click on its group, so beta's folder
    // opens.
    emit window().runList()->itemDoubleClicked(beta->child(0), 0);
    EXPECT_EQ(m_shell.openedTexts(), QStringList{QUrl::fromLocalFile(m_options.saveDir + "Files/beta/").toString()});
    window().runEnded();
}

TEST_F(ProgressWindowTest, MessageRowsFillFromTheWalkersCounters)
{
    prepared(Section::Messages, {QStringLiteral("alpha")});
    // First goes to column 1, Current to column 2, Saved to column 3 and AlreadyArchived to column
    // 4. Last (90) has no column of its own here.
    window().groupRow(0, DownloadStatus::Downloading,
                      {{RowCounterKind::First, 1}, {RowCounterKind::Last, 90}, {RowCounterKind::Current, 17},
                       {RowCounterKind::Saved, 16}, {RowCounterKind::AlreadyArchived, 40}});
    const QStringList texts = row(0);
    EXPECT_EQ(texts.mid(0, 6), (QStringList{"alpha", "1", "17", "16", "40", "Downloading"}));
    // Once the row is updated, its last column holds a time stamp instead of the initial "0".
    EXPECT_NE(texts.at(6), "0") << "DateTime";
}

TEST_F(ProgressWindowTest, GroupInfoRowsShowEachKindSavedOfFound)
{
    prepared(Section::Info, {QStringLiteral("alpha")});
    EXPECT_EQ(window().runList()->objectName(), "etInfo");
    EXPECT_EQ(row(0), (QStringList{"alpha", "0", "0", "0", "0", "0", "Waiting"}));
    // Each kind shows as "saved / found". Polls with 1 saved of 2 found show as "1 / 2", and
    // tables with none show as "0 / 0". The fifth counter column has no input and stays "0".
    window().groupRow(0, DownloadStatus::Error,
                      {{RowCounterKind::LinksFound, 5}, {RowCounterKind::LinksSaved, 5}, {RowCounterKind::PollsFound, 2},
                       {RowCounterKind::PollsSaved, 1}, {RowCounterKind::EventsFound, 3}, {RowCounterKind::EventsSaved, 3},
                       {RowCounterKind::TablesFound, 0}, {RowCounterKind::TablesSaved, 0}});
    EXPECT_EQ(row(0), (QStringList{"alpha", "5 / 5", "1 / 2", "3 / 3", "0 / 0", "0", "Error"}));
}

TEST_F(ProgressWindowTest, StopAsksThenSkipsTheCurrentGroupBehindTheBusyWindow)
{
    prepared(Section::Files, {QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g3")});
    QString question;
    bool busyShown = false;
    runModally([&] {
        if (!groupStarted(0))
            return;
        // The handler must be registered before the click, because the question box opens modally
        // and the click does not return until the box is answered.
        onNextModal([&](QWidget *box) {
            question = child<QLabel>(box, "lblMessage")->text();
            // btOkLeft confirms the stop. The handler also captures the question so it can be
            // checked after the loop.
            child<QPushButton>(box, "btOkLeft")->click();
        });
        button("btCancel")->click();
        // This is sampled right after the click returns, while the worker may not yet have taken
        // the request.
        busyShown = m_busy.isVisible() && m_busy.windowTitle() == "Stopping"
                    && m_busy.status() == "Trying to stop the current download...";
        // The busy window closes once the worker has taken the request.
        EXPECT_TRUE(waitUntil([&] { return !m_busy.isVisible(); }));
        EXPECT_EQ(row(0).last(), "Skipped");
        // Letting three groups through lets the rest of the run finish. g3's counts, 1, 4 and 4,
        // come from the fake workers.
        m_workers.released.store(3);
        EXPECT_TRUE(runEnded());
        EXPECT_EQ(row(1).last(), "Completed");
        EXPECT_EQ(row(2), (QStringList{"g3", "1", "4", "4", "0", "Completed"}));
        EXPECT_EQ(child<QLabel>(m_window.get(), "lbDownloadFilesStatus")->text(), "Finished with all groups");
        // After the run the button reads Ok, and clicking it accepts the dialog, which the result
        // check below relies on.
        button("btCancel")->click(); // Ok
    });
    EXPECT_EQ(question, "Downloading is in progress.Do you want to stop it ?");
    EXPECT_TRUE(busyShown);
    EXPECT_EQ(m_window->result(), QDialog::Accepted);
}

TEST_F(ProgressWindowTest, StopAllKeepsTheBusyWindowUntilTheRunHasEnded)
{
    prepared(Section::Files, {QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g3")});
    // One release lets g1 complete, so the run moves on to group 1, which the wait below expects.
    m_workers.released.store(1);
    QString question;
    runModally([&] {
        if (!groupStarted(1))
            return;
        // Cancel changes nothing.
        onNextModal([&](QWidget *box) { child<QPushButton>(box, "btCancel")->click(); });
        button("btCancellAll")->click();
        EXPECT_FALSE(m_busy.isVisible());
        // Because the question was cancelled, no stop-all request reached the worker.
        EXPECT_FALSE(m_workers.last->stopAllRequested());

        onNextModal([&](QWidget *box) {
            question = child<QLabel>(box, "lblMessage")->text();
            child<QPushButton>(box, "btOkLeft")->click();
        });
        button("btCancellAll")->click();
        EXPECT_EQ(m_busy.status(), "Trying to stop all the downloads...");
        // While it is shown, the busy window disables the progress window.
        EXPECT_FALSE(m_window->isEnabled()) << "the busy window holds the window";
        EXPECT_TRUE(runEnded());
        EXPECT_TRUE(waitUntil([&] { return !m_busy.isVisible(); }));
        EXPECT_TRUE(m_window->isEnabled());
        EXPECT_EQ(row(0).last(), "Completed");
        // The groups the stop-all cut off are marked Skipped, while the one that had already
        // finished stays Completed.
        EXPECT_EQ(row(1).last(), "Skipped");
        EXPECT_EQ(row(2).last(), "Skipped");
        EXPECT_EQ(button("btCancel")->text(), "Ok");
        // runEnded disabled Stop All, so it is enabled again here to check its behaviour after the
        // run.
        button("btCancellAll")->setEnabled(true);
        button("btCancellAll")->click(); // after the run Stop All closes the window too
    });
    EXPECT_EQ(question, "Downloading is in progress. Do you want to stop it ?");
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(ProgressWindowTest, ClosingIsRefusedWhileTheRunIsActive)
{
    prepared(Section::Files, {QStringLiteral("g1")});
    QStringList refusals;
    runModally([&] {
        // The two attempts are a close() call and an Escape key. Each must raise the same Error
        // box, which btOkCentre dismisses, and leave the window visible.
        for (int attempt = 0; attempt < 2; ++attempt) {
            onNextModal([&](QWidget *box) {
                refusals << box->windowTitle() + QStringLiteral(": ") + child<QLabel>(box, "lblMessage")->text();
                child<QPushButton>(box, "btOkCentre")->click();
            });
            if (attempt == 0)
                m_window->close();
            else
                QTest::keyClick(m_window.get(), Qt::Key_Escape);
            EXPECT_TRUE(m_window->isVisible());
        }
        // Once the run has ended, the same close() succeeds and ends the modal loop.
        m_workers.released.store(1);
        EXPECT_TRUE(runEnded());
        m_window->close();
    });
    EXPECT_EQ(refusals, QStringList(2, QStringLiteral("Error: Download is in Progress.You cannot quite now.")));
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(ProgressWindowTest, ToTrayWithoutASystemTrayMinimisesAndComesBackAtTheEnd)
{
    // The test depends on the platform having no tray, because only then does To Tray fall back to
    // minimising.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the test platform has no tray";
    for (const bool stayInTray : {false, true}) {
        m_window.reset();
        m_options.minTrayAfterCompletion = stayInTray;
        prepared(Section::Files, {QStringLiteral("g1")});
        // With nothing released, the run stays active until To Tray has been pressed and checked.
        m_workers.released.store(0);
        bool minimised = false;
        bool minimisedAfterEnd = false;
        runModally([&] {
            button("btToTray")->click();
            minimised = m_window->isMinimized();
            m_workers.released.store(1);
            EXPECT_TRUE(runEnded());
            minimisedAfterEnd = m_window->isMinimized();
            // The window is restored to normal in both cases before Ok closes it.
            m_window->showNormal();
            button("btCancel")->click();
        });
        EXPECT_TRUE(minimised) << stayInTray;
        // minTrayAfterCompletion decides the end state. With false, the window is restored when
        // the run ends; with true, it stays minimised.
        EXPECT_EQ(minimisedAfterEnd, stayInTray);
    }
}

TEST_F(ProgressWindowTest, DetailsSwitchesBetweenTheTwoHeights)
{
    prepared(Section::Files, {QStringLiteral("g1")});
    window().show();
    auto *details = button("btDetails");
    auto *lists = child<QStackedWidget>(&window(), "nbList");
    // 339 is the height with the lists shown, and 167 the height with them hidden. Each toggle
    // switches between the two and flips the button's arrows.
    EXPECT_EQ(window().height(), 339);
    details->click();
    EXPECT_EQ(details->text(), "Details >>");
    EXPECT_EQ(window().height(), 167);
    EXPECT_FALSE(lists->isVisible());
    // A double click on the status area does the same.
    QTest::mouseDClick(child<QLabel>(&window(), "lbFilesStatus"), Qt::LeftButton);
    EXPECT_EQ(details->text(), "Details <<");
    EXPECT_EQ(window().height(), 339);
    EXPECT_TRUE(lists->isVisible());
    window().runEnded();
}

TEST_F(ProgressWindowTest, PreviewWakesTheViewerUnlessItIsSwitchedOff)
{
    prepared(Section::Photos, {QStringLiteral("g1")});
    button("btPreview")->click();
    // Preview starts the viewer once and then sends three wakeups. The viewer is told to keep the
    // progress window's frame clear.
    EXPECT_EQ(m_viewer.calls, (QStringList{"start", "send wakeup", "send wakeup", "send wakeup"}));
    EXPECT_EQ(m_viewer.keptClear, window().frameGeometry()) << "the viewer opens beside the progress window";
    window().runEnded();

    m_window.reset();
    // With ignoreViewer set, a new window disables Preview from the start.
    m_options.ignoreViewer = true;
    prepared(Section::Photos, {QStringLiteral("g1")});
    EXPECT_FALSE(button("btPreview")->isEnabled());
    window().runEnded();
}

TEST_F(ProgressWindowTest, DoubleClickOpensTheGroupsFolderOrItsWebPage)
{
    QDir().mkpath(m_options.saveDir + QStringLiteral("Files/g1"));
    QDir().mkpath(m_options.saveDir + QStringLiteral("Attachments/g1"));
    prepared(Section::Files, {QStringLiteral("g1"), QStringLiteral("g2")});
    // Row 0 (g1) has a folder under Files, so its folder URL opens. Row 1 (g2) has none, so the
    // group's web page opens. Row 5 does not exist and opens nothing.
    window().openGroupFolder(window().runList(), 0);
    window().openGroupFolder(window().runList(), 1);
    window().openGroupFolder(window().runList(), 5); // no such row: nothing
    EXPECT_EQ(m_shell.openedTexts(), (QStringList{QUrl::fromLocalFile(m_options.saveDir + "Files/g1/").toString(),
                                                  "http://www.groups.yahoo.com/group/g2"}));
    window().runEnded();

    // The Attachments section's rows open its folders, and the old layout is followed.
    m_shell.opened.clear();
    m_window.reset();
    prepared(Section::Attachments, {QStringLiteral("g1")});
    // Under the current layout, an Attachments row opens saveDir/Attachments/g1/.
    window().openGroupFolder(window().runList(), 0);
    // With OldFormat set to true, the group folder comes first, so the same row opens
    // saveDir/g1/Attachments/ instead.
    writeTypedSetting(QStringLiteral("OldFormat"), true, SettingType::Boolean);
    QDir().mkpath(m_options.saveDir + QStringLiteral("g1/Attachments"));
    window().openGroupFolder(window().runList(), 0);
    EXPECT_EQ(m_shell.openedTexts(), (QStringList{QUrl::fromLocalFile(m_options.saveDir + "Attachments/g1/").toString(),
                                                  QUrl::fromLocalFile(m_options.saveDir + "g1/Attachments/").toString()}));
    window().runEnded();
}

} // namespace
} // namespace brindle::test
