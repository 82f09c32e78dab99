#pragma once

#include "platform/browser/browser.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace brindle {

// Loads pages into the browser and copies their HTML into lines. Main thread only;
// the waits keep processing events, so other main-thread work may run meanwhile.
class PageRetrieval {
public:
    // The most text a page may hold in memory, in characters (a page is not a file).
    static constexpr qsizetype kDefaultPageSizeLimit = 32 * 1024 * 1024;

    explicit PageRetrieval(Browser &browser);
    ~PageRetrieval();
    PageRetrieval(const PageRetrieval &) = delete;
    PageRetrieval &operator=(const PageRetrieval &) = delete;

    Browser &browser() { return m_browser; }

    // Loads the address and copies the document into lines. True only for a page that
    // really loaded: the final answer was 2xx, the load neither failed nor was cut, the
    // engine shows no error page of its own, it finished within the page wait limit and
    // fits the size limit. Otherwise false, no lines, and lastError() says why.
    bool openUrl(const QString &address, QStringList &lines);
    // Clicks the form element found by caption or name, lets the result load and
    // copies it into lines. Returns whether an element was clicked; whether the page
    // that followed loaded is pageProblem()'s to say.
    bool clickAndWait(const QString &elementName, const QString &caption, QStringList &lines);
    // Clicks the first form element whose value is the caption or whose name is the
    // name (trimmed, without regard to case; the caption test first).
    bool clickFormButton(const QString &elementName, const QString &caption);
    // The navigation the login uses: load, settle, read.
    bool navigateAndRead(const QString &address, QStringList &lines);
    // Copies the current document's HTML into lines; leaves them alone (and returns
    // false) when there is no document, it cannot be read or it is past the size limit.
    bool readDocument(QStringList &lines);

    // Why the page the browser shows now does not count as loaded ("HTTP 404 for
    // <address>", "page still loading after 120 s: <address>"); empty when it does.
    QString pageProblem() const;
    // Why the last openUrl failed, or the last problem of a page read; empty after a
    // success.
    QString lastError() const { return m_lastError; }

    void setPageSizeLimit(qsizetype characters) { m_pageSizeLimit = characters; }
    qsizetype pageSizeLimit() const { return m_pageSizeLimit; }

    void loginMode();
    void browseMode();

    // The check after every worker page fetch that signs in again when the page asks
    // for a login. The session sets it; without one nothing happens.
    enum class LoginCheckResult {
        NotAsked, // the page asked for no login
        SignedIn, // it did, and the session signed in again
        Failed,   // it did, and signing in failed
    };
    // The check gets the page just read, so it can tell at once a page that cannot ask.
    using LoginCheck = std::function<LoginCheckResult(const QStringList &page)>;
    void setLoginCheck(LoginCheck check);
    // Runs the login check in LoginMode and returns to BrowseMode afterwards, also
    // when the check fails. An exception of the check is logged and counts as Failed.
    LoginCheckResult runLoginCheck(const QStringList &page);

private:
    bool busy();
    bool waitForFirstDocument(const QString &address, const QString &old, bool same, const QDeadlineTimer &limit);
    void waitWhileBusy(const QDeadlineTimer &limit);
    void logReadyState(const QString &text, int times);
    void navigate(const QString &address);
    void readFinalDocument(QStringList &lines);
    // Records why a page failed, writes it to the log; returns false for the caller.
    bool fail(const QString &reason);

    Browser &m_browser;
    QMetaObject::Connection m_completeConnection;
    QMetaObject::Connection m_beginConnection;
    bool m_documentComplete = false;
    // A load began after the last navigation asked for (a refused one starts none).
    bool m_loadStarted = false;
    qsizetype m_pageSizeLimit = kDefaultPageSizeLimit;
    QString m_lastError;
    LoginCheck m_loginCheck;
};

} // namespace brindle
