/*
 * Builds the main window's menu bar (Yahoo, Section, View, Utils, Help) and two pop-up menus: the
 * section button's and the group tree's. Each command is a QAction made by the window's action()
 * helper from a text, an object name and either a member function or a lambda. The lambdas reach
 * the login controller, the tree actions, the tool commands or the shell through the window's
 * members when they run, not when they are built. While building, commands are sorted into
 * m_loggedInCommands and m_loggedOutCommands. The section items are stored by section number so
 * both section menus can be reached from a Section value.
 */
#include "ui/main_window.h"

#include "session/login_controller.h"
#include "ui/group_tree_actions.h"
#include "ui/maker_links.h"
#include "ui/profiles_dialog.h"
#include "ui/tool_commands.h"
#include "platform/shell/shell.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

// The main window's menu bar and pop-up menus, in the order the user knows them.

namespace brindle {

// The menu bar owns the new menu; the object name lets tests and lookups find it by name.
QMenu *MainWindow::addMenu(const QString &title, const char *name)
{
    QMenu *menu = menuBar()->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// The menus appear on the bar from left to right in the order they are added here.
void MainWindow::buildMenus()
{
    buildYahooMenu();
    buildSectionMenus();
    buildViewMenu();
    buildUtilsMenu();
    buildHelpMenu();
}

// Login and Login Profiles go to the logged-out list, and Logout and Start Download go to the
// logged-in list. Advanced Login, Add new Groups and Exit are in neither list.
void MainWindow::buildYahooMenu()
{
    QMenu *yahoo = addMenu(QStringLiteral("&Yahoo"), "mnuYahoo");
    yahoo->addAction(action(QStringLiteral("Advanced Login"), "mnuItemAdvancedLogin", [this] {
        // m_login starts null, so until a login controller is set this item and the two below do
        // nothing.
        if (m_login)
            m_login->advancedLogin();
    }));
    QAction *login = action(QStringLiteral("Login"), "mnuItemLogin", [this] {
        if (m_login)
            m_login->loginCommand();
    });
    QAction *logout = action(QStringLiteral("Logout"), "mnuItemLogout", [this] {
        if (m_login)
            m_login->logoutCommand();
    });
    logout->setToolTip(QStringLiteral("Logout of Yahoo! Groups"));
    yahoo->addAction(login);
    yahoo->addAction(logout);
    yahoo->addSeparator();
    QAction *start = action(QStringLiteral("Start Download"), "mnuItemStartDownload", &MainWindow::startDownload);
    start->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    yahoo->addAction(start);
    yahoo->addSeparator();
    // The profiles dialog is modal and exists only for the exec() call.
    QAction *profiles = action(QStringLiteral("Login Profiles"), "mnuItemLoginProfiles", [this] {
        ProfilesDialog dialog(this);
        dialog.exec();
    });
    yahoo->addAction(profiles);
    // Kept in m_addNewGroups, outside both login lists.
    m_addNewGroups = action(QStringLiteral("Add new Groups"), "mnuItemAddNewGroups", &MainWindow::addGroups);
    yahoo->addAction(m_addNewGroups);
    yahoo->addSeparator();
    // Exit goes through close(), so the overridden closeEvent runs and can ask before the program
    // ends, instead of quitting at once.
    QAction *exit = action(QStringLiteral("Exit"), "pmnuExit", [this] { close(); });
    exit->setShortcut(QKeySequence::Quit);
    yahoo->addAction(exit);

    m_loggedOutCommands.append({login, profiles});
    m_loggedInCommands.append({logout, start});
}

// One table feeds both the Section menu and the section button's pop-up. Each row gives the
// section, the menu text, the menu item's object name and the shorter pop-up text.
void MainWindow::buildSectionMenus()
{
    struct SectionItem {
        Section section;
        const char *menuText;
        const char *menuName;
        const char *popupText;
    };
    // The row order is the order in which items appear, not the section numbering; items are filed
    // by int(section) below.
    static const SectionItem items[] = {
        {Section::Attachments, "Embbeded Attachment Files", "mnuItemSectionAttachments", "Embbeded Attachments"},
        {Section::Photos, "Photo Section Files", "mnuItemSectionPhotos", "Photosection"},
        {Section::Files, "Files Section Files", "mnuItemSectionFiles", "Files Section"},
        {Section::Messages, "Text Messages", "mnuItemSectionMessages", "Messages"},
        {Section::Info, "Group Info", "mnuItemSectionInfo", "Group Info"},
    };
    QMenu *menu = addMenu(QStringLiteral("&Section"), "mnuSection");
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("pmnuSection"));
    // Each menu has its own exclusive action group: checking one item unchecks the others in the
    // same menu, but the two menus are not linked to each other.
    auto *menuGroup = new QActionGroup(this);
    auto *popupGroup = new QActionGroup(this);
    // Both lists are sized to the table, so int(section) must be below five for every row to land
    // in a slot.
    m_sectionMenuItems.resize(int(std::size(items)));
    m_sectionPopupItems.resize(int(std::size(items)));
    for (const SectionItem &item : items) {
        const Section section = item.section;
        QAction *menuItem = action(QLatin1String(item.menuText), item.menuName, [this, section] { setSection(section); });
        menuItem->setCheckable(true);
        menu->addAction(menuGroup->addAction(menuItem));
        m_sectionMenuItems[int(section)] = menuItem;
        // Pop-up items get an empty object name; only the menu bar's items are named.
        QAction *popupItem = action(QLatin1String(item.popupText), "", [this, section] { setSection(section); });
        popupItem->setCheckable(true);
        popup->addAction(popupGroup->addAction(popupItem));
        m_sectionPopupItems[int(section)] = popupItem;
    }
    // All Sections joins the same exclusive groups after a separator, so choosing it unchecks the
    // single section in that menu, and choosing a section unchecks it.
    m_allSectionsMenuItem = action(QStringLiteral("All Sections"), "mnuItemSectionAll", [this] { setAllSections(); });
    m_allSectionsPopupItem = action(QStringLiteral("All Sections"), "", [this] { setAllSections(); });
    for (QAction *item : {m_allSectionsMenuItem, m_allSectionsPopupItem})
        item->setCheckable(true);
    menu->addSeparator();
    menu->addAction(menuGroup->addAction(m_allSectionsMenuItem));
    popup->addSeparator();
    popup->addAction(popupGroup->addAction(m_allSectionsPopupItem));
    // Only the menu bar's section items and its All Sections item go into the logged-in list; the
    // pop-up's items are in neither list.
    m_loggedInCommands.append(m_sectionMenuItems);
    m_loggedInCommands.append(m_allSectionsMenuItem);
}

// None of the View commands join a login list.
void MainWindow::buildViewMenu()
{
    QMenu *view = addMenu(QStringLiteral("&View"), "mnuView");
    view->addAction(action(QStringLiteral("Downloader Options"), "mnuItemViewOptions", &MainWindow::optionsCommand));
    view->addSeparator();
    // "&&" shows a literal ampersand in the menu text instead of marking a mnemonic.
    view->addAction(action(QStringLiteral("Cached Group Names && URLs"), "mnuItemViewCachedGroups",
                           [this] { m_parts.tools.showGroupNameManager(this); }));
    view->addSeparator();
    view->addAction(action(QStringLiteral("Group Page In a Browser"), "OpenGroupInaBrowser1", &MainWindow::openGroupPage));
    view->addSeparator();
    view->addAction(action(QStringLiteral("Debug Files Folder"), "mnuItemViewDebugFilesFolder", &MainWindow::openDebugFolder));
    view->addAction(action(QStringLiteral("Profiles Information"), "mnuItemViewProfilesFolder", &MainWindow::openDataFolder));
    view->addSeparator();
    view->addAction(action(QStringLiteral("Archive"), "mnuItemViewArchive", &MainWindow::openArchive));
}

// The group commands are the same QAction objects in the Utils menu and in the tree's pop-up, so a
// shortcut or enabled state set once applies in both places.
void MainWindow::buildUtilsMenu()
{
    QMenu *utils = addMenu(QStringLiteral("&Utils"), "mnuUtils");
    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("pmnuTree"));
    // The tree's pop-up holds the same commands, from Find a Group to UnMark As Favourite.
    const auto both = [&](QAction *a) {
        utils->addAction(a);
        m_treeMenu->addAction(a);
        m_loggedInCommands.append(a);
        return a;
    };
    const auto bothSeparator = [&] {
        utils->addSeparator();
        m_treeMenu->addSeparator();
    };
    // Binds a GroupTreeActions member that takes a bool to a fixed flag. For example,
    // onTree(&GroupTreeActions::checkAll, false) runs m_treeActions->checkAll(false) when
    // triggered. m_treeActions is dereferenced only then, so it must exist by the time the command
    // runs.
    const auto onTree = [this](void (GroupTreeActions::*change)(bool), bool on) {
        return [this, change, on] { (m_treeActions.get()->*change)(on); };
    };
    both(action(QStringLiteral("Find a Group"), "mnuItemUtilsFindaGroup", &MainWindow::findGroup))
        ->setShortcut(QKeySequence::Find);
    both(action(QStringLiteral("Find Next"), "mnuItemUtilsFindNext", &MainWindow::findNext))
        ->setShortcut(QKeySequence::FindNext);
    bothSeparator();
    both(action(QStringLiteral("Check all groups"), "mnuItemUtilsCheckallGroups", onTree(&GroupTreeActions::checkAll, true)));
    both(action(QStringLiteral("Uncheck all groups"), "mnuItemUtilsUnCheckallGroups",
                onTree(&GroupTreeActions::checkAll, false)));
    both(action(QStringLiteral("Invert selection"), "mnuItemUtilsInvertSelection", [this] { m_treeActions->invertChecks(); }));
    bothSeparator();
    both(action(QStringLiteral("Check Groups Starting With ..."), "mnuItemCheckGroupsStartingWith",
                [this] { checkStartingWith(true); }));
    both(action(QStringLiteral("Uncheck Groups Starting With ..."), "mnuItemUncheckGroupsStartingWith",
                [this] { checkStartingWith(false); }));
    bothSeparator();
    both(action(QStringLiteral("Check Selected Groups"), "mnuItemUtilsCheckSelectedGroups",
                onTree(&GroupTreeActions::checkSelected, true)));
    both(action(QStringLiteral("Uncheck Selected Groups"), "mnuItemUtilsUncheckSelectedGroups",
                onTree(&GroupTreeActions::checkSelected, false)));
    bothSeparator();
    both(action(QStringLiteral("Check All Favourite Groups"), "mnuItemUtilsCheckAllFavouriteGroups",
                onTree(&GroupTreeActions::checkFavourites, true)));
    both(action(QStringLiteral("Uncheck All Favourite Groups"), "mnuItemUtilsUnCheckAllFavouriteGroups",
                onTree(&GroupTreeActions::checkFavourites, false)));
    bothSeparator();
    both(action(QStringLiteral("Mark As Favourite"), "mnuItemUtilsMarkAsFavourite",
                onTree(&GroupTreeActions::markFocusedFavourite, true)));
    both(action(QStringLiteral("UnMark As Favourite"), "mnuItemUtilsUnMarkAsFavourite",
                onTree(&GroupTreeActions::markFocusedFavourite, false)));
    // Export... is only in the tree's pop-up, yet it still joins the logged-in list.
    m_treeMenu->addSeparator();
    QAction *exportMailbox = action(QStringLiteral("Export..."), "pmnuExportMailbox", &MainWindow::exportGroupMailbox);
    m_treeMenu->addAction(exportMailbox);
    m_loggedInCommands.append(exportMailbox);

    // The configuration commands and Import Archive are only in the Utils menu and in neither
    // login list. The window is passed both as the parent widget and as its second argument.
    utils->addSeparator();
    utils->addAction(action(QStringLiteral("Export Configuration Data"), "mnuItemExportConfigurationData",
                            [this] { m_parts.tools.exportConfiguration(this, *this); }));
    utils->addAction(action(QStringLiteral("Import Configuration Data"), "mnuItemImportConfigurationData",
                            [this] { m_parts.tools.importConfiguration(this, *this); }));
    utils->addSeparator();
    utils->addAction(action(QStringLiteral("Import Archive..."), "mnuItemImportArchive", &MainWindow::importArchiveCommand));
}

// Check for Updates and Help Contents go to the tool commands. The two page items open maker_links
// addresses through the shell.
void MainWindow::buildHelpMenu()
{
    QMenu *help = addMenu(QStringLiteral("&Help"), "mnuHelp");
    help->addAction(action(QStringLiteral("Check for Updates"), "mnuItemHelpCheckforUpdates",
                           [this] { m_parts.tools.checkForUpdates(this); }));
    help->addSeparator();
    QAction *contents = action(QStringLiteral("Help Contents"), "mnuItemHelpContents", [this] { m_parts.tools.showHelp(this); });
    contents->setShortcut(QKeySequence::HelpContents);
    help->addAction(contents);
    help->addSeparator();
    help->addAction(action(QStringLiteral("Report a Problem"), "mnuItemHelpReportBug", &MainWindow::reportProblem));
    help->addAction(action(QStringLiteral("Send a Suggestion"), "mnuItemHelpSendSuggestion", &MainWindow::sendSuggestion));
    help->addSeparator();
    help->addAction(action(QStringLiteral("Visit Brindle Page"), "mnuItemHelpVisitWebsite",
                           [this] { m_parts.shell.openAddress(programPageAddress()); }));
    help->addAction(action(QStringLiteral("Other Marrow Products"), "mnuItemHelpOtherMarrowProducts",
                           [this] { m_parts.shell.openAddress(productsPageAddress()); }));
    help->addSeparator();
    help->addAction(action(QStringLiteral("About"), "mnuItemHelpAbout", &MainWindow::showAbout));
}

} // namespace brindle
