#pragma once

#include "engine/driver/session_hooks.h"
#include "session/form_operations.h"
#include "site/retrieval/page_retrieval.h"

#include <QString>
#include <QStringList>

namespace brindle {

class DownloadOptions;
class SessionState;

// Signing in to the service inside the browser, and out again: the form login with
// its two fallbacks (the direct login and the login on whatever page asks for it),
// the extended login check, the logout addresses and the manual browsing switch.
// Main thread only. The credentials come from the session.
class ServiceLogin {
public:
    ServiceLogin(PageRetrieval &retrieval, DownloadOptions &options, SessionState &session);

    // One login through the service's login form; true when logged in. Sets the
    // session's login state and failure count. secure asks for the https address.
    bool formLogin(bool secure);
    // Login by one address with the credentials in its query; true when logged in.
    bool directLogin();
    // Fills and submits a login form the current page shows; true when the page no
    // longer asks for a login (also when it never did), unless it is the service's
    // login error page.
    bool securePageLogin();
    // The extended login check: does the page still show the login form?
    bool loginFormVisible();

    // The check after a worker's page fetch: signs in again when the page (its text
    // as read, and the browser's form) shows the password field. Without stored
    // credentials there is nothing to sign in with.
    PageRetrieval::LoginCheckResult loginCheck(const QStringList &page);
    // Makes loginCheck() the page retrieval's login check.
    void installLoginCheck();
    // What a run's workers ask of the session: the secure form login and clearing the cache.
    SessionHooks workerHooks();

    void logoutFull();
    void logoutShort();

    // The manual login lets the user see the pictures of the login pages.
    void beginManualBrowsing();
    void endManualBrowsing();

    FormOperations &forms() { return m_forms; }
    // The page buffer: the text of the last login step's page.
    const QStringList &page() const { return m_page; }

    // The login page's address; secure makes the first "http://" "https://" unless
    // the address holds "https://" already (both without regard to case).
    static QString loginAddress(const QString &address, bool secure);
    // The direct login's address, user name and password URL-encoded.
    static QString directLoginAddress(const QString &userName, const QString &password);
    static QString logoutFullAddress();
    static QString logoutShortAddress();

private:
    void fillLoginForm();
    bool clickSignIn();
    bool loginPageShown(bool signInClicked);
    bool onErrorAddress();
    void dump(const QString &fileName);
    void pause();

    PageRetrieval &m_retrieval;
    DownloadOptions &m_options;
    SessionState &m_session;
    FormOperations m_forms;
    QStringList m_page;
};

} // namespace brindle
