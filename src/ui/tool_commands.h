#pragma once

#include <QString>

class QWidget;

namespace brindle {

class BusyIndicator;
class DownloadOptions;

// The main window's commands of the options and tools: the options dialog, the group
// name manager, configuration export and import, the update check and the help. The
// main window calls them through this one seam.
class ToolCommands {
public:
    virtual ~ToolCommands() = default;

    // "Downloader Options". The options are saved before; true when the dialog stored
    // new values (the main window then reads them again).
    virtual bool showOptions(QWidget *owner, DownloadOptions &options) = 0;
    // "Cached Group Names && URLs".
    virtual void showGroupNameManager(QWidget *owner) = 0;
    // "Export Configuration Data" and "Import Configuration Data", behind the busy window.
    virtual void exportConfiguration(QWidget *owner, BusyIndicator &busy) = 0;
    virtual void importConfiguration(QWidget *owner, BusyIndicator &busy) = 0;
    // "Check for Updates", also a second after a start on which the check is due.
    virtual void checkForUpdates(QWidget *owner) = 0;
    // "Help Contents", the start dialog's "Help", and the help on the first run.
    virtual void showHelp(QWidget *owner) = 0;
};

} // namespace brindle
