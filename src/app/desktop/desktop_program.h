#pragma once

#include "app/desktop/desktop_run_workers.h"
#include "platform/dispatcher/dispatcher.h"
#include "platform/sound/sound_player.h"
#include "session/group_tree_model.h"
#include "session/session_state.h"
#include "settings/options/download_options.h"
#include "ui/picture_viewer.h"
#include "ui/desktop_tool_commands.h"

#include <QObject>

#include <memory>

namespace brindle {

class AccountGroups;
class ConsoleWindow;
class DialogPrompts;
class LoginController;
class MainWindow;
class MyGroupsReader;
class PageRetrieval;
class ServiceLogin;
class Shell;
class WebEngineBrowser;

// The desktop program as a whole: it creates, in this order, the main window (whose
// start-up shows the About window and the support message and reads the options, the
// section and the stored credentials), the busy window and the console window with the
// program's one browser, and wires the login, the group list and the download runs to
// them. Closing the main window ends it.
class DesktopProgram : public QObject {
    Q_OBJECT
public:
    // Every open of a folder, a web page or a mail address goes through shell.
    explicit DesktopProgram(Shell &shell, QObject *parent = nullptr);
    ~DesktopProgram() override;

    // Creates the windows and shows the main window (the start-up's modal windows first).
    void start();
    // start(), then the event loop until the main window has closed; the exit code.
    int run();

    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    ConsoleWindow *consoleWindow() const { return m_console.get(); }
    WebEngineBrowser *browser() const { return m_browser.get(); }
    DownloadOptions &options() { return m_options; }
    SessionState &session() { return m_session; }
    GroupTreeModel &groupTree() { return m_tree; }

signals:
    // The main window has closed; the program is ready to end.
    void finished();

private:
    void createConsole();
    void placeMainWindow();

    Shell &m_shell;
    CompanionViewer m_viewer;
    QtSoundPlayer m_sound;
    DownloadOptions m_options;
    DialogFolderChooser m_folders;
    DesktopToolCommands m_tools{m_shell, m_options, m_folders};
    SettingsCredentialStore m_credentials;
    SessionState m_session{m_credentials};
    GroupTreeModel m_tree;
    DesktopRunWorkers m_workers;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<WebEngineBrowser> m_browser;
    std::unique_ptr<ConsoleWindow> m_console;
    std::unique_ptr<PageRetrieval> m_retrieval;
    std::unique_ptr<QtDispatcher> m_dispatcher;
    std::unique_ptr<DialogPrompts> m_prompts;
    std::unique_ptr<ServiceLogin> m_service;
    std::unique_ptr<MyGroupsReader> m_reader;
    std::unique_ptr<AccountGroups> m_groups;
    std::unique_ptr<LoginController> m_login;
};

} // namespace brindle
