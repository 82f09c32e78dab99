#include "site/retrieval/browser_page_access.h"

#include "platform/dispatcher/dispatcher.h"
#include "site/retrieval/page_retrieval.h"

namespace brindle {

BrowserPageAccess::BrowserPageAccess(PageRetrieval &retrieval, Dispatcher &dispatcher)
    : m_retrieval(retrieval)
    , m_dispatcher(dispatcher)
{
}

// Nothing may escape into the main thread's event loop: a failure there ends the
// call quietly and the worker sees the result of its previous call.
bool BrowserPageAccess::fetchPageSync(const QString &address, QStringList &lines)
{
    m_dispatcher.runInMainThread([&] {
        try {
            m_result = m_retrieval.openUrl(address, lines);
            switch (m_retrieval.runLoginCheck(lines)) {
            case PageRetrieval::LoginCheckResult::NotAsked:
                break;
            case PageRetrieval::LoginCheckResult::SignedIn:
                // What was read is the sign-in form, not the page: read the page itself.
                m_result = m_retrieval.openUrl(address, lines);
                m_retrieval.runLoginCheck(lines);
                break;
            case PageRetrieval::LoginCheckResult::Failed:
                m_result = false;
                lines.clear();
                break;
            }
        } catch (...) {
        }
    });
    return m_result;
}

bool BrowserPageAccess::clickSync(const QString &elementName, const QString &caption, QStringList &lines)
{
    m_dispatcher.runInMainThread([&] {
        try {
            m_result = m_retrieval.clickAndWait(elementName, caption, lines);
        } catch (...) {
        }
    });
    return m_result;
}

QString BrowserPageAccess::locationUrl()
{
    QString location;
    m_dispatcher.runInMainThread([&] {
        try {
            location = m_retrieval.browser().locationUrl();
        } catch (...) {
        }
    });
    return location;
}

void BrowserPageAccess::loginCheckSync()
{
    m_dispatcher.runInMainThread([&] {
        try {
            QStringList page;
            m_retrieval.readDocument(page);
            m_retrieval.runLoginCheck(page);
        } catch (...) {
        }
    });
}

} // namespace brindle
