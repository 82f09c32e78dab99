#pragma once

#include "site/model/service_scope.h"
#include "site/page_access.h"

#include <functional>

namespace brindle {

class Dispatcher;
class PageRetrieval;

// A worker's way to the browser: every call runs in the main thread through the
// dispatcher while the worker waits. One object per worker and run. A page counts
// only when it really loaded and its final address lies within the run's scope;
// anything else is a failed fetch with no lines and its reason.
class BrowserPageAccess final : public PageAccess {
public:
    BrowserPageAccess(PageRetrieval &retrieval, Dispatcher &dispatcher, ServiceScope scope);

    // OpenURL, then the login check (in LoginMode, back to BrowseMode after it), which
    // runs only on a page of the scope. When the page was a sign-in form and the check
    // signed in again, the page is loaded once more and that load counts; when signing
    // in failed, the fetch fails.
    PageResult fetchPage(const QString &address) override;
    PageResult click(const QString &elementName, const QString &caption) override;
    QString locationUrl() override;
    // The login check alone, as the sections run it between their page fetches.
    void loginCheckSync();

    const ServiceScope &scope() const { return m_scope; }

private:
    // Why the page now shown is not one of the run's pages; empty when it is.
    QString scopeProblem() const;
    // Loads the page in the main thread; empty when it really loaded within the scope, else why not.
    QString loadPage(const QString &address, QStringList &lines);

    PageRetrieval &m_retrieval;
    Dispatcher &m_dispatcher;
    const ServiceScope m_scope;
};

} // namespace brindle
