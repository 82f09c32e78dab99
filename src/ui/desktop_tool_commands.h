#pragma once

#include "maintenance/configuration_transfer.h"
#include "ui/tool_commands.h"

#include <QFutureWatcher>

#include <memory>

namespace brindle {

class Registry;
class Shell;

// Asks the user for a folder; empty when cancelled. Tests answer it themselves.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    virtual QString chooseFolder(QWidget *owner, const QString &caption) = 0;
};

// The desktop's folder dialog.
class DialogFolderChooser final : public FolderChooser {
public:
    QString chooseFolder(QWidget *owner, const QString &caption) override;
};

// The tool windows of the desktop program: the options dialog, the group name
// manager, the update window, the help, and the configuration export and import,
// which run in a thread of their own behind the busy window while the windows stay
// responsive.
class DesktopToolCommands final : public ToolCommands {
public:
    // registry: the one the configuration is exported from and imported into; the
    // settings' registry when none. programRoot: the program's folder of the
    // application data folder. All must outlive this object.
    DesktopToolCommands(Shell &shell, const DownloadOptions &options, FolderChooser &folders,
                        Registry *registry = nullptr, QString programRoot = programDataRoot());
    ~DesktopToolCommands() override;

    bool showOptions(QWidget *owner, DownloadOptions &options) override;
    void showGroupNameManager(QWidget *owner) override;
    void exportConfiguration(QWidget *owner, BusyIndicator &busy) override;
    void importConfiguration(QWidget *owner, BusyIndicator &busy) override;
    void checkForUpdates(QWidget *owner) override;
    void showHelp(QWidget *owner) override;

    // True while an export or import runs.
    bool isTransferring() const { return m_transfer != nullptr; }
    // How the last export or import ended; none before the first.
    const std::optional<ConfigurationTransferReport> &lastTransfer() const { return m_lastTransfer; }

private:
    void transfer(TransferDirection direction, QWidget *owner, BusyIndicator &busy);
    void transferFinished(TransferDirection direction, BusyIndicator &busy, QWidget *owner);
    static QString transferFailureText(TransferDirection direction, const ConfigurationTransferReport &report);

    Shell &m_shell;
    const DownloadOptions &m_options;
    FolderChooser &m_folders;
    Registry *m_registry;
    QString m_programRoot;
    std::unique_ptr<QFutureWatcher<ConfigurationTransferReport>> m_transfer;
    std::optional<ConfigurationTransferReport> m_lastTransfer;
};

} // namespace brindle
