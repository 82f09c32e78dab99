#include "site/retrieval/browser_page_access.h"

#include "common/exception_text.h"
#include "common/log.h"
#include "platform/dispatcher/dispatcher.h"
#include "site/retrieval/page_retrieval.h"

namespace brindle {

BrowserPageAccess::BrowserPageAccess(PageRetrieval &retrieval, Dispatcher &dispatcher, ServiceScope scope)
    : m_retrieval(retrieval)
    , m_dispatcher(dispatcher)
    , m_scope(std::move(scope))
{
}

bool BrowserPageAccess::fetchPageSync(const QString &address, QStringList &lines)
{
    m_lastError.clear();
    QString problem;
    const bool ran = runGuarded(QStringLiteral("loading ") + address, [&] {
        problem = loadPage(address, lines);
        // The login form of a page outside the service never gets the password.
        if (!scopeProblem().isEmpty())
            return;
        switch (m_retrieval.runLoginCheck(lines)) {
        case PageRetrieval::LoginCheckResult::NotAsked:
            break;
        case PageRetrieval::LoginCheckResult::SignedIn:
            // What was read is the sign-in form, not the page: read the page itself.
            problem = loadPage(address, lines);
            if (scopeProblem().isEmpty())
                m_retrieval.runLoginCheck(lines);
            break;
        case PageRetrieval::LoginCheckResult::Failed:
            problem = QStringLiteral("the service asked for a sign-in and signing in failed: ") + address;
            log(problem);
            break;
        }
    }, &lines);
    return ran && succeeded(problem, lines);
}

// Main thread only. Loads the page; empty when it really loaded within the scope,
// else why not (logged).
QString BrowserPageAccess::loadPage(const QString &address, QStringList &lines)
{
    if (!m_retrieval.openUrl(address, lines))
        return m_retrieval.lastError(); // logged where it arose
    const QString problem = scopeProblem();
    if (!problem.isEmpty())
        log(problem);
    return problem;
}

// Like the browser, the page is read whether or not the click found its element;
// a page that did not really load, or lies outside the scope, gives no lines.
bool BrowserPageAccess::clickSync(const QString &elementName, const QString &caption, QStringList &lines)
{
    m_lastError.clear();
    bool clicked = false;
    QString problem;
    const bool ran = runGuarded(QStringLiteral("clicking ") + elementName + QLatin1Char('|') + caption, [&] {
        clicked = m_retrieval.clickAndWait(elementName, caption, lines);
        problem = m_retrieval.lastError();
        if (problem.isEmpty())
            problem = scopeProblem();
        if (!problem.isEmpty())
            log(problem);
    }, &lines);
    if (!ran || !succeeded(problem, lines))
        return false;
    if (!clicked) {
        m_lastError = QStringLiteral("nothing to click: %1|%2").arg(elementName, caption);
        log(m_lastError);
    }
    return clicked;
}

QString BrowserPageAccess::locationUrl()
{
    QString location;
    runGuarded(QStringLiteral("reading the address"), [&] { location = m_retrieval.browser().locationUrl(); });
    return location;
}

QString BrowserPageAccess::lastError() const
{
    return m_lastError;
}

void BrowserPageAccess::loginCheckSync()
{
    runGuarded(QStringLiteral("the login check"), [&] {
        if (!scopeProblem().isEmpty())
            return;
        QStringList page;
        m_retrieval.readDocument(page);
        m_retrieval.runLoginCheck(page);
    });
}

bool BrowserPageAccess::runGuarded(const QString &doing, const std::function<void()> &call, QStringList *lines)
{
    try {
        m_dispatcher.runInMainThread(call);
        return true;
    } catch (...) {
        m_lastError = QStringLiteral("error while %1: %2").arg(doing, exceptionText(std::current_exception()));
        log(m_lastError);
        if (lines)
            lines->clear();
        return false;
    }
}

// Main thread only.
QString BrowserPageAccess::scopeProblem() const
{
    const QString location = m_retrieval.browser().locationUrl();
    if (m_scope.allows(location))
        return {};
    return QStringLiteral("left the service: ") + location;
}

bool BrowserPageAccess::succeeded(const QString &problem, QStringList &lines)
{
    if (problem.isEmpty())
        return true;
    m_lastError = problem;
    lines.clear();
    return false;
}

} // namespace brindle
