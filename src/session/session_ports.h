#pragma once

#include <QString>

namespace brindle {

class DownloadOptions;

// What the login and the group list need of the windows. The session logic works
// through these, so it runs without widgets in tests and in brindle-cli; the
// dialogs and windows of the desktop program implement them.

// The kinds of the program's message box, with their stored numbers.
enum class MessageKind {
    Warning = 0,
    Error = 1,
    Information = 2,
    Confirmation = 3,
};

// The answer of the login choice dialog.
enum class LoginChoice { Automatic, Manual, Cancelled };

// Questions and messages to the user.
class SessionPrompts {
public:
    virtual ~SessionPrompts() = default;

    // The message box; true when it was closed with Ok.
    virtual bool messageBox(const QString &text, MessageKind kind, bool withCancel) = 0;
    // The plain message: the text and one OK button.
    virtual void plainMessage(const QString &text) = 0;
    // The password box in its login form. The three values go in as the fields'
    // starting values and come back as entered; true for Ok (the values are left
    // alone otherwise).
    virtual bool loginBox(const QString &title, QString &userName, QString &password, bool &useCache) = 0;
    // The login choice dialog. It edits options.loginProcess and saves the options.
    virtual LoginChoice chooseLogin(DownloadOptions &options) = 0;
    // Opens a web address in the user's own web browser.
    virtual void openInWebBrowser(const QString &address) = 0;
};

// The main window as the session sees it: its logged-in display, status panel and
// busy window.
class SessionWindow {
public:
    virtual ~SessionWindow() = default;

    virtual void showLoggedIn() = 0;
    virtual void showLoggedOut() = 0;
    // The second panel of the status bar.
    virtual void setStatusText(const QString &text) = 0;
    // The busy window: a caption, one status line and a count.
    virtual void openBusy(const QString &caption, int count) = 0;
    virtual void setBusyStatus(const QString &text) = 0;
    virtual void setBusyCaption(const QString &caption) = 0;
    virtual void resetBusy() = 0;
    // Stores the section shown in the main window.
    virtual void saveSection() = 0;
    // The add-groups command, as if its button had been clicked.
    virtual void addGroups() = 0;
    // Shows the main window, brings it to the front and gives it the focus.
    virtual void bringToFront() = 0;
};

// What the manual login brings back from the console window.
struct ManualLoginResult {
    bool finished = false;     // "Finished With Manual Login" (false: "Cancel")
    QString userName;          // the login panel's user name box, as typed
    bool useSavedGroups = true; // "Use saved My Groups ( uncheck for updating groups)"
};

// The console browser window.
class ConsoleHost {
public:
    virtual ~ConsoleHost() = default;

    // Shows the window and hides it again at once.
    virtual void flash() = 0;
    // The login panel and the address box, on for the manual login.
    virtual void setManualLoginMode(bool on) = 0;
    // Shows the window modally until the user finishes or cancels the manual login.
    virtual ManualLoginResult runManualLogin() = 0;
    virtual void hideConsole() = 0;
};

} // namespace brindle
