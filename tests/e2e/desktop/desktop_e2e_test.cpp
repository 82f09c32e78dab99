// The desktop program from start to close, as a user drives it, against the simulated
// service: the start-up's About window and support message, the login, two groups
// ticked, a download through the start dialog, the order dialog and the progress
// window, the rows watched until they end Completed, and the close.
//
// With BRINDLE_SCREENSHOT_DIR set, the test also saves pictures of the main window,
// the start dialog, the progress window during the run and the console window there
// (scripts/screenshots does this for docs/screenshots).
#include "e2e/desktop/desktop_driver.h"

#include <QFile>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

TEST_F(DesktopE2eTest, LoginTickTwoGroupsDownloadWatchTheRowsAndClose)
{
    prepareReturningUser();
    DesktopProgram program(m_shell);
    bool finished = false;
    QObject::connect(&program, &DesktopProgram::finished, [&] { finished = true; });

    // Both windows of the start-up are modal on every start; the user closes them.
    const StartSeen start = startProgram(program);
    MainWindow *main = program.mainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(start.aboutTitle, "About - Brindle 4.3");
    EXPECT_TRUE(start.message.contains(QStringLiteral("support@marrowsoft.example")));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), "Brindle 4.3");
    expectOneProgramNamePerTitle("main window");
    // The start-up windows stood over the main window's place, in the middle of the screen.
    expectCentredOver(start.aboutFrame, main->frameGeometry(), "About window");
    expectCentredOver(start.messageFrame, main->frameGeometry(), "support message");
    EXPECT_EQ(start.messageTitle, "Brindle");
    EXPECT_EQ(main->statusPanel(0), "Not logged in.");
    EXPECT_TRUE(m_shell.opened.isEmpty()) << "no help and no update check for a returning user";

    // Login: the credential box, then the group list from My Groups.
    logIn(program);
    GroupTreeModel &tree = program.groupTree();
    EXPECT_EQ(tree.itemTexts(), (QStringList{"<simuser>", "SimGroup1", "SimGroup2", "SimGroup3"}));
    EXPECT_EQ(main->statusPanel(0), "Groups :3");

    // Tick two groups: all off, then SimGroup1 and SimGroup3 as the user clicks them.
    tickGroups(main, {0, 2});
    QTreeView *view = main->groupTree();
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
        expectOneProgramNamePerTitle("options dialog");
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
    expectOneProgramNamePerTitle("archive window");
    EXPECT_TRUE(QFile::exists(m_archive + QStringLiteral("index.html")));
    EXPECT_TRUE(waitUntil([&] { return archive->view()->url().fileName() == QLatin1String("index.html"); }, 30000));
    // One search: the window's; the index page's own is hidden in it.
    EXPECT_TRUE(waitUntil([&] { return pageValue(archive->view(), "document.getElementById('archive-search').offsetParent === null") == "true"; }, 30000));
    archive->search(QStringLiteral("meeting"));
    ASSERT_GT(archive->results()->topLevelItemCount(), 0) << archive->statusText().toStdString();
    EXPECT_TRUE(archive->statusText().contains(QStringLiteral("found")));
    const QString firstHit = archive->results()->topLevelItem(0)->text(0);
    EXPECT_TRUE(firstHit == QLatin1String("SimGroup1") || firstHit == QLatin1String("SimGroup3"));
    // A click on a message found shows it.
    QTreeWidget *results = archive->results();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(archive));
    QTest::qWait(100); // the list's rows laid out
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->topLevelItem(0)).center());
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
    // Escape closes the window, wherever the keyboard is.
    EXPECT_TRUE(QTest::qWaitForWindowActive(archive));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : archive, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !archive->isVisible(); }, 5000));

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
    expectOneProgramNamePerTitle("console window");
    screenshot(console, QStringLiteral("console-window.png"));
    console->hide();

    // Close: the question, then the program ends.
    EXPECT_EQ(closeProgram(main), "Do you really want to close the application ?");
    EXPECT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(readDlMode(), Section::Photos);
}

} // namespace
} // namespace brindle::test
