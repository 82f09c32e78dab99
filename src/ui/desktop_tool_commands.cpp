/*
 * Implements the desktop tool commands. The options dialog, the group name manager and the update
 * window run modally and return when closed, and the help page is handed to the Shell.
 * Configuration export and import run asynchronously and share one path. transfer() asks for a
 * folder, opens the busy indicator and starts the work behind a QFutureWatcher kept in m_transfer.
 * The watcher's finished signal calls transferFinished(), which stores the report, lets the
 * watcher go and closes the busy indicator. m_transfer also allows only one transfer at a time,
 * and the destructor cancels and waits for one still running.
 */
#include "ui/desktop_tool_commands.h"

#include "common/log.h"
#include "settings/store/settings_store.h"
#include "ui/busy_window.h"
#include "ui/common_dialog.h"
#include "ui/group_name_manager.h"
#include "ui/help_page.h"
#include "ui/options_dialog.h"
#include "platform/shell/shell.h"
#include "ui/update_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QPointer>
#include <QThread>

namespace brindle {

namespace {

// How long the end of the program waits for a transfer that is still running.
constexpr int kTransferEndWaitMs = 10000;

} // namespace

// Wraps the Qt folder dialog; it returns an empty string on cancel, which transfer() reads as "do
// nothing".
QString DialogFolderChooser::chooseFolder(QWidget *owner, const QString &caption)
{
    return QFileDialog::getExistingDirectory(owner, caption);
}

// Only keeps references, and nothing starts here. m_registry may be null; each transfer then uses
// settingsRegistry() at the moment it starts.
DesktopToolCommands::DesktopToolCommands(Shell &shell, const DownloadOptions &options, FolderChooser &folders,
                                         Registry *registry, QString programRoot)
    : m_shell(shell)
    , m_options(options)
    , m_folders(folders)
    , m_registry(registry)
    , m_programRoot(std::move(programRoot))
{
}

DesktopToolCommands::~DesktopToolCommands()
{
    // No watcher means no transfer in flight, so there is nothing to stop or wait for.
    if (!m_transfer)
        return;
    // The program is ending during a transfer: the copy stops at the next file; the
    // registry it writes must not go before the thread does.
    m_transfer->disconnect();
    QFuture<ConfigurationTransferReport> future = m_transfer->future();
    // cancel() only asks the work to stop; it does not wait for it.
    future.cancel();
    const QDeadlineTimer deadline(kTransferEndWaitMs);
    // Polls every 10 ms for at most kTransferEndWaitMs (10000 ms), so program exit is held up by
    // about ten seconds at most. If the work is still running after that, only a log line records
    // it.
    while (!future.isFinished() && !deadline.hasExpired())
        QThread::msleep(10);
    if (!future.isFinished())
        log(QStringLiteral("The configuration transfer did not end in time with the program"));
}

// The options argument is unused; the result is whatever OptionsDialog::edit reports.
bool DesktopToolCommands::showOptions(QWidget *owner, DownloadOptions &)
{
    // The dialog works on the options file; the main window saved its options before.
    return OptionsDialog::edit(owner);
}

// The help opens in the user's web browser.
void DesktopToolCommands::showHelp(QWidget *owner)
{
    // The help page is looked for next to the executable, not in the working folder.
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QUrl page = findHelpPage(programFolder);
    // An empty URL means no candidate exists; the error lists every place that was tried, joined
    // by " or ".
    if (page.isEmpty()) {
        showMessageBox(owner,
                       QStringLiteral("The help file %1 was not found in %2.")
                           .arg(QLatin1String(kHelpFileName), helpPageCandidates(programFolder).join(QStringLiteral(" or "))),
                       MessageKind::Error);
        return;
    }
    m_shell.open(page);
}

void DesktopToolCommands::showGroupNameManager(QWidget *owner)
{
    // fill() must run before exec() so the dialog opens with the stored names; the dialog is
    // destroyed when this returns.
    GroupNameManager manager(owner);
    manager.fill();
    manager.exec();
}

void DesktopToolCommands::checkForUpdates(QWidget *owner)
{
    // Modal; returns only after the user closes the update window.
    UpdateWindow window(m_shell, m_options, owner);
    window.exec();
}

void DesktopToolCommands::exportConfiguration(QWidget *owner, BusyIndicator &busy)
{
    // Export and import share transfer(); only the direction differs.
    transfer(TransferDirection::Export, owner, busy);
}

void DesktopToolCommands::importConfiguration(QWidget *owner, BusyIndicator &busy)
{
    transfer(TransferDirection::Import, owner, busy);
}

void DesktopToolCommands::transfer(TransferDirection direction, QWidget *owner, BusyIndicator &busy)
{
    const TransferTexts texts = transferTexts(direction);
    // A second request while one runs is only logged: no message box, no folder dialog, and the
    // busy indicator is left alone.
    if (m_transfer) {
        log(texts.threadProblem + QStringLiteral(": another transfer is still running"));
        return;
    }
    const QString folder = m_folders.chooseFolder(owner, texts.folderDialogCaption);
    // Cancelling the folder dialog returns before the busy indicator is opened, so there is
    // nothing to close.
    if (folder.isEmpty())
        return;
    // Opened here and closed only in transferFinished, which keeps it up for the whole run of the
    // background work.
    busy.openBusy(texts.busyCaption, 100);
    busy.setBusyStatus(texts.busyStatus);
    const ConfigurationTransfer transfer(direction, folder, m_registry ? *m_registry : settingsRegistry(), m_programRoot);
    m_transfer = std::make_unique<QFutureWatcher<ConfigurationTransferReport>>();
    // The connection is made before setFuture(), as Qt requires, so a future that finishes at once
    // still reports finished.
    QObject::connect(m_transfer.get(), &QFutureWatcher<ConfigurationTransferReport>::finished, m_transfer.get(),
                     [this, direction, &busy, window = QPointer<QWidget>(owner)] {
                         transferFinished(direction, busy, window);
                     });
    m_transfer->setFuture(startConfigurationTransfer(transfer));
}

void DesktopToolCommands::transferFinished(TransferDirection direction, BusyIndicator &busy, QWidget *owner)
{
    // Runs in the GUI thread from the watcher's finished signal; m_transfer is still set here.
    const QFuture<ConfigurationTransferReport> future = m_transfer->future();
    ConfigurationTransferReport report;
    report.direction = direction;
    // A cancelled future can carry no result. A report is then built from the direction and a
    // registryError text, so the run is not taken as complete.
    if (future.resultCount() > 0)
        report = future.result();
    else
        report.registryError = QStringLiteral("the transfer ended without a result");
    if (!report.ok())
        log(transferTexts(direction).threadProblem + QStringLiteral(": ") + report.problems().join(QStringLiteral("; ")));
    // Stored before the watcher is let go, so lastTransfer() is current once isTransferring()
    // turns false.
    m_lastTransfer = report;
    // release() clears m_transfer at once, which allows a new transfer. deleteLater() waits until
    // the watcher's own signal has returned before freeing it.
    m_transfer.release()->deleteLater(); // this runs inside its signal
    // The busy indicator is closed before any error box opens.
    busy.closeBusy();
    // A transfer that left something behind must not look like one that moved everything.
    if (!report.ok())
        showMessageBox(owner, transferFailureText(direction, report), MessageKind::Error);
}

// Example: a failed export gives "The configuration was not exported completely.", a blank line,
// then each problem on its own CRLF-separated line.
QString DesktopToolCommands::transferFailureText(TransferDirection direction, const ConfigurationTransferReport &report)
{
    const QString what = direction == TransferDirection::Export ? QStringLiteral("exported") : QStringLiteral("imported");
    return QStringLiteral("The configuration was not %1 completely.\r\n\r\n").arg(what)
           + report.problems().join(QStringLiteral("\r\n"));
}

} // namespace brindle
