#pragma once

#include "common/section.h"
#include "session/session_ports.h"
#include "ui/busy_window.h"
#include "ui/hint_tree_view.h"

#include <QList>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QStringList>

#include <memory>

class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeView;

namespace brindle {

class AccountGroups;
class ArchiveWindow;
class Browser;
class DownloadOptions;
class GroupIconModel;
class GroupTreeActions;
class GroupTreeModel;
class LoginController;
class PictureViewer;
class RunWorkers;
class SessionState;
class Shell;
class ToolCommands;

// The program's main window: the tree of the account's groups with its check boxes
// and favourites, the section to download, and every command of the program through
// the toolbar, the menus, the small toolbar above the tree and the tree's pop-up menu.
// It keeps the busy window, starts the download runs and asks before the program ends.
class MainWindow : public QMainWindow, public SessionWindow, public BusyIndicator {
    Q_OBJECT
public:
    struct Parts {
        DownloadOptions &options;
        SessionState &session;
        GroupTreeModel &tree;
        Shell &shell;
        ToolCommands &tools;
        RunWorkers &workers;
        PictureViewer &viewer;
    };

    explicit MainWindow(Parts parts);
    ~MainWindow() override;

    // The start-up: the help on the first run, the About window and the support message
    // (both modal), the options, the section, the stored credentials, and the update check
    // a second later when it is due.
    void start();
    // The login and the group list; the console window; the session's browser (its
    // pop-up windows, its cache). None of them is needed for the other commands.
    void attachSession(LoginController &login, AccountGroups &groups);
    void attachConsole(ConsoleHost *console) { m_console = console; }
    void attachBrowser(Browser *browser) { m_browser = browser; }

    // The busy window; it is created by createBusyWindow() and made anew by resetBusy().
    void createBusyWindow();
    BusyWindow *busyWindow() const { return m_busy.get(); }

    // SessionWindow and BusyIndicator.
    void showLoggedIn() override;
    void showLoggedOut() override;
    void setStatusText(const QString &text) override;
    void openBusy(const QString &caption, int count) override;
    void setBusyStatus(const QString &text) override;
    void setBusyCaption(const QString &caption) override;
    void closeBusy() override;
    void resetBusy() override;
    void saveSection() override;
    void addGroups() override;
    void bringToFront() override;

    Section section() const { return m_section; }
    // True while the next run archives every section, one after the other.
    bool allSections() const { return m_allSections; }
    void setSection(Section section);
    void setAllSections();
    // The section stored by the last run (DLMode).
    static Section loadSection();
    void nextSection();

    // The current group among the tree's items (0 the root, 1 the first group); -1 when none.
    int currentGroupItem() const;
    GroupTreeActions &treeActions() { return *m_treeActions; }
    QTreeView *groupTree() const { return m_treeView; }
    QString statusPanel(int panel) const;

    // The commands, as their menu items and buttons run them.
    void startDownload();
    void checkStartingWith(bool on);
    void findGroup();
    void findNext();
    void deleteGroup();
    void openGroupPage();
    void openDebugFolder();
    void openDataFolder();
    void reportProblem();
    void sendSuggestion();
    void showAbout();
    void optionsCommand();
    // The archive's offline index, brought up to date, with its full-text search.
    void openArchive();
    // The focused group's messages as a standard mailbox.
    void exportGroupMailbox();
    // "Import Archive...": another archiver's group folder or a mailbox into the
    // archive, behind the busy window; the index is brought up to date after it.
    void importArchiveCommand();
    ArchiveWindow *archiveWindow() const { return m_archiveWindow.get(); }

    // "Brindle" + the version, the window's caption once started.
    static QString caption();
    // The support message shown at every start.
    static QString startMessage();
    // The message at the end of a run of the program in which the login failed.
    static QString loginProblemMessage();

signals:
    // The user confirmed the close and the program's end has been prepared.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    QMenu *addMenu(const QString &title, const char *name);
    void buildYahooMenu();
    void buildSectionMenus();
    void buildViewMenu();
    void buildUtilsMenu();
    void buildHelpMenu();
    void buildToolBar();
    void buildTree();
    void buildStatusBar();
    QAction *action(const QString &text, const char *name, void (MainWindow::*slot)());
    QAction *action(const QString &text, const char *name, const std::function<void()> &run);
    void setLoggedInState(bool loggedIn);
    // The section's caption and picture on the section button, and its menu items.
    void showSection(Section section);
    void showAllSections();
    // The sections the next run downloads, in order.
    QList<Section> runSections() const;
    void noteCurrentGroup(const QModelIndex &viewIndex);
    void firstRunHelp();
    void scheduleUpdateCheck();
    // Start Download: the dialog's values into the options, and the order dialog.
    bool orderGroups();
    void startSection();
    void finishProgram();
    void closePopUpBrowserWindow();
    void openFolderOrWarn(const QString &folder, const QString &warning);

    Parts m_parts;
    LoginController *m_login = nullptr;
    AccountGroups *m_groups = nullptr;
    ConsoleHost *m_console = nullptr;
    Browser *m_browser = nullptr;
    std::unique_ptr<BusyWindow> m_busy;
    std::unique_ptr<GroupTreeActions> m_treeActions;
    std::unique_ptr<ArchiveWindow> m_archiveWindow;

    Section m_section = Section::Files;
    bool m_allSections = false;
    QString m_lastFindText;
    QPersistentModelIndex m_currentGroup; // of the tree model
    QStringList m_downloadList;
    QList<int> m_firstMessages;
    QList<int> m_lastMessages;
    bool m_debug = false;
    bool m_closeConfirmed = false;

    HintTreeView *m_treeView = nullptr;
    GroupIconModel *m_iconModel = nullptr;
    QToolBar *m_smallToolBar = nullptr;
    QToolButton *m_sectionButton = nullptr;
    QLabel *m_panels[2] = {};
    QMenu *m_treeMenu = nullptr;
    QList<QAction *> m_sectionMenuItems;   // the "Section" menu, by section number
    QList<QAction *> m_sectionPopupItems;  // the section button's menu, by section number
    QAction *m_allSectionsMenuItem = nullptr;
    QAction *m_allSectionsPopupItem = nullptr;
    QList<QAction *> m_loggedInCommands;   // enabled only while logged in
    QList<QAction *> m_loggedOutCommands;  // enabled only while logged out
    QAction *m_addNewGroups = nullptr;
};

} // namespace brindle
