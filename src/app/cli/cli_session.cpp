/*
 * Runs the login, logout and group-list commands and the sign-in before a download through the
 * shared session classes, answering their prompts and window calls on the terminal. CliSession's
 * constructor wires the session state, service login, groups reader, group list and login
 * controller to each other and to TerminalPrompts. Credentials the session stores are held in
 * PendingCredentials and reach the settings store only through commit after a successful login.
 * groups and signInForDownload first load the stored user name and password into the session
 * state.
 */
#include "app/cli/cli_session.h"

#include "common/text_utils.h"
#include "platform/browser/browser.h"
#include "session/group_cache.h"
#include "settings/options/download_options.h"
#include "settings/store/program_settings.h"
#include "settings/store/settings_store.h"
#include "site/retrieval/page_retrieval.h"

namespace brindle {

namespace {

// Turns each CRLF pair into a lone newline, so "a\r\nb" prints as two lines with no stray carriage
// return.
QString terminalText(const QString &text)
{
    QString shown = text;
    return shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

TerminalPrompts::TerminalPrompts(QTextStream &out, QTextStream &err)
    : m_out(out)
    , m_err(err)
{
}

void TerminalPrompts::setCredentials(const QString &userName, const QString &password)
{
    m_userName = userName;
    m_password = password;
}

bool TerminalPrompts::messageBox(const QString &text, MessageKind kind, bool withCancel)
{
    // Confirmations print nothing and always count as accepted.
    if (kind == MessageKind::Confirmation)
        return true;
    (kind == MessageKind::Error ? m_err : m_out) << terminalText(text) << Qt::endl;
    // Ok of a box with Cancel would open a web page; a terminal declines.
    return !withCancel;
}

void TerminalPrompts::plainMessage(const QString &text)
{
    m_out << terminalText(text) << Qt::endl;
}

// Answers with the credentials given to setCredentials, with caching on, and never cancels; both
// are empty if setCredentials was not called.
bool TerminalPrompts::loginBox(const QString &, QString &userName, QString &password, bool &useCache)
{
    userName = m_userName;
    password = m_password;
    useCache = true;
    return true;
}

LoginChoice TerminalPrompts::chooseLogin(DownloadOptions &)
{
    return LoginChoice::Automatic;
}

void TerminalPrompts::openInWebBrowser(const QString &) {}

// The qualified names call the settings store's free functions; unqualified, they would resolve to
// this class's own overrides.
void PendingCredentials::commit() const
{
    brindle::storeUserName(m_userName);
    brindle::storePassword(m_password);
}

// Each member handed on here is declared in the header before the member that receives it, and so
// is built first; reordering those declarations would pass references to objects not yet built.
CliSession::CliSession(PageRetrieval &retrieval, DownloadOptions &options, QTextStream &out, QTextStream &err)
    : m_retrieval(retrieval)
    , m_options(options)
    , m_out(out)
    , m_err(err)
    , m_prompts(out, err)
    , m_service(retrieval, options, m_session)
    , m_reader(retrieval, options, &m_window)
    , m_groups({m_session, m_tree, m_reader, m_prompts, m_window, nullptr})
    , m_login({retrieval.browser(), options, m_session, m_service, m_groups, m_prompts, m_window, nullptr})
{
}

// On failure it returns 1 without commit, so the credentials stored earlier stay as they were.
int CliSession::login(const QString &userName, const QString &password)
{
    m_prompts.setCredentials(userName, password);
    m_options.lastLoginAutomated = true;
    m_login.automaticLogin();
    if (m_session.loginState() != LoginState::LoggedIn)
        return 1;
    m_credentials.commit();
    m_out << "Logged in as " << m_session.userName() << " (" << m_session.groupCount() << " groups)" << Qt::endl;
    return 0;
}

int CliSession::logout()
{
    m_login.logoutCommand();
    m_service.logoutFull();
    deleteSetting(QStringLiteral("Persistence"));
    m_out << "Logged out" << Qt::endl;
    return 0;
}

// The name is set even when the password is missing, so groups can tell an unknown account from a
// missing password.
bool CliSession::useStoredCredentials()
{
    const QString userName = readUserName();
    const QString password = readPassword();
    m_session.setUserName(userName);
    m_session.setPassword(password);
    return m_session.hasCredentials();
}

int CliSession::groups(bool refresh)
{
    const bool complete = useStoredCredentials();
    if (trim(m_session.userName()).isEmpty()) {
        m_err << "No account is stored; sign in with brindle-cli login first." << Qt::endl;
        return 1;
    }
    QStringList names;
    if (refresh) {
        if (!complete) {
            m_err << "No password is stored for " << m_session.userName() << "; sign in with brindle-cli login first."
                  << Qt::endl;
            return 1;
        }
        if (m_login.signIn() != LoginState::LoggedIn)
            return 1;
        names = m_reader.readMyGroups();
    } else {
        // Without refresh the cached list of the stored user is shown with no sign-in.
        names = GroupCache(m_session.userName()).load();
    }
    m_groups.fillGroupTree(names);
    // Only a freshly read list is saved back to the cache.
    if (refresh)
        m_groups.saveGroupTree();
    printGroups();
    return 0;
}

void CliSession::printGroups()
{
    if (m_tree.groupCount() == 0)
        m_out << "No groups for " << m_session.userName() << Qt::endl;
    for (int row = 0; row < m_tree.groupCount(); ++row)
        m_out << groupLine(m_tree.group(row)) << Qt::endl;
}

QString CliSession::groupLine(const GroupTreeModel::Group &group)
{
    return (group.checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + group.name
           + (group.favourite ? QStringLiteral(" (favourite)") : QString());
}

// The login check is installed first, so it is in place even when false is returned for missing
// credentials or a failed sign-in.
bool CliSession::signInForDownload()
{
    m_service.installLoginCheck();
    if (!useStoredCredentials())
        return false;
    m_out << "Signing in as " << m_session.userName() << Qt::endl;
    if (m_login.signIn() != LoginState::LoggedIn)
        return false;
    m_options.lastLoginAutomated = true;
    return true;
}

} // namespace brindle
