/*
 * Runs the program's main window: a tree of groups with a small group toolbar, menus, a command
 * toolbar with a section button, a two-panel status bar, and the commands behind them. start()
 * drives the opening steps, and attachSession supplies the login controller and account groups;
 * the group-saving steps run only once these are attached. Each command opens its dialog and then
 * works through GroupTreeActions, the tree model, the download options or the shell. The chosen
 * section is shared state (m_section and m_allSections) and is saved whenever it changes. A
 * download goes from startDownload through optional group ordering to startSection, which hides
 * this window while a modal progress window runs.
 */
#include "ui/main_window.h"

#include "common/app_folders.h"
#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "maintenance/update_schedule.h"
#include "platform/browser/browser.h"
#include "platform/processes/processes.h"
#include "platform/shell/shell.h"
#include "session/account_groups.h"
#include "session/group_tree_model.h"
#include "session/login_controller.h"
#include "session/session_state.h"
#include "settings/diagnostics/log_file.h"
#include "settings/options/download_options.h"
#include "settings/store/group_profile.h"
#include "settings/store/program_settings.h"
#include "settings/store/settings_store.h"
#include "archive/archive_indexer.h"
#include "ui/about_window.h"
#include "ui/archive_window.h"
#include "platform/tasks/background_task.h"
#include "ui/common_dialog.h"
#include "ui/group_icon_model.h"
#include "ui/group_order_dialog.h"
#include "ui/group_tree_actions.h"
#include "ui/hint_tree_view.h"
#include "ui/import_archive_dialog.h"
#include "ui/mailbox_export_dialog.h"
#include "ui/maker_links.h"
#include "ui/picture_viewer.h"
#include "ui/progress_window.h"
#include "ui/start_download_dialog.h"
#include "ui/tool_commands.h"
#include "ui/window_placement.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace brindle {

namespace {

// Where the first run is remembered: a key of its own, beside the program's.
const QString kFirstRunSetting = QStringLiteral("Software\\BrindleFirstRun\\FirstFullRun");
// The captions and icons are indexed by sectionNumber, so their order must follow the Section
// values. nextSection also uses the caption count as the number of sections.
const QString kSectionCaptions[] = {QStringLiteral("Attach.."), QStringLiteral("Files"), QStringLiteral("Photos"),
                                    QStringLiteral("Messages"), QStringLiteral("Info")};
const QStyle::StandardPixmap kSectionImages[] = {QStyle::SP_FileLinkIcon, QStyle::SP_DirOpenIcon,
                                                 QStyle::SP_DesktopIcon, QStyle::SP_FileDialogDetailedView,
                                                 QStyle::SP_FileDialogInfoView};

// The Section's underlying value is used directly as the index into the two arrays above.
int sectionNumber(Section section)
{
    return int(section);
}

} // namespace

QString MainWindow::caption()
{
    return QStringLiteral("Brindle ") + programVersionText();
}

QString MainWindow::startMessage()
{
    return QStringLiteral("Thank you for using Brindle.\r\n\r\nIf Brindle does not work for you, please write to %1 "
                          "and tell us what went wrong.\r\nWe fix such problems within a day.")
        .arg(supportMailbox());
}

QString MainWindow::loginProblemMessage()
{
    return QStringLiteral("Logging in to Yahoo! Groups seems to fail on this computer.\r\n\r\nBrindle normally works "
                          "for everyone, so please write to %1 and we will help you.")
        .arg(supportMailbox());
}

// The order of the build steps matters. buildToolBar looks up the login and logout actions and the
// section menu by object name, so the menus must exist before it runs.
MainWindow::MainWindow(Parts parts)
    : m_parts(parts)
{
    setObjectName(QStringLiteral("frmYahooMain"));
    setWindowTitle(QStringLiteral("Brindle"));
    buildTree();
    buildMenus();
    buildToolBar();
    buildStatusBar();
    // This needs m_treeView, which buildTree has just made.
    m_treeActions = std::make_unique<GroupTreeActions>(m_parts.tree, *m_treeView);
    // Group editing stays off, and the group toolbar hidden, until showLoggedIn turns them on.
    m_addNewGroups->setEnabled(false);
    m_smallToolBar->hide();
    // Makes the section button and the checked menu items match the default m_section before
    // start() loads the saved one.
    showSection(m_section);
    resize(560, 620);
}

MainWindow::~MainWindow() = default;

// Each action is owned by the window and gets an object name, so that later code can find it with
// findChild.
QAction *MainWindow::action(const QString &text, const char *name, const std::function<void()> &run)
{
    auto *a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, run);
    return a;
}

// This overload wraps a member function in a lambda and passes it to the overload above.
QAction *MainWindow::action(const QString &text, const char *name, void (MainWindow::*slot)())
{
    return action(text, name, [this, slot] { (this->*slot)(); });
}

void MainWindow::buildTree()
{
    m_iconModel = new GroupIconModel(this);
    // The view shows a proxy over the tree model, so indexes have to be mapped between the two, as
    // the selection and current-group code below does.
    m_iconModel->setSourceModel(&m_parts.tree);
    m_treeView = new HintTreeView(this);
    m_treeView->setObjectName(QStringLiteral("elTreeMainList"));
    m_treeView->setEmptyHint(QStringLiteral("Log in to list your groups, or add a group by name."));
    m_treeView->setModel(m_iconModel);
    m_treeView->setHeaderHidden(true);
    m_treeView->setRootIsDecorated(true);
    m_treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_treeView->setUniformRowHeights(true);
    m_treeView->setIconSize(QSize(16, 16));

    // Re-expands the tree after a reset or an insertion, so that newly added groups are visible
    // without any clicking.
    connect(&m_parts.tree, &QAbstractItemModel::modelReset, this, [this] { m_treeView->expandAll(); });
    connect(&m_parts.tree, &QAbstractItemModel::rowsInserted, this, [this] { m_treeView->expandAll(); });
    // The model suggests a source index; it is mapped into the proxy before being made current,
    // which replaces any previous selection.
    connect(&m_parts.tree, &GroupTreeModel::selectionSuggested, this, [this](const QModelIndex &source) {
        m_treeView->selectionModel()->setCurrentIndex(m_iconModel->mapFromSource(source),
                                                      QItemSelectionModel::ClearAndSelect);
    });
    connect(m_iconModel, &GroupIconModel::checkChangedByUser, this, &MainWindow::noteCurrentGroup);
    // Every newly selected index is passed on. noteCurrentGroup keeps only child rows, so in a
    // batch the last group row wins.
    connect(m_treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                for (const QModelIndex &index : selected.indexes())
                    noteCurrentGroup(index);
            });
    // Rows whose text begins with '<' do not open a page when double-clicked.
    connect(m_treeView, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        const QString text = index.data().toString();
        if (!text.startsWith(QLatin1Char('<')))
            openGroupPage();
    });
    connect(m_treeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_treeMenu->popup(m_treeView->viewport()->mapToGlobal(at)); });

    m_smallToolBar = new QToolBar(this);
    m_smallToolBar->setObjectName(QStringLiteral("tbGroups"));
    m_smallToolBar->setIconSize(QSize(16, 16));
    QAction *add = m_smallToolBar->addAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QString());
    add->setObjectName(QStringLiteral("tbPlus"));
    add->setToolTip(QStringLiteral("Add a Group"));
    connect(add, &QAction::triggered, this, &MainWindow::addGroups);
    QAction *remove = m_smallToolBar->addAction(style()->standardIcon(QStyle::SP_TrashIcon), QString());
    remove->setObjectName(QStringLiteral("ToolButton2"));
    remove->setToolTip(QStringLiteral("Delete Seleted Group"));
    connect(remove, &QAction::triggered, this, &MainWindow::deleteGroup);
    m_smallToolBar->addSeparator();
    QAction *find = m_smallToolBar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QString());
    find->setObjectName(QStringLiteral("tbFind"));
    find->setToolTip(QStringLiteral("Find a Group"));
    connect(find, &QAction::triggered, this, &MainWindow::findGroup);
    QAction *next = m_smallToolBar->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QString());
    next->setObjectName(QStringLiteral("tbFindNext"));
    next->setToolTip(QStringLiteral("Find Next"));
    connect(next, &QAction::triggered, this, &MainWindow::findNext);

    auto *centre = new QWidget(this);
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_smallToolBar);
    layout->addWidget(m_treeView, 1);
    setCentralWidget(centre);
}

void MainWindow::buildToolBar()
{
    QToolBar *tools = addToolBar(QStringLiteral("Commands"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    tools->setIconSize(QSize(24, 24));
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };

    // findChild returns null if buildMenus has not yet made these actions, which is why the menus
    // are built first.
    QAction *login = findChild<QAction *>(QStringLiteral("mnuItemLogin"));
    login->setIcon(icon(QStyle::SP_DialogApplyButton));
    tools->addAction(login);
    QAction *logout = findChild<QAction *>(QStringLiteral("mnuItemLogout"));
    logout->setIcon(icon(QStyle::SP_DialogCancelButton));
    tools->addAction(logout);
    tools->addSeparator();

    // Clicking the main part of the button steps to the next section, while its arrow opens the
    // section menu.
    m_sectionButton = new QToolButton(tools);
    m_sectionButton->setObjectName(QStringLiteral("tbSection"));
    m_sectionButton->setToolTip(QStringLiteral("Section to download"));
    m_sectionButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_sectionButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_sectionButton->setIconSize(QSize(24, 24));
    m_sectionButton->setMenu(findChild<QMenu *>(QStringLiteral("pmnuSection")));
    connect(m_sectionButton, &QToolButton::clicked, this, &MainWindow::nextSection);
    tools->addWidget(m_sectionButton);
    tools->addSeparator();

    QAction *download = action(QStringLiteral("Download"), "tbDownload", &MainWindow::startDownload);
    download->setToolTip(QStringLiteral("Start Download"));
    download->setIcon(icon(QStyle::SP_ArrowDown));
    tools->addAction(download);
    tools->addSeparator();
    QAction *options = action(QStringLiteral("Options"), "tbOptions", &MainWindow::optionsCommand);
    options->setIcon(icon(QStyle::SP_FileDialogInfoView));
    tools->addAction(options);
    tools->addSeparator();
    QAction *help = action(QStringLiteral("Help"), "tbHelp", [this] { m_parts.tools.showHelp(this); });
    help->setIcon(icon(QStyle::SP_DialogHelpButton));
    tools->addAction(help);
    // Download is listed among the logged-in commands, so setLoggedInState enables it only while a
    // session is open.
    m_loggedInCommands.append(download);
}

void MainWindow::buildStatusBar()
{
    // Panel 0 shows the login state or the group count. Panel 1 takes status text and gets the
    // spare width through its stretch factor of 1.
    m_panels[0] = new QLabel(QStringLiteral("Not logged in."), this);
    m_panels[0]->setObjectName(QStringLiteral("StatusPanel1"));
    m_panels[0]->setMinimumWidth(100);
    m_panels[1] = new QLabel(this);
    m_panels[1]->setObjectName(QStringLiteral("StatusPanel2"));
    m_panels[1]->setMinimumWidth(50);
    statusBar()->addWidget(m_panels[0]);
    statusBar()->addWidget(m_panels[1], 1);
}

// panel must be 0 or 1, the two labels made in buildStatusBar.
QString MainWindow::statusPanel(int panel) const
{
    return m_panels[panel]->text();
}

// Only pointers are kept. Until this is called, m_login and m_groups are null and the steps that
// use them are skipped.
void MainWindow::attachSession(LoginController &login, AccountGroups &groups)
{
    m_login = &login;
    m_groups = &groups;
}

// The first-run help, the about box and the start message come first and are modal. The options
// are loaded before logging is switched from them, and the section is restored before the stored
// credentials are read.
void MainWindow::start()
{
    firstRunHelp();
    showAbout();
    QMessageBox::information(this, windowTitle(), CommonDialog::displayText(startMessage()));
    m_parts.session.resetLoginFailures();
    setWindowTitle(caption());
    m_parts.options.load();
    setLoggingEnabled(m_parts.options.enableAppLogging);
    showLoggedOut();
    setSection(loadSection());
    if (readAllSectionsMode())
        setAllSections();
    updateStartValue();
    m_parts.session.loadStoredCredentials();
    showLoggedOut();
    scheduleUpdateCheck();
}

// The marker is written before the help opens, so the help appears only on the first run, even if
// that run ends early.
void MainWindow::firstRunHelp()
{
    if (settingExists(kFirstRunSetting))
        return;
    writeSetting(kFirstRunSetting, QStringLiteral("true"));
    m_parts.tools.showHelp(this);
}

// The timer uses this window as its context, so the check is dropped if the window is destroyed
// before the delay ends.
void MainWindow::scheduleUpdateCheck()
{
    if (takeAutomaticUpdateCheck())
        QTimer::singleShot(kAutomaticUpdateCheckDelayMs, this, [this] { m_parts.tools.checkForUpdates(this); });
}

void MainWindow::showAbout()
{
    AboutWindow about(m_parts.shell, this);
    about.exec();
}

// The busy helpers below do nothing until this has made the window.
void MainWindow::createBusyWindow()
{
    m_busy = std::make_unique<BusyWindow>(this);
}

void MainWindow::openBusy(const QString &caption, int count)
{
    if (m_busy)
        m_busy->openBusy(caption, count);
}

void MainWindow::setBusyStatus(const QString &text)
{
    if (m_busy)
        m_busy->setBusyStatus(text);
}

void MainWindow::setBusyCaption(const QString &caption)
{
    if (m_busy)
        m_busy->setBusyCaption(caption);
}

void MainWindow::closeBusy()
{
    if (m_busy)
        m_busy->closeBusy();
}

// Closes the current busy window and replaces it with a fresh one.
void MainWindow::resetBusy()
{
    closeBusy();
    createBusyWindow();
}

// Status text goes to panel 1 and also to the busy window when one exists.
void MainWindow::setStatusText(const QString &text)
{
    m_panels[1]->setText(text);
    setBusyStatus(text);
}

// Logged-in and logged-out commands are switched in opposite directions; the section button
// follows the logged-in state.
void MainWindow::setLoggedInState(bool loggedIn)
{
    for (QAction *a : std::as_const(m_loggedInCommands))
        a->setEnabled(loggedIn);
    for (QAction *a : std::as_const(m_loggedOutCommands))
        a->setEnabled(!loggedIn);
    m_sectionButton->setEnabled(loggedIn);
}

void MainWindow::showLoggedIn()
{
    setLoggedInState(true);
    m_smallToolBar->show();
    m_addNewGroups->setEnabled(true);
    // With 12 groups the panel reads "Groups :12".
    m_panels[0]->setText(QStringLiteral("Groups :") + QString::number(m_parts.session.groupCount()));
    m_treeView->setFocus();
}

void MainWindow::showLoggedOut()
{
    setLoggedInState(false);
    m_panels[0]->setText(QStringLiteral("Not logged in."));
}

void MainWindow::bringToFront()
{
    show();
    raise();
    activateWindow();
}

Section MainWindow::loadSection()
{
    return readDlMode();
}

void MainWindow::saveSection()
{
    writeDlMode(m_section);
    writeAllSectionsMode(m_allSections);
}

// Choosing one section leaves all-sections mode, passes the section to the options, updates the
// button and menus, and saves both values.
void MainWindow::setSection(Section section)
{
    m_allSections = false;
    m_parts.options.setSection(section);
    showSection(section);
    saveSection();
}

// All-sections mode leaves the options' section and m_section as they were, so a later single
// choice or cycle starts from there.
void MainWindow::setAllSections()
{
    m_allSections = true;
    showAllSections();
    saveSection();
}

void MainWindow::showAllSections()
{
    m_sectionButton->setText(QStringLiteral("All"));
    m_sectionButton->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    m_allSectionsMenuItem->setChecked(true);
    m_allSectionsPopupItem->setChecked(true);
}

// These are the sections that a download runs: every section, or only the current one.
QList<Section> MainWindow::runSections() const
{
    return m_allSections ? everySection() : QList<Section>{m_section};
}

void MainWindow::showSection(Section section)
{
    const int n = sectionNumber(section);
    m_sectionButton->setText(kSectionCaptions[n]);
    m_sectionButton->setIcon(style()->standardIcon(kSectionImages[n]));
    m_sectionMenuItems[n]->setChecked(true);
    m_sectionPopupItems[n]->setChecked(true);
    m_section = section;
}

// The button goes through the sections in their order, then to every section at once.
void MainWindow::nextSection()
{
    // With five captions, the step from Info (4) gives 5, which switches to all sections; from all
    // sections it wraps back to 0, the first section.
    const int next = m_allSections ? 0 : sectionNumber(m_section) + 1;
    if (next == int(std::size(kSectionCaptions)))
        setAllSections();
    else
        setSection(Section(next));
}

// Only valid rows that have a parent, meaning groups under a heading, are recorded. Headings and
// invalid indexes leave the previous group in place.
void MainWindow::noteCurrentGroup(const QModelIndex &viewIndex)
{
    const QModelIndex source = m_iconModel->mapToSource(viewIndex);
    if (source.isValid() && source.parent().isValid())
        m_currentGroup = source;
}

// Gives the 1-based row of the group within its heading, or -1 when no group has been noted.
int MainWindow::currentGroupItem() const
{
    return m_currentGroup.isValid() ? m_currentGroup.row() + 1 : -1;
}

// The names are entered one per line. Only the row of the last group added is saved through
// saveGroupState, and only when account groups are attached.
void MainWindow::addGroups()
{
    QStringList lines;
    if (!showMultiInputBox(this, QStringLiteral("Add Group"), QStringLiteral("Enter Group names (one per line)"), lines))
        return;
    const QList<int> added = m_treeActions->addGroups(lines);
    if (!added.isEmpty() && m_groups)
        m_groups->saveGroupState(added.last());
}

// focusedItem is negative when nothing is focused and 0 for the item that cannot be deleted. The
// group's name is read before the row is removed, because removal shifts the rows after it.
void MainWindow::deleteGroup()
{
    const int item = m_treeActions->focusedItem();
    if (item < 0) {
        showMessageBox(this, QStringLiteral("Please select an item before trying to delete it."), MessageKind::Error);
        return;
    }
    if (item == 0) {
        showMessageBox(this, QStringLiteral("You cannot delete this Item"), MessageKind::Error);
        return;
    }
    if (!showMessageBox(this, QStringLiteral("Do you want to delete the selected item ?."), MessageKind::Confirmation, true))
        return;
    const int row = GroupTreeActions::groupRow(item);
    if (m_groups)
        m_groups->forgetGroup(m_parts.tree.group(row).name);
    m_parts.tree.removeGroup(row);
}

// The tree actions return how many groups changed. With none, an error is shown instead of the
// count.
void MainWindow::checkStartingWith(bool on)
{
    QString text;
    if (!showInputBox(this, QStringLiteral("Partial Group Name"), QStringLiteral("Enter the Start Text"), text)
        || trim(text).isEmpty())
        return;
    const int count = m_treeActions->checkStartingWith(text, on);
    if (count == 0) {
        showMessageBox(this, QStringLiteral("No Groups available"), MessageKind::Error);
        return;
    }
    showMessageBox(this,
                   QString::number(count)
                       + (on ? QStringLiteral(" groups are selected") : QStringLiteral(" groups are unselected.")),
                   MessageKind::Information);
}

// The box is prefilled with the last search. The text is stored trimmed and reused by findNext.
void MainWindow::findGroup()
{
    QString text = m_lastFindText;
    if (!showInputBox(this, QStringLiteral("Find a Group name"), QStringLiteral("Enter a Group name (partial)"), text)
        || trim(text).isEmpty())
        return;
    m_lastFindText = trim(text);
    m_treeActions->find(m_lastFindText);
}

// When there is no previous text, findNext falls back to asking for one.
void MainWindow::findNext()
{
    m_treeView->setFocus();
    if (trim(m_lastFindText).isEmpty()) {
        findGroup();
        return;
    }
    m_treeActions->findNext(m_lastFindText);
}

void MainWindow::openGroupPage()
{
    const int item = m_treeActions->focusedItem();
    if (item <= 0)
        return;
    QUrl page;
    page.setScheme(QStringLiteral("http"));
    page.setHost(QLatin1String(hosts::GROUP_HOST));
    page.setPath(QStringLiteral("/group/") + m_treeActions->itemText(item) + QLatin1Char('/'), QUrl::DecodedMode);
    m_parts.shell.open(page);
}

// The folder's existence is checked first, so the user gets a warning instead of an attempt to
// open a missing path.
void MainWindow::openFolderOrWarn(const QString &folder, const QString &warning)
{
    if (QDir(folder).exists())
        m_parts.shell.openPath(folder);
    else
        showMessageBox(this, warning, MessageKind::Warning);
}

void MainWindow::openDebugFolder()
{
    openFolderOrWarn(debugFolder(), QStringLiteral("There is no debug data.\n\rPlease enable the debug option and try again."));
}

void MainWindow::openDataFolder()
{
    openFolderOrWarn(dataFolder(), QStringLiteral("Profile directory not created yet."));
}

void MainWindow::reportProblem()
{
    QString text;
    if (!showInputBox(this, QStringLiteral("Buglist"), QStringLiteral("Enter the Bug Description ..."), text)
        || trim(text).isEmpty())
        return;
    m_parts.shell.open(problemReportMail(text));
}

// The prompt text is prefilled. If it is left unchanged or emptied, no mail is opened.
void MainWindow::sendSuggestion()
{
    const QString starting = QStringLiteral("Please include...");
    QString text = starting;
    if (!showInputBox(this, QStringLiteral("Wishlist"), QStringLiteral("Enter your Wish ..."), text))
        return;
    if (trim(text).isEmpty() || trim(text) == starting)
        return;
    m_parts.shell.open(suggestionMail(text));
}

// The current options are saved first so the dialog starts from them. They are reloaded, and
// logging reapplied, only when the dialog returns true.
void MainWindow::optionsCommand()
{
    m_parts.options.save();
    if (m_parts.tools.showOptions(this, m_parts.options)) {
        m_parts.options.load();
        setLoggingEnabled(m_parts.options.enableAppLogging);
    }
}

void MainWindow::openArchive()
{
    // The root is trimmed and given a trailing slash, so the comparison with the open window's
    // root below is made on the same form.
    const QString root = withTrailingSlash(trim(m_parts.options.saveDir));
    if (!QDir(root).exists()) {
        showMessageBox(this, QStringLiteral("There is no archive in %1 yet.").arg(root), MessageKind::Information);
        return;
    }
    openBusy(QStringLiteral("Indexing..."), 0);
    setBusyStatus(QStringLiteral("Bringing the archive's index up to date..."));
    // The index is brought up to date on every open, and this call blocks while the busy window
    // shows. An empty indexPage means it failed.
    const IndexReport report = updateArchiveIndex(root);
    closeBusy();
    if (report.indexPage.isEmpty()) {
        showMessageBox(this, QStringLiteral("The archive's index could not be made: ") + report.error,
                       MessageKind::Error);
        return;
    }
    // The archive window is reused only for the same root. Otherwise it is replaced, and the
    // unique_ptr destroys the old one.
    if (!m_archiveWindow || m_archiveWindow->root() != root) {
        m_archiveWindow = std::make_unique<ArchiveWindow>(root, m_parts.shell);
        centreOver(*m_archiveWindow, *this);
    }
    m_archiveWindow->show();
    m_archiveWindow->raise();
    m_archiveWindow->activateWindow();
}

void MainWindow::exportGroupMailbox()
{
    // groupRow gives a negative row when nothing, or no group, is focused.
    const int row = GroupTreeActions::groupRow(m_treeActions->focusedItem());
    if (row < 0) {
        showMessageBox(this, QStringLiteral("Please select a group to export."), MessageKind::Error);
        return;
    }
    const QString group = m_parts.tree.group(row).name;
    MailboxExportDialog dialog(withTrailingSlash(trim(m_parts.options.saveDir)), group, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const MailboxExport request = dialog.request();
    openBusy(QStringLiteral("Exporting..."), 0);
    setBusyStatus(QStringLiteral("Writing the messages of %1...").arg(group));
    // The export runs through waitInBackground. The second lambda turns a fault message into an
    // ExportReport that carries it as its error, so the report text below always has something to
    // show.
    const ExportReport report = waitInBackground<ExportReport>([request] { return exportMailbox(request); },
                                                               [](const QString &fault) {
                                                                   ExportReport failed;
                                                                   failed.error = fault;
                                                                   return failed;
                                                               });
    closeBusy();
    showMessageBox(this, exportReportText(group, report), report.ok ? MessageKind::Information : MessageKind::Error);
}

void MainWindow::importArchiveCommand()
{
    ImportArchiveDialog dialog(withTrailingSlash(trim(m_parts.options.saveDir)), m_parts.session.userName(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ImportRequest request = dialog.request();
    openBusy(QStringLiteral("Importing..."), 0);
    setBusyStatus(QStringLiteral("Reading %1...").arg(request.source));
    // A watcher and a local event loop let the window keep handling events, including progress
    // text for the busy window, while the import runs. The watcher's finished signal ends the
    // loop.
    QFutureWatcher<ImportResult> watcher;
    connect(&watcher, &QFutureWatcherBase::progressTextChanged, this, [this](const QString &text) { setBusyStatus(text); });
    QEventLoop loop;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(startInBackground<ImportResult>(
        [request](QPromise<ImportResult> &promise) {
            int step = 0;
            return importArchive(request, [&](const QString &line) { promise.setProgressValueAndText(++step, line); });
        },
        [](const QString &fault) {
            ImportResult failed;
            failed.error = fault;
            return failed;
        }));
    // The loop is entered only while work remains, so it never waits on a task that has already
    // finished.
    if (!watcher.isFinished())
        loop.exec();
    const ImportResult result = watcher.result();
    closeBusy();
    // The message is shown as information only when the import succeeded, its report is clean and
    // an index page was produced.
    const bool clean = result.ok && result.report.clean() && !result.indexPage.isEmpty();
    showMessageBox(this, importReportText(result), clean ? MessageKind::Information : MessageKind::Error);
}

void MainWindow::startDownload()
{
    DownloadOptions &options = m_parts.options;
    // The dialog is prefilled from the options and the current section, or with all sections
    // selected in all-sections mode.
    StartDownloadDialog dialog(m_parts.tree, currentGroupItem(), this);
    dialog.setIgnorePreviousDownloads(options.ignoreDuplicated);
    dialog.setDoNotShowViewer(options.ignoreViewer);
    dialog.setDebugDownloads(options.debugDownloads);
    dialog.setFolderText(trim(options.saveDir));
    if (m_allSections)
        dialog.selectAllSections();
    else
        dialog.selectSection(m_section);
    connect(&dialog, &StartDownloadDialog::optionsRequested, this, &MainWindow::optionsCommand);
    connect(&dialog, &StartDownloadDialog::helpRequested, this, [this, &dialog] { m_parts.tools.showHelp(&dialog); });
    const bool started = dialog.exec() == QDialog::Accepted;

    // The section choice is applied and saved only when the download starts; a cancelled dialog
    // leaves it as it was.
    if (started && dialog.allSectionsChosen())
        setAllSections();
    else if (started)
        setSection(dialog.chosenSection().value_or(m_section));
    // The folder and the switches are written back and saved even when the dialog was cancelled.
    options.saveDir = trim(dialog.folderText());
    options.ignoreDuplicated = dialog.ignorePreviousDownloads();
    options.debugDownloads = dialog.debugDownloads();
    options.ignoreViewer = dialog.doNotShowViewer();
    // If the format number has no matching format, the previous message format is kept.
    options.messageFormat = messageFormatFromNumber(dialog.messageFormatIndex()).value_or(options.messageFormat);
    m_debug = dialog.debugDownloads();
    options.save();
    if (!started)
        return;

    m_downloadList = dialog.collectGroups();
    const bool changeSequence = dialog.changeSequence();
    m_firstMessages.clear();
    m_lastMessages.clear();
    const bool messages = runSections().contains(Section::Messages);
    // The order dialog appears only when asked for and when there is more than one group or
    // Messages is among the sections. Cancelling it stops the download.
    if (changeSequence && (m_downloadList.size() > 1 || messages) && !orderGroups())
        return;
    if (m_console)
        m_console->flash();
    startSection();
    // After the run, the save folder is opened.
    m_parts.shell.openPath(withTrailingSlash(options.saveDir));
    if (m_console)
        m_console->hideConsole();
}

bool MainWindow::orderGroups()
{
    const QString user = m_parts.session.userName();
    GroupOrderDialog order(m_downloadList, runSections().contains(Section::Messages),
                           [user](const QString &group) { return readLastMessage(user, group); }, this);
    if (order.exec() != QDialog::Accepted)
        return false;
    m_downloadList = order.groupNames();
    m_firstMessages = order.firstMessages();
    m_lastMessages = order.lastMessages();
    return true;
}

void MainWindow::startSection()
{
    // The progress window gets the options, workers, this window, shell, viewer, console and the
    // session's credentials.
    ProgressWindow progress({m_parts.options, m_parts.workers, *this, m_parts.shell, m_parts.viewer, m_console, this,
                             m_parts.session.userName(), m_parts.session.password()},
                            this);
    progress.setRunInputs(m_downloadList, m_lastMessages, m_firstMessages, m_debug);
    // The list is cleared once handed over, so the next download starts from a fresh collection.
    m_downloadList.clear();
    const QList<Section> sections = runSections();
    // The first section is prepared now, and the rest are queued to run after it.
    progress.prepareRun(sections.first());
    progress.setFollowingSections(sections.mid(1));
    // The tree is put away through the account groups when they are attached; otherwise the tree
    // model is simply cleared.
    if (m_groups)
        m_groups->putTreeAway();
    else
        m_parts.tree.clear();
    hide();
    centreOver(progress, *this);
    // The viewer starts only when a section other than Messages or Info is run and the viewer is
    // not turned off. It is placed clear of the progress window.
    const bool pictures = std::any_of(sections.begin(), sections.end(), [](Section section) {
        return section != Section::Messages && section != Section::Info;
    });
    if (pictures && !m_parts.options.ignoreViewer) {
        m_parts.viewer.keepClearOf(progress.frameGeometry());
        m_parts.viewer.start(true);
    }
    progress.startRun();
    // This blocks until the run ends. Then the tree comes back and the main window is shown again.
    progress.runModal();
    if (m_groups)
        m_groups->bringTreeBack();
    show();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Once the user has confirmed, m_closeConfirmed makes later close events skip the question.
    if (!m_closeConfirmed
        && !showMessageBox(this, QStringLiteral("Do you really want to close the application ?"), MessageKind::Warning,
                           true)) {
        event->ignore();
        return;
    }
    m_closeConfirmed = true;
    finishProgram();
    event->accept();
    // closed() is emitted only after finishProgram has saved and tidied up.
    emit closed();
}

// Saves the group tree and the section. It clears the browser cache when logging out after
// completion is set, shows the login-problem message after any failed login, and ends the viewer's
// processes by name when that option is set.
void MainWindow::finishProgram()
{
    if (m_groups)
        m_groups->saveGroupTree();
    saveSection();
    if (m_parts.options.logoutAfterCompletion && m_browser)
        m_browser->clearCache();
    if (m_parts.session.loginFailureCount() > 0)
        QMessageBox::information(this, caption(), CommonDialog::displayText(loginProblemMessage()));
    if (m_parts.options.killViewerAfterCompletion)
        terminateProcessesByName(QStringLiteral("glimmer"));
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The close is queued with a zero delay so that it runs after the activation change has been
    // handled.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        QTimer::singleShot(0, this, &MainWindow::closePopUpBrowserWindow);
}

void MainWindow::closePopUpBrowserWindow()
{
    // Pages of the session's browser may open windows of their own; when one of them
    // takes the focus it is closed. Windows of other programs are never touched.
    if (m_browser)
        m_browser->closeFocusedNewWindow();
}

} // namespace brindle
