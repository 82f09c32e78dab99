/*
 * Runs an UpdateCheck in a pool thread and shows its outcome in a dialog. Log lines written during
 * the check go through LogRelay as queued calls, so they reach the widgets in the window's thread.
 * The QFutureWatcher calls checkFinished there when the task ends. The options and the relay are
 * shared with the task, so they outlive the window if the check does. m_checking blocks a second
 * start, Escape and closing until the check ends.
 */
#include "ui/update_window.h"

#include "platform/shell/shell.h"
#include "platform/tasks/background_task.h"
#include "settings/options/download_options.h"
#include "ui/named_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

namespace brindle {

// Hands the check's log lines, written in the pool's thread, to the window in the
// order they were written. The window detaches itself when it goes, so a check that
// outlives it writes nowhere.
class UpdateWindow::LogRelay final : public UpdateLog {
public:
    explicit LogRelay(UpdateWindow *window)
        : m_window(window)
    {
    }

    void detach()
    {
        // Holding the mutex means a post either runs before the detach, or sees the null pointer
        // and queues nothing.
        const std::lock_guard lock(m_mutex);
        m_window = nullptr;
    }

    void clear() override
    {
        // Clearing is queued like the lines, so it keeps its place among them.
        post([](UpdateWindow *window) { window->m_log->clear(); });
    }
    void addLine(const QString &line) override
    {
        post([line](UpdateWindow *window) { window->addLogLine(line); });
    }

private:
    template <typename Action>
    void post(Action action)
    {
        const std::lock_guard lock(m_mutex);
        if (UpdateWindow *window = m_window)
            QMetaObject::invokeMethod(window, [window, action] { action(window); }, Qt::QueuedConnection);
    }

    // This guards m_window between the pool's thread and the window's thread.
    std::mutex m_mutex;
    UpdateWindow *m_window;
};

UpdateWindow::UpdateWindow(Shell &shell, const DownloadOptions &options, QWidget *owner, QString installedVersion)
    : QDialog(owner)
    , m_shell(shell)
    , m_options(std::make_shared<const DownloadOptions>(options))
    , m_check(m_options.get(), std::move(installedVersion))
    , m_siteAddress(makerHomePage())
    , m_relay(std::make_shared<LogRelay>(this))
{
    setWindowTitle(QStringLiteral("Check Updates"));
    auto *heading = namedWidget<QLabel>("lblHeading", QStringLiteral("Update Notification Center"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    auto *picture = namedWidget<QLabel>("imgPicture", QString(), this);
    picture->setPixmap(QApplication::windowIcon().pixmap(48, 48));

    m_currentVersion = namedWidget<QLabel>("lblCurrentVersion", QString(), this);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("memLog"));
    m_log->setReadOnly(true);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_checkButton = namedButton(QStringLiteral("Check"), "btCheck", this, AutoDefault::Off);
    m_closeButton = namedButton(QStringLiteral("Close"), "btClose", this, AutoDefault::Off);
    auto *site = namedButton(QStringLiteral("Update Site"), "btOpenSite", this, AutoDefault::Off);
    connect(m_checkButton, &QPushButton::clicked, this, &UpdateWindow::startCheck);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(site, &QPushButton::clicked, this, [this] { m_shell.openAddress(m_siteAddress); });
    // The watcher lives in the window's thread, so checkFinished runs there.
    connect(&m_watcher, &QFutureWatcher<UpdateCheckResult>::finished, this, &UpdateWindow::checkFinished);

    auto *versions = new QGridLayout;
    versions->addWidget(new QLabel(QStringLiteral("Installed Version :"), this), 0, 0);
    versions->addWidget(namedWidget<QLabel>("lblInstalledVersion",
                                            shownVersion(m_check.installedVersion()), this), 0, 1);
    versions->addWidget(new QLabel(QStringLiteral("Current Version :"), this), 1, 0);
    versions->addWidget(m_currentVersion, 1, 1);
    versions->setColumnStretch(1, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(heading, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_checkButton);
    buttons->addWidget(site);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(versions);
    layout->addWidget(m_log, 1);
    layout->addLayout(buttons);
    resize(460, 340);
}

UpdateWindow::~UpdateWindow()
{
    // A check still running (the program is ending) finishes in the pool and writes nowhere.
    m_relay->detach();
}

void UpdateWindow::startCheck()
{
    if (isChecking())
        return;
    setChecking(true);
    // The check, the options and the relay are copied into the task, so it holds its own
    // references for as long as it runs.
    const UpdateCheck check = m_check;
    std::shared_ptr<const DownloadOptions> options = m_options; // kept alive while the check runs
    std::shared_ptr<LogRelay> relay = m_relay;
    m_watcher.setFuture(startInBackground<UpdateCheckResult>(
        [check, options, relay](QPromise<UpdateCheckResult> &) { return check.run(*relay); },
        [](const QString &) { return UpdateCheckResult{}; }));
}

void UpdateWindow::addLogLine(const QString &line)
{
    m_log->appendPlainText(line);
}

void UpdateWindow::checkFinished()
{
    // If the task produced no result, an empty result is used, and only the buttons are enabled
    // again.
    const UpdateCheckResult result = m_watcher.future().resultCount() > 0 ? m_watcher.result() : UpdateCheckResult{};
    if (result.reached) {
        const UpdateEvaluation &evaluation = result.evaluation;
        if (evaluation.currentVersion) {
            m_currentVersion->setText(shownVersion(*evaluation.currentVersion));
            QFont font = m_currentVersion->font();
            // Bold is set or cleared each time, so a later check without a newer version undoes an
            // earlier bold.
            font.setBold(evaluation.newVersion);
            m_currentVersion->setFont(font);
        }
        // Only a web address is opened, and it is kept as the address that Update Site opens.
        if (!evaluation.addressToOpen.isEmpty() && isWebAddress(evaluation.addressToOpen)) {
            m_siteAddress = evaluation.addressToOpen;
            m_shell.openAddress(m_siteAddress);
        }
        if (!evaluation.refusedAddress.isEmpty())
            addLogLine(QStringLiteral("Not opened, not a web address: ") + evaluation.refusedAddress);
    }
    // This runs whether or not the site was reached, so the window can always be closed again.
    setChecking(false);
}

void UpdateWindow::setChecking(bool checking)
{
    m_checking = checking;
    m_checkButton->setEnabled(!checking);
    m_closeButton->setEnabled(!checking);
}

void UpdateWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising; only a
    // show called by the program starts a check.
    if (!event->spontaneous())
        startCheck();
}

void UpdateWindow::closeEvent(QCloseEvent *event)
{
    if (isChecking())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void UpdateWindow::reject()
{
    // Escape leads here; while a check runs it is ignored, just as closing the window is.
    if (!isChecking())
        QDialog::reject();
}

} // namespace brindle
