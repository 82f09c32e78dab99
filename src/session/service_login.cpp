/*
 * Drives the browser through the service's login and logout pages. formLogin loads the configured
 * login address and fills the user, password and save-password fields from the session. It clicks
 * sign-in and, if the login page still shows, tries directLogin and then securePageLogin,
 * recording the outcome in the session. loginCheck is installed into the page retrieval so that
 * any fetched page naming the password field triggers a new securePageLogin. Every step reads into
 * the one page buffer m_page, which dump writes out with secrets hidden.
 */
#include "session/service_login.h"

#include "common/log.h"
#include "common/pacing.h"
#include "common/secret_text.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "session/session_state.h"
#include "settings/diagnostics/page_dump.h"
#include "settings/options/download_options.h"
#include "site/retrieval/event_wait.h"

#include <QUrl>

#include <algorithm>
#include <exception>

namespace brindle {

namespace {

QString loginHostAddress()
{
    return QStringLiteral("http://") + QLatin1String(hosts::LOGIN_HOST);
}

// The login host without its top-level domain ("login.yahoo").
QString loginHostStem()
{
    const QString host = QLatin1String(hosts::LOGIN_HOST);
    // Drops the last dot and what follows, "a.b.c" giving "a.b"; a host without a dot is kept
    // whole, since left(-1) returns the full string.
    return host.left(host.lastIndexOf(QLatin1Char('.')));
}

QString encoded(const QString &value)
{
    // Percent-encoding the UTF-8 bytes keeps '&', '=' and spaces in a password from breaking the
    // query.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

ServiceLogin::ServiceLogin(PageRetrieval &retrieval, DownloadOptions &options, SessionState &session)
    : m_retrieval(retrieval)
    , m_options(options)
    , m_session(session)
    , m_forms(retrieval)
{
}

QString ServiceLogin::loginAddress(const QString &address, bool secure)
{
    if (!secure || containsText(address, QStringLiteral("https://")))
        return address;
    const qsizetype at = address.indexOf(QLatin1String("http://"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return address;
    return address.left(at) + QStringLiteral("https://") + address.mid(at + 7);
}

QString ServiceLogin::directLoginAddress(const QString &userName, const QString &password)
{
    return loginHostAddress() + QStringLiteral("/config/login?.tries=1&.src=ym&.intl=us&login=") + encoded(userName)
           + QStringLiteral("&passwd=") + encoded(password);
}

QString ServiceLogin::logoutFullAddress()
{
    return loginHostAddress() + QStringLiteral("/config/login?logout=1&.intl=us&.src=&.partner=&.direct=1&.done=http%3A//")
           + QLatin1String(hosts::LOGIN_HOST) + QStringLiteral("/config/login");
}

QString ServiceLogin::logoutShortAddress()
{
    return loginHostAddress() + QStringLiteral("/config/login?logout=1");
}

bool ServiceLogin::formLogin(bool secure)
{
    // loginMode is left again through browseMode on both the success and the failure path.
    m_retrieval.loginMode();
    m_retrieval.navigateAndRead(loginAddress(m_options.autoLoginUrl, secure), m_page);
    dump(QStringLiteral("login.html"));
    fillLoginForm();
    const bool clicked = clickSignIn();
    dump(QStringLiteral("afterButtonClick.html"));
    pause();

    // Short-circuit order: the fallbacks run only while the login page still shows.
    // securePageLogin works on whatever page directLogin left in the browser.
    const bool success = !loginPageShown(clicked) || directLogin() || securePageLogin();
    if (success) {
        m_session.setLoginState(LoginState::LoggedIn);
        m_session.resetLoginFailures();
    } else {
        m_session.setLoginState(LoginState::Failed);
        m_session.countLoginFailure();
    }
    m_retrieval.browseMode();
    return success;
}

// A form that was never submitted has not logged anyone in, whatever the address
// says (a login page that failed to load shows no form and no login address).
bool ServiceLogin::loginPageShown(bool signInClicked)
{
    const QString location = m_retrieval.browser().locationUrl();
    const QString errorAddress = m_options.autoLoginErrorUrl;
    // With extendedLoginCheck off, loginFormVisible is always false, so only the click and the
    // error address decide.
    return !signInClicked || containsText(location, errorAddress) || sameText(trim(location), trim(errorAddress))
           || loginFormVisible();
}

bool ServiceLogin::directLogin()
{
    // The login host is loaded before the credential address.
    m_retrieval.navigateAndRead(loginHostAddress(), m_page);
    m_retrieval.navigateAndRead(directLoginAddress(m_session.userName(), m_session.password()), m_page);
    const QString location = m_retrieval.browser().locationUrl();
    // Success needs the final address to leave the login host, matched by its stem so that any
    // top-level domain counts.
    return !containsText(location, loginHostStem()) && !loginFormVisible();
}

// The service's error address is no login, with or without a form on it: a refused
// sign-in that lands on a page without the form must not count as logged in.
bool ServiceLogin::securePageLogin()
{
    // With no password field there is nothing to submit; the current page is judged as it stands.
    if (!m_forms.hasInputField(m_options.autoLoginPasswordField))
        return !onErrorAddress() && !loginFormVisible();
    dump(QStringLiteral("SecBeforeButtonClick-2.html"));
    fillLoginForm();
    // A failed click means no submission, so no check of the address is made.
    if (!clickSignIn())
        return false;
    dump(QStringLiteral("SecAfterButtonClick-2.html"));
    pause();
    return !onErrorAddress() && !loginFormVisible();
}

bool ServiceLogin::onErrorAddress()
{
    return containsText(m_retrieval.browser().locationUrl(), m_options.autoLoginErrorUrl);
}

bool ServiceLogin::loginFormVisible()
{
    if (!m_options.extendedLoginCheck)
        return false;
    return m_forms.hasInputField(m_options.autoLoginSignInName) || m_forms.hasInputField(m_options.autoLoginPasswordField);
}

PageRetrieval::LoginCheckResult ServiceLogin::loginCheck(const QStringList &page)
{
    // A page whose text never names the password field cannot hold it; asking the
    // browser about the forms of every page would slow every run down.
    const QString field = trim(m_options.autoLoginPasswordField);
    // The plain text scan runs first because it is cheap; the browser's form query below runs only
    // when the text mentions the field.
    const bool mentioned = std::any_of(page.begin(), page.end(),
                                       [&](const QString &line) { return containsText(line, field); });
    // Order matters: without credentials, or without a mention, the browser is never asked.
    if (!m_session.hasCredentials() || !mentioned || !m_forms.hasInputField(field))
        return PageRetrieval::LoginCheckResult::NotAsked;
    log(QStringLiteral("The page asks for a login; signing in again"));
    if (securePageLogin())
        return PageRetrieval::LoginCheckResult::SignedIn;
    log(QStringLiteral("Signing in again failed"));
    return PageRetrieval::LoginCheckResult::Failed;
}

void ServiceLogin::installLoginCheck()
{
    // The lambda keeps this, so this object must outlive every page fetch that can call the check.
    m_retrieval.setLoginCheck([this](const QStringList &page) { return loginCheck(page); });
}

SessionHooks ServiceLogin::workerHooks()
{
    SessionHooks hooks;
    // A worker's relogin always asks for the https login address.
    hooks.relogin = [this] { return formLogin(true); };
    hooks.clearCache = [this] { m_retrieval.browser().clearCache(); };
    return hooks;
}

void ServiceLogin::logoutFull()
{
    m_retrieval.loginMode();
    m_retrieval.navigateAndRead(logoutFullAddress(), m_page);
}

void ServiceLogin::logoutShort()
{
    m_retrieval.loginMode();
    m_retrieval.navigateAndRead(logoutShortAddress(), m_page);
}

void ServiceLogin::beginManualBrowsing()
{
    Browser &browser = m_retrieval.browser();
    browser.setDownloadControl(DownloadControl::LoginMode);
    browser.setLoadImages(true);
    // A browser that has loaded nothing yet is not refreshed.
    if (!trim(browser.locationUrl()).isEmpty())
        browser.refreshDefault();
}

void ServiceLogin::endManualBrowsing()
{
    Browser &browser = m_retrieval.browser();
    browser.setDownloadControl(DownloadControl::BrowseMode);
    browser.setLoadImages(false);
    // Stopping first ends any login page still loading before the refresh under the browse
    // settings.
    browser.stop();
    browser.refresh();
}

void ServiceLogin::fillLoginForm()
{
    m_forms.setFieldValue(m_options.autoLoginUserNameField, trim(m_session.userName()));
    m_forms.setFieldValue(m_options.autoLoginPasswordField, trim(m_session.password()));
    // The save-password box is always checked, whatever the user chose elsewhere.
    m_forms.setFieldChecked(m_options.autoLoginSavePasswordField, true);
}

// By caption first; by name only when no element carries the caption.
bool ServiceLogin::clickSignIn()
{
    // Tried first with an empty name and the caption, then with the name and an empty caption.
    if (m_retrieval.clickAndWait(QString(), m_options.autoLoginSignInText, m_page))
        return true;
    return m_retrieval.clickAndWait(m_options.autoLoginSignInName, QString(), m_page);
}

// Page copies never hold the password, even when a page echoes it back.
void ServiceLogin::dump(const QString &fileName)
{
    // The flag is checked here, so dumpLines gets a fixed true.
    if (m_options.debugDownloads)
        dumpLines(true, fileName, withSecretsHidden(m_page));
}

void ServiceLogin::pause()
{
    delay(currentPacing().loginPause);
}

} // namespace brindle
