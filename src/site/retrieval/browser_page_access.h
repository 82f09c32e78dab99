#pragma once

#include "site/page_access.h"

namespace brindle {

class Dispatcher;
class PageRetrieval;

// A worker's way to the browser: every call runs in the main thread through the
// dispatcher while the worker waits. One object per worker; it keeps the result of
// its last call, which a call that fails in the main thread returns again.
class BrowserPageAccess final : public PageAccess {
public:
    BrowserPageAccess(PageRetrieval &retrieval, Dispatcher &dispatcher);

    // OpenURL, then the login check (in LoginMode, back to BrowseMode after it). When
    // the page was a sign-in form and the check signed in again, the page is loaded
    // once more and that load's result counts; when signing in failed, the fetch fails.
    bool fetchPageSync(const QString &address, QStringList &lines) override;
    bool clickSync(const QString &elementName, const QString &caption, QStringList &lines) override;
    QString locationUrl() override;
    // The login check alone, as the sections run it between their page fetches.
    void loginCheckSync();

private:
    PageRetrieval &m_retrieval;
    Dispatcher &m_dispatcher;
    bool m_result = false;
};

} // namespace brindle
