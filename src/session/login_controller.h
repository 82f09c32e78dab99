#pragma once

#include "common/login_state.h"

#include <QString>

namespace brindle {

class AccountGroups;
class Browser;
class ConsoleHost;
class DownloadOptions;
class ServiceLogin;
class SessionPrompts;
class SessionState;
class SessionWindow;

// The Login and Logout commands: the choice between the automatic and the manual
// login, the credential prompt, the automatic login with its fallbacks, and the
// manual login in the console window. Main thread only.
class LoginController {
public:
    struct Parts {
        Browser &browser;
        DownloadOptions &options;
        SessionState &session;
        ServiceLogin &service;
        AccountGroups &groups;
        SessionPrompts &prompts;
        SessionWindow &window;
        ConsoleHost *console = nullptr; // none in brindle-cli: no manual login
    };

    explicit LoginController(Parts parts);

    // The Login command, as options.loginProcess says: 0 automatic, 1 manual,
    // anything else asks with the login choice dialog.
    void loginCommand();
    // The Advanced Login command: the login choice dialog decides.
    void advancedLogin();
    // Asks for the credentials, stores them and signs in; ends with the group list.
    void automaticLogin();
    // The sign-in of the automatic login: the form login, and when it fails without
    // the form still showing, its two fallbacks. Shows the login error when all fail.
    // Returns the new login state.
    LoginState signIn();
    // The user signs in by hand in the console window and confirms it there.
    void manualLogin();
    // The Logout command: after a confirmation, the logged-out display and the group
    // marks saved to the cache. The service's session is left as it is.
    void logoutCommand();

    // The credential prompt. The values go in as the prompt's starting values and come
    // back as entered; true only when Ok was pressed with both filled in.
    bool askCredentials(QString &userName, QString &password, bool &useCache);

    // Texts shown by the login.
    static QString loginErrorText();
    static QString cancelledLoginText();

private:
    void runAutomatic();
    void runManual();

    Parts m_parts;
};

// False, after the matching error box, when the trimmed user name or password is empty.
bool validateCredentials(SessionPrompts &prompts, const QString &userName, const QString &password);

} // namespace brindle
