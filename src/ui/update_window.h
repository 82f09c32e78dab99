#pragma once

#include "maintenance/update_check.h"

#include <QDialog>
#include <QFutureWatcher>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace brindle {

class DownloadOptions;
class Shell;

// "Check Updates": the installed version, the version the maker's site names and a
// log. Each showing and "Check" run the update check in a thread of the pool while
// the window stays responsive; "Check" and "Close" are disabled meanwhile, and the
// window cannot be closed until the check ends (its tries are bounded by the
// options' time-out). A newer version is shown in bold. The address the update file
// names is opened through the shell only when it is an http or https address, and
// kept for "Update Site" (the maker's home page until then).
class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    UpdateWindow(Shell &shell, const DownloadOptions &options, QWidget *owner = nullptr,
                 QString installedVersion = QString());
    ~UpdateWindow() override;

    // Starts a check unless one runs.
    void startCheck();
    bool isChecking() const { return m_checking; }
    // The address "Update Site" opens.
    const QString &siteAddress() const { return m_siteAddress; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class LogRelay;

    void addLogLine(const QString &line);
    void checkFinished();
    void setChecking(bool checking);

    Shell &m_shell;
    std::shared_ptr<const DownloadOptions> m_options;
    UpdateCheck m_check;
    QString m_siteAddress;
    bool m_checking = false;
    std::shared_ptr<LogRelay> m_relay;
    QFutureWatcher<UpdateCheckResult> m_watcher;

    QLabel *m_currentVersion = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QPushButton *m_checkButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};

} // namespace brindle
