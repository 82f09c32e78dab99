// The main window: the section and DLMode, the commands of the logged-in and
// logged-out states after a real login on the imitation service, the group tree's
// commands (find, check by start text, add, delete), the shell and tool commands,
// the Start Download flow up to the run, and closing.
#include "desktop_fakes.h"
#include "e2e/browser/browser_test_support.h"
#include "gui/ui/modal_helper.h"
#include "session/account_groups.h"
#include "session/group_cache.h"
#include "session/group_tree_model.h"
#include "session/login_controller.h"
#include "session/my_groups_reader.h"
#include "session/service_login.h"
#include "session/session_state.h"
#include "settings/options/download_options.h"
#include "settings/store/program_settings.h"
#include "settings/store/settings_store.h"
#include "common/app_folders.h"
#include "site/retrieval/page_retrieval.h"
#include "support/recording_shell.h"
#include "support/test_env.h"
#include "ui/common_dialog.h"
#include "ui/group_tree_actions.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "unit/session/fake_service_browser.h"
#include "unit/session/session_fakes.h"
#include "unit/settings_store/settings_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Closes a message box with Ok, whether the program's own or the platform's.
QString acceptMessage(QWidget *box)
{
    // The platform's QMessageBox is closed with its Ok button. For the program's own box, the text
    // is "title: message" (e.g. "Information: 2 groups are selected"), and the centred Ok is used
    // when visible, otherwise the left one.
    if (auto *platformBox = qobject_cast<QMessageBox *>(box)) {
        const QString text = platformBox->text();
        platformBox->button(QMessageBox::Ok)->click();
        return text;
    }
    const QString text = box->windowTitle() + QStringLiteral(": ") + child<QLabel>(box, "lblMessage")->text();
    auto *centre = child<QPushButton>(box, "btOkCentre");
    (centre->isVisible() ? centre : child<QPushButton>(box, "btOkLeft"))->click();
    return text;
}

// Answers the next input box with text (Ok), recording its title.
void answerInput(const QString &text, QString *title = nullptr, QString *startText = nullptr)
{
    // The handler captures by value so the text outlives this call. Title and startText, when
    // given, must stay valid until the box appears.
    onNextModal([=](QWidget *box) {
        if (title)
            *title = box->windowTitle();
        auto *line = child<QLineEdit>(box, "txtInput");
        if (startText)
            *startText = line->text();
        line->setText(text);
        child<QPushButton>(box, "btOkLeft")->click();
    });
}

// Builds a My Groups page with one link per group; for example "alpha" gives <a
// href="/group/alpha/?yguid=1">alpha</a>.
QString groupLinks(const QStringList &groups)
{
    QString html = QStringLiteral("<html><body>");
    for (const QString &g : groups)
        html += QStringLiteral("<a href=\"/group/%1/?yguid=1\">%1</a>").arg(g);
    return html + QStringLiteral("</body></html>");
}

class MainWindowTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        currentPacing() = Pacing::scaled(0);
        m_options.loginProcess = 0;
        // Each case gets its own archive folder from the shared counter, e.g. main-archive-1/, so
        // files from one test never show up in another.
        m_options.saveDir = temporaryHome() + QStringLiteral("main-archive-%1/").arg(++s_case);
        m_main = std::make_unique<MainWindow>(
            MainWindow::Parts{m_options, m_session, m_tree, m_shell, m_tools, m_workers, m_viewer});
        // The busy window is created before the reader, account groups and login controller are
        // built on the main window.
        m_main->createBusyWindow();
        m_reader = std::make_unique<MyGroupsReader>(m_retrieval, m_options, m_main.get());
        m_groups = std::make_unique<AccountGroups>(
            AccountGroups::Parts{m_session, m_tree, *m_reader, m_prompts, *m_main, nullptr});
        m_login = std::make_unique<LoginController>(
            LoginController::Parts{m_browser, m_options, m_session, m_service, *m_groups, m_prompts, *m_main, nullptr});
        // The session and browser are attached only after both controllers exist, because each one
        // takes references to the main window.
        m_main->attachSession(*m_login, *m_groups);
        m_main->attachBrowser(&m_browser);
    }
    void TearDown() override
    {
        // The login controller and account groups hold references to the main window, so they are
        // released before it.
        m_login.reset();
        m_groups.reset();
        m_main.reset();
        SettingsTest::TearDown();
    }

    QAction *command(const char *name) const { return child<QAction>(m_main.get(), name); }

    // Signs in as joe on the imitation service whose My Groups lists the groups.
    void logIn(const QStringList &groups)
    {
        // Only the My Groups address is answered with the group links; every other address returns
        // nullopt to the fake browser.
        m_browser.otherPages = [groups](const QString &address) -> std::optional<FakeServiceBrowser::Page> {
            if (address == MyGroupsReader::myGroupsAddress())
                return FakeServiceBrowser::plainPage(groupLinks(groups));
            return std::nullopt;
        };
        m_prompts.loginUser = QStringLiteral("joe");
        m_prompts.loginPassword = QStringLiteral("s3cret&pw");
        // The login runs through the menu command, so the controller reads the user and password
        // from the fake prompts.
        command("mnuItemLogin")->trigger();
    }

    QStringList items() const { return m_tree.itemTexts(); }

    // One counter shared by every test in the suite numbers the archive folders.
    static inline int s_case = 0;
    FakeServiceBrowser m_browser;
    PageRetrieval m_retrieval{m_browser};
    DownloadOptions m_options;
    MemoryCredentials m_credentials;
    SessionState m_session{m_credentials};
    ServiceLogin m_service{m_retrieval, m_options, m_session};
    GroupTreeModel m_tree;
    FakePrompts m_prompts;
    RecordingShell m_shell;
    FakeTools m_tools;
    FakeRunWorkers m_workers;
    FakeViewer m_viewer;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<MyGroupsReader> m_reader;
    std::unique_ptr<AccountGroups> m_groups;
    std::unique_ptr<LoginController> m_login;
};

TEST_F(MainWindowTest, StartUpOnAFreshHomeAndForAReturningUser)
{
    // A stored user and DLMode 2, which is the Messages section, stand in for a returning user's
    // settings.
    storeUserName(QStringLiteral("joe"));
    writeTypedSetting(QStringLiteral("DLMode"), 2, SettingType::Integer);
    QStringList seen;
    // The start message opens from inside the modal About box, so its handler is registered with
    // About as the parent before Thanks is clicked.
    onNextModal([&](QWidget *about) {
        seen << about->windowTitle();
        onNextModal([&](QWidget *box) { seen << acceptMessage(box); }, about);
        child<QPushButton>(about, "btThanks")->click();
    });
    m_main->start();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0), "About - Brindle 4.3");
    EXPECT_EQ(seen.at(1), CommonDialog::displayText(MainWindow::startMessage()));
    EXPECT_EQ(m_tools.calls, QStringList{"help"}) << "the help opens on the first run";
    EXPECT_EQ(m_main->windowTitle(), "Brindle 4.3");
    EXPECT_EQ(m_main->section(), Section::Messages);
    EXPECT_EQ(m_session.userName(), "joe");
    EXPECT_EQ(readSetting(QStringLiteral("StartValue")), "4.3");
    EXPECT_EQ(m_main->statusPanel(0), "Not logged in.");
    // The update check follows a second later.
    EXPECT_TRUE(waitUntil([&] { return m_tools.calls.size() == 2; }, 5000));
    EXPECT_EQ(m_tools.calls.value(1), "updates");

    // The next start: no help, and no update check before 30 days have passed.
    m_tools.calls.clear();
    seen.clear();
    onNextModal([&](QWidget *about) {
        seen << about->windowTitle();
        onNextModal([&](QWidget *box) { seen << acceptMessage(box); }, about);
        child<QPushButton>(about, "btThanks")->click();
    });
    // A second window on the same settings stands in for the next start of the program.
    MainWindow again({m_options, m_session, m_tree, m_shell, m_tools, m_workers, m_viewer});
    again.start();
    EXPECT_EQ(seen.size(), 2) << "About and the message come on every start";
    // The check would come a second after the start: give it half a second more.
    EXPECT_FALSE(waitUntil([&] { return !m_tools.calls.isEmpty(); }, 1500)) << m_tools.calls.join(',').toStdString();
}

// When the main window loses the focus it has the browser close a pop-up window of the
// session's pages that took it; a window of another program that happens to show a
// page of the service keeps running.
TEST_F(MainWindowTest, OnlyTheProgramsOwnPopUpWindowsAreClosed)
{
    m_main->show();
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    // The fake browser reports that a pop-up of the session holds the focus.
    m_browser.focusedPopUp = true;
    QWidget other;
    // The other window's title looks like a service page in a browser, and the test requires that
    // it stays open.
    other.setWindowTitle(QStringLiteral("Yahoo! Groups - Internet Explorer"));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other)) << "the main window has lost the focus to it";
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser.popUpCloses > 0; }, 5000)) << "the browser was not asked";
    EXPECT_FALSE(m_browser.focusedPopUp) << "the pop-up that had the focus is closed";
    EXPECT_TRUE(other.isVisible());
}

TEST_F(MainWindowTest, SectionFollowsDlModeAndTheButtonCycles)
{
    // With no DLMode stored, loadSection gives Files.
    EXPECT_EQ(MainWindow::loadSection(), Section::Files) << "no DLMode";
    writeTypedSetting(QStringLiteral("DLMode"), 3, SettingType::Integer);
    EXPECT_EQ(MainWindow::loadSection(), Section::Attachments);
    m_main->setSection(MainWindow::loadSection());
    auto *button = child<QToolButton>(m_main.get(), "tbSection");
    EXPECT_EQ(button->text(), "Attach..");
    EXPECT_TRUE(command("mnuItemSectionAttachments")->isChecked());
    EXPECT_EQ(m_options.section(), Section::Attachments);

    // Each click moves one step: Attach.. to Files (0), Photos (1), Messages (2), Info (4), All
    // (DLMode stays 4), then back to Attach.. (3).
    const QList<QPair<QString, int>> cycle{{"Files", 0}, {"Photos", 1}, {"Messages", 2}, {"Info", 4}, {"All", 4}, {"Attach..", 3}};
    for (const auto &[caption, dlMode] : cycle) {
        button->click();
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(readTypedSetting(QStringLiteral("DLMode"), SettingType::Integer).toInt(), dlMode);
    }
    command("mnuItemSectionMessages")->trigger();
    EXPECT_EQ(m_main->section(), Section::Messages);
    EXPECT_EQ(button->text(), "Messages");
}

// True when the middle of the tree's area shows anything but its background.
bool drawsInTheMiddle(QTreeView *tree)
{
    // Compares the pixels of the viewport's middle box with the base colour. The box starts at 1/8
    // of the width and spans 3/4 of it, and spans the middle third of the height. For an 800×300
    // viewport, that is x 100..699 and y 100..199.
    const QImage shown = tree->viewport()->grab().toImage();
    const QRgb background = tree->palette().color(QPalette::Base).rgb();
    const QRect middle(shown.width() / 8, shown.height() / 3, shown.width() * 3 / 4, shown.height() / 3);
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            if (shown.pixel(x, y) != background)
                return true;
    return false;
}

TEST_F(MainWindowTest, TheEmptyTreeSaysWhatToDoUntilGroupsAreListed)
{
    m_main->show();
    m_main->showLoggedOut();
    QTreeView *tree = m_main->groupTree();
    EXPECT_EQ(tree->model()->rowCount(), 0);
    // An empty tree is expected to draw a hint in its middle.
    EXPECT_TRUE(drawsInTheMiddle(tree)) << "the hint";
    logIn({QStringLiteral("alpha"), QStringLiteral("beta")});
    // Three items: the root "<joe>" and the two groups.
    ASSERT_EQ(items().size(), 3);
    EXPECT_FALSE(drawsInTheMiddle(tree)) << "the groups at the top, nothing in the middle";
}

TEST_F(MainWindowTest, LoginAndLogoutSwitchTheCommands)
{
    // Commands that only the logged-in state enables.
    const char *const loggedInOnly[] = {"mnuItemLogout",       "mnuItemStartDownload",     "tbDownload",
                                        "mnuItemSectionFiles", "mnuItemSectionMessages",   "mnuItemUtilsFindaGroup",
                                        "mnuItemUtilsFindNext", "mnuItemCheckGroupsStartingWith",
                                        "mnuItemUtilsUnMarkAsFavourite"};
    const char *const loggedOutOnly[] = {"mnuItemLogin", "mnuItemLoginProfiles"};
    const char *const always[] = {"tbOptions", "tbHelp", "pmnuExit", "mnuItemViewCachedGroups",
                                  "mnuItemExportConfigurationData", "mnuItemAdvancedLogin"};
    const auto expectState = [&](bool loggedIn) {
        for (const char *name : loggedInOnly)
            EXPECT_EQ(command(name)->isEnabled(), loggedIn) << name;
        for (const char *name : loggedOutOnly)
            EXPECT_EQ(command(name)->isEnabled(), !loggedIn) << name;
        for (const char *name : always)
            EXPECT_TRUE(command(name)->isEnabled()) << name;
        EXPECT_EQ(child<QToolButton>(m_main.get(), "tbSection")->isEnabled(), loggedIn);
    };
    m_main->showLoggedOut();
    expectState(false);
    EXPECT_EQ(m_main->statusPanel(0), "Not logged in.");
    EXPECT_TRUE(child<QToolBar>(m_main.get(), "tbGroups")->isHidden());
    EXPECT_FALSE(command("mnuItemAddNewGroups")->isEnabled());

    // Twelve groups make the status count two digits.
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("group%1").arg(i);
    logIn(twelve);
    ASSERT_EQ(m_session.loginState(), LoginState::LoggedIn) << m_prompts.shown.join('\n').toStdString();
    expectState(true);
    // The status counts the 12 groups, while the tree has 13 items because the first is the user's
    // root "<joe>".
    EXPECT_EQ(m_main->statusPanel(0), "Groups :12");
    EXPECT_EQ(m_main->statusPanel(1), "Ready...");
    EXPECT_EQ(items().first(), "<joe>");
    EXPECT_EQ(items().size(), 13);
    EXPECT_FALSE(child<QToolBar>(m_main.get(), "tbGroups")->isHidden());
    EXPECT_TRUE(command("mnuItemAddNewGroups")->isEnabled());

    // The fake prompt answers yes to the logout question.
    m_prompts.messageAnswer = true; // "Do you really want to logout ?"
    command("mnuItemLogout")->trigger();
    expectState(false);
    EXPECT_EQ(m_main->statusPanel(0), "Not logged in.");
    // The logged-out state does not take these back.
    EXPECT_FALSE(child<QToolBar>(m_main.get(), "tbGroups")->isHidden());
    EXPECT_TRUE(command("mnuItemAddNewGroups")->isEnabled());
}

TEST_F(MainWindowTest, FindAndFindNext)
{
    // The items are 0 root, 1 alpha, 2 beta, 3 Alphabet and 4 gamma.
    m_tree.reset(QStringLiteral("joe"), {{QStringLiteral("alpha")}, {QStringLiteral("beta")},
                                         {QStringLiteral("Alphabet")}, {QStringLiteral("gamma")}});
    // No keyword yet: Find Next asks for one.
    QString title;
    // The keyword is trimmed and compared without case, so "  ALPHA " finds alpha at item 1 and
    // then Alphabet at item 3.
    answerInput(QStringLiteral("  ALPHA "), &title);
    command("mnuItemUtilsFindNext")->trigger();
    EXPECT_EQ(title, "Find a Group name");
    EXPECT_EQ(m_main->treeActions().focusedItem(), 1);

    command("mnuItemUtilsFindNext")->trigger();
    EXPECT_EQ(m_main->treeActions().focusedItem(), 3);
    EXPECT_EQ(m_main->groupTree()->selectionModel()->selectedIndexes().size(), 1);
    command("mnuItemUtilsFindNext")->trigger(); // no further match: nothing changes, no wrap
    EXPECT_EQ(m_main->treeActions().focusedItem(), 3);

    // Find starts with the last keyword and searches from the first item, the root included.
    QString startText;
    answerInput(QStringLiteral("jo"), nullptr, &startText);
    command("mnuItemUtilsFindaGroup")->trigger();
    // Find's box starts with the kept keyword already trimmed, "ALPHA".
    EXPECT_EQ(startText, "ALPHA");
    // "jo" matches the root "<joe>", because Find starts at item 0.
    EXPECT_EQ(m_main->treeActions().focusedItem(), 0);

    answerInput(QStringLiteral("nothing"));
    command("mnuItemUtilsFindaGroup")->trigger();
    EXPECT_EQ(m_main->treeActions().focusedItem(), 0) << "no match leaves the focus";
}

TEST_F(MainWindowTest, CheckGroupsStartingWithCountsAndSays)
{
    // " abd" still starts with "ab" once its space is trimmed, while "xab" does not.
    m_tree.reset(QStringLiteral("joe"), {{QStringLiteral("ABC"), false}, {QStringLiteral(" abd"), false},
                                         {QStringLiteral("xab"), false}});
    struct Case {
        const char *command;
        QString text;
        QString message;
        QList<bool> checked;
    };
    // "zz" matches nothing, so the checks stay as the first case left them. The third case
    // unchecks ABC and " abd", matching "AB" without regard to case.
    const Case cases[] = {
        {"mnuItemCheckGroupsStartingWith", QStringLiteral(" ab "), "Information: 2 groups are selected", {true, true, false}},
        {"mnuItemCheckGroupsStartingWith", QStringLiteral("zz"), "Error: No Groups available", {true, true, false}},
        {"mnuItemUncheckGroupsStartingWith", QStringLiteral("AB"), "Information: 2 groups are unselected.",
         {false, false, false}},
    };
    for (const Case &c : cases) {
        QString title;
        answerInput(c.text, &title);
        QString message;
        // The result box's handler is registered from a zero-delay timer. That timer can only fire
        // once an event loop runs inside the command, after the input box has taken its own
        // handler.
        QTimer::singleShot(0, [&] { onNextModal([&](QWidget *box) { message = acceptMessage(box); }); });
        command(c.command)->trigger();
        EXPECT_EQ(title, "Partial Group Name");
        EXPECT_EQ(message, c.message) << c.text.toStdString();
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(m_tree.group(row).checked, c.checked.at(row)) << row;
    }
}

TEST_F(MainWindowTest, AddAndDeleteGroups)
{
    logIn({QStringLiteral("alpha")});
    onNextModal([](QWidget *box) {
        EXPECT_EQ(box->windowTitle(), "Add Group");
        // Blank lines and surrounding spaces are dropped, so "  g1  \n\ng2" adds g1 and g2,
        // unchecked.
        child<QPlainTextEdit>(box, "memInput")->setPlainText(QStringLiteral("  g1  \n\ng2"));
        child<QPushButton>(box, "btOkLeft")->click();
    });
    child<QAction>(m_main.get(), "tbPlus")->trigger();
    EXPECT_EQ(items(), (QStringList{"<joe>", "alpha", "g1", "g2"}));
    EXPECT_FALSE(m_tree.group(2).checked);
    const GroupCache cache(QStringLiteral("joe"));
    // Only g2, the last group added, gets a cache profile straight away; g1 has none.
    EXPECT_EQ(cache.profile(QStringLiteral("g2")), QStringLiteral(":U:N")) << "the last one added is cached at once";
    EXPECT_FALSE(cache.profile(QStringLiteral("g1")).has_value());

    QTreeView *view = m_main->groupTree();
    QAction *remove = child<QAction>(m_main.get(), "ToolButton2");
    // With ok true, the helper clicks Ok (the left one when Cancel is shown, otherwise the centred
    // one). With ok false, it clicks Cancel when shown.
    const auto deleteAnswering = [&](bool ok) {
        QString shown;
        onNextModal([&, ok](QWidget *box) {
            shown = box->windowTitle() + QStringLiteral(": ") + child<QLabel>(box, "lblMessage")->text();
            auto *cancel = child<QPushButton>(box, "btCancel");
            (ok || !cancel->isVisible() ? (cancel->isVisible() ? child<QPushButton>(box, "btOkLeft")
                                                               : child<QPushButton>(box, "btOkCentre"))
                                        : cancel)
                ->click();
        });
        remove->trigger();
        return shown;
    };
    // With no current item, delete reports an error. The root (item 0) cannot be deleted. Item 3
    // is g2.
    view->setCurrentIndex(QModelIndex());
    EXPECT_EQ(deleteAnswering(true), "Error: Please select an item before trying to delete it.");
    view->setCurrentIndex(m_main->treeActions().viewIndex(0));
    EXPECT_EQ(deleteAnswering(true), "Error: You cannot delete this Item");
    view->setCurrentIndex(m_main->treeActions().viewIndex(3));
    EXPECT_EQ(deleteAnswering(false), "confirmation: Do you want to delete the selected item ?.");
    EXPECT_EQ(items().size(), 4);
    // A confirmed delete also removes g2's profile from the cache.
    deleteAnswering(true);
    EXPECT_EQ(items(), (QStringList{"<joe>", "alpha", "g1"}));
    EXPECT_FALSE(cache.profile(QStringLiteral("g2")).has_value());
}

TEST_F(MainWindowTest, CurrentGroupFollowsSelectionAndCheckBoxesButNeverTheRoot)
{
    m_tree.reset(QStringLiteral("joe"), {{QStringLiteral("alpha")}, {QStringLiteral("beta")}, {QStringLiteral("gamma")}});
    GroupTreeActions &tree = m_main->treeActions();
    QTreeView *view = m_main->groupTree();
    // Tree items are one ahead of group indexes because item 0 is the root.
    EXPECT_EQ(m_main->currentGroupItem(), 1) << "the first group is selected after the tree is filled";
    view->selectionModel()->setCurrentIndex(tree.viewIndex(3), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(m_main->currentGroupItem(), 3);
    view->selectionModel()->setCurrentIndex(tree.viewIndex(0), QItemSelectionModel::ClearAndSelect);
    // Selecting the root leaves the current group at item 3.
    EXPECT_EQ(m_main->currentGroupItem(), 3);
    // The user's click on a check box (the view sets the data).
    view->model()->setData(tree.viewIndex(2), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(m_main->currentGroupItem(), 2);
    EXPECT_FALSE(m_tree.group(1).checked);
    // Programmatic changes leave it alone.
    command("mnuItemUtilsCheckallGroups")->setEnabled(true);
    command("mnuItemUtilsCheckallGroups")->trigger();
    EXPECT_EQ(m_main->currentGroupItem(), 2);
    EXPECT_TRUE(m_tree.group(1).checked);
}

TEST_F(MainWindowTest, FavouritesAndSelectedGroups)
{
    m_tree.reset(QStringLiteral("joe"), {{QStringLiteral("a"), false}, {QStringLiteral("b"), true},
                                         {QStringLiteral("c"), false}});
    GroupTreeActions &tree = m_main->treeActions();
    QTreeView *view = m_main->groupTree();
    // Item 1 is group a, index 0.
    view->selectionModel()->setCurrentIndex(tree.viewIndex(1), QItemSelectionModel::ClearAndSelect);
    tree.markFocusedFavourite(true);
    EXPECT_TRUE(m_tree.group(0).favourite);
    EXPECT_EQ(m_tree.data(m_tree.groupIndex(0), GroupTreeModel::IconRole).toInt(), GroupTreeModel::kFavouriteIcon);
    // checkFavourites(true) checks the favourite a and leaves the other checks as they were.
    tree.checkFavourites(true);
    EXPECT_EQ((QList<bool>{m_tree.group(0).checked, m_tree.group(1).checked, m_tree.group(2).checked}),
              (QList<bool>{true, true, false}));
    tree.invertChecks();
    EXPECT_EQ((QList<bool>{m_tree.group(0).checked, m_tree.group(1).checked, m_tree.group(2).checked}),
              (QList<bool>{false, false, true}));
    // The selection grows to items 0 (the root), 1 and 2. checkSelected checks a and b, and the
    // root has no check.
    view->selectionModel()->select(tree.viewIndex(0), QItemSelectionModel::Select);
    view->selectionModel()->select(tree.viewIndex(2), QItemSelectionModel::Select);
    tree.checkSelected(true);
    EXPECT_EQ((QList<bool>{m_tree.group(0).checked, m_tree.group(1).checked, m_tree.group(2).checked}),
              (QList<bool>{true, true, true}));
    tree.markFocusedFavourite(false);
    EXPECT_FALSE(m_tree.group(0).favourite);
    // With no favourites left, unchecking favourites touches nothing, so a stays checked.
    tree.checkFavourites(false); // no favourite left: nothing changes
    EXPECT_TRUE(m_tree.group(0).checked);
}

TEST_F(MainWindowTest, ShellOpensGoThroughTheShell)
{
    // Item 2 is "beta & co"; in the address the spaces become %20 and the & is kept.
    m_tree.reset(QStringLiteral("joe"), {{QStringLiteral("alpha")}, {QStringLiteral("beta & co")}});
    m_main->groupTree()->setCurrentIndex(m_main->treeActions().viewIndex(2));
    command("OpenGroupInaBrowser1")->trigger();
    m_main->groupTree()->setCurrentIndex(m_main->treeActions().viewIndex(0));
    command("OpenGroupInaBrowser1")->trigger(); // the root opens nothing
    command("mnuItemHelpVisitWebsite")->trigger();
    command("mnuItemHelpOtherMarrowProducts")->trigger();
    EXPECT_EQ(m_shell.openedTexts(), (QStringList{"http://groups.yahoo.com/group/beta%20&%20co/",
                                                  "http://www.marrowsoft.example/brindle.html",
                                                  "http://www.marrowsoft.example/products.html"}));

    // The text goes into the mail's body and nowhere else.
    m_shell.opened.clear();
    // The '&', "cc=" and '#' in the report would become extra query items or a fragment if they
    // were not encoded; the count of 2 items shows they stay in the body.
    const QString report = QStringLiteral("it broke & cc=x@y.example#frag\nsecond line");
    answerInput(report);
    command("mnuItemHelpReportBug")->trigger();
    ASSERT_EQ(m_shell.opened.size(), 1);
    const QUrl mail = m_shell.opened.first();
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), "bugs@marrowsoft.example");
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), report);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), "Brindle 4.3 - Problem Report");

    // The suggestion box's starting text, or nothing, sends no mail.
    QString startText;
    // Sending the starting text unchanged, or only spaces, opens no mail; only "Dark mode" does.
    answerInput(QStringLiteral("Please include..."), nullptr, &startText);
    command("mnuItemHelpSendSuggestion")->trigger();
    answerInput(QStringLiteral("   "));
    command("mnuItemHelpSendSuggestion")->trigger();
    EXPECT_EQ(startText, "Please include...");
    answerInput(QStringLiteral("Dark mode"));
    command("mnuItemHelpSendSuggestion")->trigger();
    ASSERT_EQ(m_shell.opened.size(), 2);
    EXPECT_EQ(m_shell.opened.last().path(), "support@marrowsoft.example");

    // Folders: opened when they exist, a warning otherwise.
    m_shell.opened.clear();
    QString warning;
    onNextModal([&](QWidget *box) { warning = acceptMessage(box); });
    command("mnuItemViewDebugFilesFolder")->trigger();
    // The "\n\r" belongs to the message's own text.
    EXPECT_EQ(warning, "Warning: There is no debug data.\n\rPlease enable the debug option and try again.");
    onNextModal([&](QWidget *box) { warning = acceptMessage(box); });
    command("mnuItemViewProfilesFolder")->trigger();
    EXPECT_EQ(warning, "Warning: Profile directory not created yet.");
    // Once the data folder exists, the command opens it instead of warning.
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    command("mnuItemViewProfilesFolder")->trigger();
    EXPECT_EQ(m_shell.opened, QList<QUrl>{QUrl::fromLocalFile(dataFolder())});
}

TEST_F(MainWindowTest, ToolCommandsGoThroughTheirSeam)
{
    // Each command is enabled by hand because no login took place. Options and help are each
    // reached from two commands, so each appears twice.
    for (const char *name : {"tbOptions", "mnuItemViewOptions", "mnuItemViewCachedGroups", "mnuItemExportConfigurationData",
                             "mnuItemImportConfigurationData", "mnuItemHelpCheckforUpdates", "mnuItemHelpContents",
                             "tbHelp"}) {
        command(name)->setEnabled(true);
        command(name)->trigger();
    }
    EXPECT_EQ(m_tools.calls, (QStringList{"options", "options", "group names", "export", "import", "updates", "help",
                                          "help"}));
    EXPECT_TRUE(QFile::exists(DownloadOptions::filePath())) << "the options are saved before the options dialog";
}

TEST_F(MainWindowTest, ImportArchiveRunsBehindTheBusyWindowAndSaysWhatItDid)
{
    const QString mbox = QStringLiteral(BRINDLE_SOURCE_DIR "/tests/unit/import/fixtures/brass.mbox");
    QString report;
    // The same mbox is imported twice: the first run imports its 3 messages, and the second finds
    // all 3 unchanged.
    for (int run = 0; run < 2; ++run) {
        onNextModal([&](QWidget *dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Import Archive");
            child<QLineEdit>(dialog, "txtSource")->setText(mbox);
            child<QLineEdit>(dialog, "txtGroup")->setText(QStringLiteral("BrassMail"));
            // The report box opens from inside the import dialog, so its handler is registered
            // with the dialog as the parent.
            onNextModal([&](QWidget *box) { report = acceptMessage(box); }, dialog);
            child<QPushButton>(dialog, "btImport")->click();
        });
        command("mnuItemImportArchive")->trigger();
        EXPECT_TRUE(report.startsWith(QStringLiteral("Information: Imported into BrassMail:"))) << report.toStdString();
        EXPECT_TRUE(report.contains(run == 0 ? QStringLiteral("messages: 3 imported, 0 unchanged")
                                             : QStringLiteral("messages: 0 imported, 3 unchanged")))
            << report.toStdString();
    }
    EXPECT_TRUE(QFile::exists(m_options.saveDir + QStringLiteral("Messages/BrassMail/0000010.eml")));
    EXPECT_TRUE(QFile::exists(m_options.saveDir + QStringLiteral("index.html"))) << "the index follows the import";
    EXPECT_TRUE(m_main->isEnabled()) << "the busy window gave the main window back";

    // A source that is none: the report says so as an error, and nothing is written.
    onNextModal([&](QWidget *dialog) {
        // A text file that is not an archive.
        child<QLineEdit>(dialog, "txtSource")->setText(QStringLiteral(BRINDLE_SOURCE_DIR "/tests/unit/import/fixtures/README.md"));
        onNextModal([&](QWidget *box) { report = acceptMessage(box); }, dialog);
        child<QPushButton>(dialog, "btImport")->click();
    });
    command("mnuItemImportArchive")->trigger();
    EXPECT_TRUE(report.startsWith(QStringLiteral("Error: Nothing was imported:"))) << report.toStdString();
}

TEST_F(MainWindowTest, StartDownloadCancelledKeepsTheChoicesAndRunsNothing)
{
    m_tree.reset(QStringLiteral("joe"), {{QStringLiteral("alpha")}});
    // ignoreDuplicated starts false so the dialog's change can be seen in the stored options.
    m_options.ignoreDuplicated = false;
    onNextModal([&](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Download Options");
        EXPECT_EQ(child<QLineEdit>(dialog, "txtDir")->text(), m_options.saveDir.trimmed());
        // The surrounding spaces are trimmed when stored, giving "/somewhere/else". Cancel still
        // stores the edited choices.
        child<QLineEdit>(dialog, "txtDir")->setText(QStringLiteral(" /somewhere/else "));
        child<QCheckBox>(dialog, "cbIgnorePreviousDownload")->setChecked(true);
        child<QPushButton>(dialog, "btCancel")->click();
    });
    m_main->startDownload();
    EXPECT_TRUE(m_workers.sections.isEmpty());
    DownloadOptions stored;
    stored.load();
    EXPECT_EQ(stored.saveDir, "/somewhere/else");
    EXPECT_TRUE(stored.ignoreDuplicated);
}

TEST_F(MainWindowTest, CancelInTheOrderDialogRunsNothingButKeepsTheSection)
{
    m_tree.reset(QStringLiteral("joe"), {{QStringLiteral("alpha")}});
    m_main->setSection(Section::Files);
    bool orderShown = false;
    onNextModal([&](QWidget *dialog) {
        // Index 2 is Messages. With it chosen, the order dialog opens even for one group.
        child<QComboBox>(dialog, "cmbDownload")->setCurrentIndex(2); // messages: one group is enough
        onNextModal([&](QWidget *order) {
            orderShown = order->windowTitle() == "ReOrder Groups";
            child<QPushButton>(order, "btClose")->click();
        }, dialog);
        child<QPushButton>(dialog, "btStart")->click();
    });
    m_main->startDownload();
    EXPECT_TRUE(orderShown);
    EXPECT_TRUE(m_workers.sections.isEmpty());
    // The Messages choice made in the start dialog stays after the order dialog is closed, both in
    // the window and in DLMode.
    EXPECT_EQ(m_main->section(), Section::Messages);
    EXPECT_EQ(readDlMode(), Section::Messages);
}

TEST_F(MainWindowTest, StartDownloadRunsTheSectionAndBringsTheTreeBack)
{
    logIn({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    // Beta (group index 1) is unchecked, so the run covers alpha and gamma.
    m_tree.setChecked(1, false); // beta
    m_main->setSection(Section::Files);
    // Every group whose index is below 100 ends at once, so no group waits to be released.
    m_workers.released.store(100);
    bool hiddenDuringRun = false;
    QStringList rows;
    onNextModal([&](QWidget *dialog) {
        child<QCheckBox>(dialog, "cbReOrder")->setChecked(false);
        child<QRadioButton>(dialog, "cbDLAllCheckedGroups")->setChecked(true);
        onNextModal([&](QWidget *modal) {
            auto *progress = qobject_cast<ProgressWindow *>(modal);
            if (!progress) {
                ADD_FAILURE() << "no progress window";
                return;
            }
            // During the run, the main window is hidden and the tree emptied.
            hiddenDuringRun = !m_main->isVisible() && m_tree.isEmpty();
            // The viewer was told where the progress window stands.
            EXPECT_TRUE(progress->frameGeometry().contains(m_viewer.keptClear));
            EXPECT_EQ(m_viewer.keptClear.size(), progress->size());
            EXPECT_TRUE(waitUntil([&] { return !progress->runActive(); }));
            // For each run row, column 0 is the group and column 5 its status.
            for (int row = 0; row < progress->runList()->topLevelItemCount(); ++row)
                rows << progress->runList()->topLevelItem(row)->text(0) + QLatin1Char(':')
                            + progress->runList()->topLevelItem(row)->text(5);
            child<QPushButton>(progress, "btCancel")->click();
        }, dialog);
        child<QPushButton>(dialog, "btStart")->click();
    });
    m_main->show();
    m_main->startDownload();
    EXPECT_TRUE(hiddenDuringRun);
    EXPECT_EQ(rows, (QStringList{"alpha:Completed", "gamma:Completed"}));
    EXPECT_EQ(m_workers.sections, QList<Section>{Section::Files});
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_EQ(items(), (QStringList{"<joe>", "alpha", "beta", "gamma"}));
    // After the run, the tree is filled again and beta's unchecked mark comes back from the cache.
    EXPECT_FALSE(m_tree.group(1).checked) << "the marks come back from the cache";
    EXPECT_EQ(m_viewer.calls, QStringList{"start minimised"});
    // The run ends by opening the archive folder.
    EXPECT_EQ(m_shell.opened.last(), QUrl::fromLocalFile(m_options.saveDir));
}

// "All Sections" in the start dialog runs every section, one after the other, in one
// progress window; the section button and the Section menu show the choice, which the
// next start of the program finds again.
TEST_F(MainWindowTest, AllSectionsRunOneAfterTheOther)
{
    logIn({QStringLiteral("alpha"), QStringLiteral("gamma")});
    m_main->setSection(Section::Files);
    m_workers.released.store(100);
    bool oneWindow = true;
    onNextModal([&](QWidget *dialog) {
        auto *type = child<QComboBox>(dialog, "cmbDownload");
        // The last entry is "All Sections".
        type->setCurrentIndex(type->count() - 1);
        EXPECT_TRUE(type->currentText().startsWith("All Sections"));
        EXPECT_TRUE(child<QComboBox>(dialog, "cmbMsgFormat")->isVisibleTo(dialog)) << "the messages are among them";
        child<QCheckBox>(dialog, "cbReOrder")->setChecked(false);
        child<QRadioButton>(dialog, "cbDLAllCheckedGroups")->setChecked(true);
        onNextModal([&](QWidget *modal) {
            auto *progress = qobject_cast<ProgressWindow *>(modal);
            if (!progress) {
                QStringList texts;
                for (QLabel *label : modal->findChildren<QLabel *>())
                    texts << label->text();
                ADD_FAILURE() << texts.join('|').toStdString();
                modal->close();
                return;
            }
            // All five sections have to finish within 20 s.
            EXPECT_TRUE(waitUntil([&] { return m_workers.sections.size() == 5 && !progress->runActive(); }, 20000));
            // After five runs, the same progress window must still be the active modal.
            oneWindow = QApplication::activeModalWidget() == progress;
            child<QPushButton>(progress, "btCancel")->click();
        }, dialog);
        child<QPushButton>(dialog, "btStart")->click();
    });
    m_main->show();
    m_main->startDownload();
    EXPECT_TRUE(oneWindow);
    EXPECT_EQ(m_workers.sections, everySection());
    EXPECT_TRUE(m_main->allSections());
    EXPECT_EQ(child<QToolButton>(m_main.get(), "tbSection")->text(), "All");
    EXPECT_TRUE(command("mnuItemSectionAll")->isChecked());
    EXPECT_TRUE(readAllSectionsMode());

    // The section button goes on from every section to the first one.
    m_main->nextSection();
    EXPECT_FALSE(m_main->allSections());
    EXPECT_EQ(m_main->section(), Section::Attachments);
    EXPECT_FALSE(readAllSectionsMode());
    // From Info, the next step is All.
    m_main->setSection(Section::Info);
    m_main->nextSection();
    EXPECT_TRUE(m_main->allSections());
}

TEST_F(MainWindowTest, ClosingAsksAndPutsTheProgramAway)
{
    logIn({QStringLiteral("alpha")});
    // Alpha (group index 0) is unchecked.
    m_tree.setChecked(0, false);
    m_main->setSection(Section::Photos);
    // One recorded login failure makes closing show the login problem message.
    m_session.countLoginFailure();
    m_options.logoutAfterCompletion = true;
    bool closed = false;
    QObject::connect(m_main.get(), &MainWindow::closed, [&] { closed = true; });

    // Cancel on the close question keeps the window open, and closed is never emitted.
    onNextModal([](QWidget *box) { child<QPushButton>(box, "btCancel")->click(); });
    m_main->show();
    m_main->close();
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_FALSE(closed);

    QString warning;
    QString goodbye;
    onNextModal([&](QWidget *box) {
        warning = box->windowTitle() + QStringLiteral(": ") + child<QLabel>(box, "lblMessage")->text();
        onNextModal([&](QWidget *message) { goodbye = acceptMessage(message); }, box);
        child<QPushButton>(box, "btOkLeft")->click();
    });
    const int clearsBefore = m_browser.cacheClears;
    m_main->close();
    EXPECT_EQ(warning, "Warning: Do you really want to close the application ?");
    EXPECT_TRUE(closed);
    EXPECT_EQ(goodbye, CommonDialog::displayText(MainWindow::loginProblemMessage()));
    EXPECT_EQ(m_browser.cacheClears, clearsBefore + 1);
    // Closing writes alpha's profile to the group cache.
    EXPECT_EQ(GroupCache(QStringLiteral("joe")).profile(QStringLiteral("alpha")), QStringLiteral(":N:U"));
    // The section chosen last, Photos, is stored as DLMode.
    EXPECT_EQ(readDlMode(), Section::Photos);
}

} // namespace
} // namespace brindle::test
