#pragma once

#include "maintenance/folder_copy.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>

namespace brindle {

class Registry;

enum class TransferDirection { Export, Import };

// The export file in the configuration folder.
inline constexpr char kRegistryExportFileName[] = "registry.reg";

// appDataFolder() + "Brindle2/": the program's folder in the application data
// folder (the options, the per-group records, the data files).
QString programDataRoot();

// What an export or import came to. The two steps are independent: a failed
// registry step does not keep the folder copy from running.
struct ConfigurationTransferReport {
    TransferDirection direction = TransferDirection::Export;
    QString refused;           // why nothing was read or written at all; empty when the steps ran
    bool registryOk = false;
    QString registryError;     // why the registry step failed; empty when it did not
    int valuesWritten = 0;     // import: values read into the registry
    QStringList leftOut;       // export: keys and values the file cannot carry
    FolderCopyResult files;

    bool ok() const { return refused.isEmpty() && registryOk && leftOut.isEmpty() && files.ok; }
    // refused, registryError, what was left out, then the copy's problems.
    QStringList problems() const;
};

// Texts of the commands that run a transfer, for the windows around it.
struct TransferTexts {
    QString folderDialogCaption; // "Select a configuration save Dir"
    QString busyCaption;         // "Exporting..."
    QString busyStatus;          // "Exporting the Configuration Files..."
    QString threadProblem;       // "Problem with Export Thread" (the log line)
};
TransferTexts transferTexts(TransferDirection direction);

// An export of the configuration to a folder, or an import from one.
//
// Export: the registry key HKEY_CURRENT_USER\Software\Brindle2 (created when
// missing) with all its subkeys goes to folder + "registry.reg" (a REGEDIT4 file,
// readable by the user alone), then programDataRoot() is copied onto the folder.
// Import: folder + "registry.reg" is read into the registry, then the folder is
// copied onto programDataRoot(). Nothing running is reloaded: imported settings take
// effect when next read.
//
// "registry.reg" at the top of a folder is never part of the copy, so an export
// never overwrites the file it has just written with an older one, and an import
// leaves no stale export file in the program's folder. Every problem is logged and
// reported; none stops the other step.
//
// Before either step, a folder that cannot be what the transfer asks for is refused
// (the report's refused says why) and nothing is read or written: a folder on a
// pseudo file system or in /dev; for an import, one that is not a folder or holds no
// plain "registry.reg" at its top (so no other folder, a whole home, is poured into
// the program's folder); for an export, the program's folder or one inside it.
class ConfigurationTransfer {
public:
    ConfigurationTransfer(TransferDirection direction, QString configurationFolder, Registry &registry,
                          QString programRoot = programDataRoot());

    TransferDirection direction() const { return m_direction; }
    const QString &configurationFolder() const { return m_folder; }
    const QString &programRoot() const { return m_programRoot; }

    using Progress = std::function<void(const QString &text)>;
    // Runs the transfer in the calling thread. progress receives a line per step
    // (the file being copied); stopRequested is asked between files.
    ConfigurationTransferReport run(const Progress &progress = {},
                                    const std::function<bool()> &stopRequested = {}) const;

private:
    // Why the transfer cannot start; empty when it can.
    QString refusal() const;
    bool exportRegistry(ConfigurationTransferReport &report) const;
    bool importRegistry(ConfigurationTransferReport &report) const;

    TransferDirection m_direction;
    QString m_folder;
    Registry &m_registry;
    QString m_programRoot;
};

// Runs the transfer in a thread of its own, as the menu commands do while the
// busy window waits. The future's progress text follows the steps; its one result
// is the report; cancelling it stops the copy between files. Watch it with a
// QFutureWatcher; the thread ends by itself. The registry must outlive it.
QFuture<ConfigurationTransferReport> startConfigurationTransfer(const ConfigurationTransfer &transfer);

} // namespace brindle
