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
// anything else, a call that throws included, is a failed fetch with empty lines
// and its reason in lastError().
class BrowserPageAccess final : public PageAccess {
public:
    BrowserPageAccess(PageRetrieval &retrieval, Dispatcher &dispatcher, ServiceScope scope);

    // OpenURL, then the login check (in LoginMode, back to BrowseMode after it), which
    // runs only on a page of the scope. When the page was a sign-in form and the check
    // signed in again, the page is loaded once more and that load counts; when signing
    // in failed, the fetch fails.
    bool fetchPageSync(const QString &address, QStringList &lines) override;
    bool clickSync(const QString &elementName, const QString &caption, QStringList &lines) override;
    QString locationUrl() override;
    QString lastError() const override;
    // The login check alone, as the sections run it between their page fetches.
    void loginCheckSync();

    const ServiceScope &scope() const { return m_scope; }

private:
    // Runs the call in the main thread. A call that throws is a failure whose reason
    // is what it threw (after `doing`); the lines, when given, are cleared.
    bool runGuarded(const QString &doing, const std::function<void()> &call, QStringList *lines = nullptr);
    // Why the page now shown is not one of the run's pages; empty when it is.
    QString scopeProblem() const;
    // Loads the page in the main thread; empty when it really loaded within the scope, else why not.
    QString loadPage(const QString &address, QStringList &lines);
    // False (no lines, lastError() = problem) for a problem, else true.
    bool succeeded(const QString &problem, QStringList &lines);

    PageRetrieval &m_retrieval;
    Dispatcher &m_dispatcher;
    const ServiceScope m_scope;
    QString m_lastError;
};

} // namespace brindle
