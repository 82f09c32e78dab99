/*
 * Runs the login and logout commands of the main window. loginCommand picks automatic login,
 * manual login or the advanced chooser from the loginProcess option. Automatic login asks for the
 * credentials, stores them in the session and signs in through the service, with fallback
 * attempts. Manual login lets the user sign in on the web page in the console window and takes the
 * user name back from it. Both paths end by handing the outcome to the account groups, and signIn
 * moves the session state from LoggingIn to LoggedIn or Failed.
 */
#include "session/login_controller.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "platform/browser/browser.h"
#include "session/account_groups.h"
#include "session/service_login.h"
#include "session/session_ports.h"
#include "session/session_state.h"
#include "settings/options/download_options.h"
#include "site/retrieval/event_wait.h"

namespace brindle {

namespace {

// Appended to both cancel messages.
const QString kWithoutCredentials = QStringLiteral(
    "\r\n\r\nPlease Note: If you dont provide the User Name and Password, \r\nyou cannot login to the Yahoo Groups and "
    "download the photos.");

QString emptyCredentialsText()
{
    return QStringLiteral("You havent provided the user name or password.\r\n\r\nPlease Note: If you dont provide the "
                          "User Name and Password, \r\nyou cannot login to the Yahoo Group and download the photos.");
}

QString cancelledAutoLoginText()
{
    return QStringLiteral("You have choosen to cancel the AutoLogin.") + kWithoutCredentials;
}

QString manualLoginText()
{
    return QStringLiteral("Please use your UserName and Password to login to Yahoo using the Web Interface.\r\n\r\n"
                          "If you do not manually login then you may not be able to download the pictures");
}

// The start page for the manual login, built from the service's group host.
QString groupHostAddress()
{
    return QStringLiteral("http://") + QLatin1String(hosts::GROUP_HOST);
}

} // namespace

LoginController::LoginController(Parts parts)
    : m_parts(parts)
{
}

QString LoginController::loginErrorText()
{
    return QStringLiteral("Login Error : Please check your Login and password.Please click Ok to check the correct "
                          "Login parameters from the Help Website.");
}

QString LoginController::cancelledLoginText()
{
    return QStringLiteral("You have choosen to cancel the Login.") + kWithoutCredentials;
}

void LoginController::loginCommand()
{
    switch (m_parts.options.loginProcess) {
    // 0 means automatic and 1 means manual; any other value, including negatives, opens the
    // chooser.
    case 0:
        runAutomatic();
        break;
    case 1:
        runManual();
        break;
    default:
        advancedLogin();
        break;
    }
}

void LoginController::advancedLogin()
{
    switch (m_parts.prompts.chooseLogin(m_parts.options)) {
    case LoginChoice::Automatic:
        runAutomatic();
        break;
    case LoginChoice::Manual:
        runManual();
        break;
    case LoginChoice::Cancelled:
        m_parts.prompts.plainMessage(cancelledLoginText());
        break;
    }
}

void LoginController::runAutomatic()
{
    // Recorded in the options before the login runs, even when it is later cancelled.
    m_parts.options.lastLoginAutomated = true;
    automaticLogin();
}

void LoginController::runManual()
{
    m_parts.options.lastLoginAutomated = false;
    manualLogin();
}

void LoginController::automaticLogin()
{
    SessionState &session = m_parts.session;
    SessionWindow &window = m_parts.window;
    // Reset to true first. If the credentials are refused, it stays true.
    session.setUseCachedGroups(true);
    QString userName = trim(session.userName());
    QString password = trim(session.password());
    bool useCache = true;
    // A cancel or an empty field ends here, and the session keeps its old name and password.
    if (!askCredentials(userName, password, useCache))
        return;
    session.setUseCachedGroups(useCache);
    session.setUserName(trim(userName));
    session.setPassword(trim(password));
    window.saveSection();

    window.setStatusText(QStringLiteral("Working"));
    if (m_parts.console)
        m_parts.console->flash();
    window.bringToFront();

    const LoginState state = signIn();
    log(QStringLiteral("Im after the login"));
    // The cache flag passed on is the one chosen in the dialog.
    m_parts.groups.afterLogin(state, session.useCachedGroups());
}

LoginState LoginController::signIn()
{
    SessionState &session = m_parts.session;
    ServiceLogin &service = m_parts.service;
    session.setLoginState(LoginState::LoggingIn);
    m_parts.window.openBusy(QStringLiteral("Log in..."), 1000);
    if (m_parts.options.clearCacheBeforeDownload)
        m_parts.browser.endSession();
    m_parts.window.setBusyStatus(QStringLiteral("Logging in. Please Wait.."));
    delay(std::chrono::milliseconds(0));

    // A full logout comes first, then a form login. If that fails and no form is shown, a short
    // logout and a second try follow, then a full logout and a try with the flag true. That is at
    // most three attempts, and one when the form stays visible.
    service.logoutFull();
    bool loggedIn = service.formLogin(false);
    // A refused password leaves the form on the page: the fallbacks would only repeat it.
    if (!loggedIn && !service.loginFormVisible()) {
        service.logoutShort();
        loggedIn = service.formLogin(false);
        if (!loggedIn) {
            service.logoutFull();
            loggedIn = service.formLogin(true);
        }
    }
    if (loggedIn) {
        session.setLoginState(LoginState::LoggedIn);
        return LoginState::LoggedIn;
    }
    // The help page opens only when the error box answers true; the state becomes Failed either
    // way.
    if (m_parts.prompts.messageBox(loginErrorText(), MessageKind::Error, true))
        m_parts.prompts.openInWebBrowser(AccountGroups::loginHelpAddress());
    session.setLoginState(LoginState::Failed);
    return LoginState::Failed;
}

bool LoginController::askCredentials(QString &userName, QString &password, bool &useCache)
{
    SessionPrompts &prompts = m_parts.prompts;
    QString enteredUser = userName;
    QString enteredPassword = password;
    // The dialog's cache choice starts as true, whatever useCache held before.
    bool enteredCache = true;
    bool failed = false;
    if (prompts.loginBox(QStringLiteral("Yahoo Login."), enteredUser, enteredPassword, enteredCache)) {
        userName = enteredUser;
        password = enteredPassword;
        useCache = enteredCache;
        if (trim(userName).isEmpty() || trim(password).isEmpty()) {
            prompts.plainMessage(emptyCredentialsText());
            failed = true;
        }
    } else {
        prompts.plainMessage(cancelledAutoLoginText());
        failed = true;
    }
    // Called in every case, also after a cancel, so an empty user name also gets the "valid User
    // Name" box after the earlier message. The result is true only when the dialog was accepted
    // with both fields filled.
    const bool valid = validateCredentials(prompts, userName, password);
    return !failed && valid;
}

void LoginController::manualLogin()
{
    ConsoleHost *console = m_parts.console;
    // Without a console host the manual login cannot run, so it is only logged.
    if (!console) {
        log(QStringLiteral("The manual login needs the console window"));
        return;
    }
    Browser &browser = m_parts.browser;
    console->setManualLoginMode(true);
    browser.navigate(groupHostAddress());
    m_parts.service.beginManualBrowsing();
    browser.navigate(groupHostAddress());
    m_parts.prompts.plainMessage(manualLoginText());

    // Manual browsing and the console mode are switched off before the result is looked at, on
    // cancel as well.
    const ManualLoginResult result = console->runManualLogin();
    m_parts.service.endManualBrowsing();
    console->setManualLoginMode(false);
    if (!result.finished) {
        m_parts.prompts.plainMessage(cancelledLoginText());
        return;
    }
    SessionState &session = m_parts.session;
    // No password is stored; only the user name and the cache choice come back from the manual
    // login.
    session.setLoginState(LoginState::LoggedIn);
    session.setUserName(trim(result.userName));
    session.setUseCachedGroups(result.useSavedGroups);
    m_parts.window.openBusy(QStringLiteral("Getting My Groups..."), 1000);
    m_parts.groups.afterLogin(LoginState::LoggedIn, session.useCachedGroups());
}

void LoginController::logoutCommand()
{
    // Nothing changes unless the confirmation box answers true.
    if (!m_parts.prompts.messageBox(QStringLiteral("Do you really want to logout ?"), MessageKind::Confirmation, true))
        return;
    m_parts.window.showLoggedOut();
    // The tree's marks are written into the cache after the window shows the logged-out state.
    m_parts.groups.saveGroupTree();
}

bool validateCredentials(SessionPrompts &prompts, const QString &userName, const QString &password)
{
    // Checked in order, so with both fields empty only the user name message appears.
    if (trim(userName).isEmpty()) {
        prompts.messageBox(QStringLiteral("Please enter a valid User Name"), MessageKind::Error, false);
        return false;
    }
    if (trim(password).isEmpty()) {
        prompts.messageBox(QStringLiteral("Please enter a valid password"), MessageKind::Error, false);
        return false;
    }
    return true;
}

} // namespace brindle
