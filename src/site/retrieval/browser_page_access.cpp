#include "site/retrieval/browser_page_access.h"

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

PageResult BrowserPageAccess::fetchPage(const QString &address)
{
    QStringList lines;
    QString problem;
    m_dispatcher.runInMainThread([&] {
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
    });
    return problem.isEmpty() ? PageResult::loaded(std::move(lines)) : PageResult::failed(problem);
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
PageResult BrowserPageAccess::click(const QString &elementName, const QString &caption)
{
    QStringList lines;
    bool clicked = false;
    QString problem;
    m_dispatcher.runInMainThread([&] {
        clicked = m_retrieval.clickAndWait(elementName, caption, lines);
        problem = m_retrieval.lastError();
        if (problem.isEmpty())
            problem = scopeProblem();
        if (!problem.isEmpty())
            log(problem);
    });
    if (!problem.isEmpty())
        return PageResult::failed(problem);
    if (!clicked) {
        problem = QStringLiteral("nothing to click: %1|%2").arg(elementName, caption);
        log(problem);
        return PageResult::failed(problem, std::move(lines));
    }
    return PageResult::loaded(std::move(lines));
}

QString BrowserPageAccess::locationUrl()
{
    QString location;
    m_dispatcher.runInMainThread([&] { location = m_retrieval.browser().locationUrl(); });
    return location;
}

void BrowserPageAccess::loginCheckSync()
{
    m_dispatcher.runInMainThread([&] {
        if (!scopeProblem().isEmpty())
            return;
        QStringList page;
        m_retrieval.readDocument(page);
        m_retrieval.runLoginCheck(page);
    });
}

// Main thread only.
QString BrowserPageAccess::scopeProblem() const
{
    const QString location = m_retrieval.browser().locationUrl();
    if (m_scope.allows(location))
        return {};
    return QStringLiteral("left the service: ") + location;
}

} // namespace brindle
