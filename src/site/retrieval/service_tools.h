#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

class PageAccess;
class DownloadOptions;

// Small services of the main window and the Photos worker: a plain GET outside the
// browser, the browser's current host, and the debug dumps. Holds the options and
// the page access by pointer; owns neither.
class ServiceTools {
public:
    explicit ServiceTools(const DownloadOptions *options = nullptr, PageAccess *pages = nullptr);

    void setOptions(const DownloadOptions *options) { m_options = options; }
    void setPageAccess(PageAccess *pages) { m_pages = pages; }

    // GET through a fresh HTTP client with the options' time-out (timeOut seconds)
    // and the referrer. Hands back the body text and the client's error code (0 after
    // success, the status for an answer outside 200 to 299, else a system error number).
    bool httpGet(const QString &address, const QString &referrer, int &code, QString &body) const;

    // The host of the browser's current address (read in the main thread); empty
    // without a page access.
    QString browserHost() const;

    // Page copies to the debug folder while debugDownloads is set.
    void dumpText(const QString &fileName, const QString &text) const;
    void dumpLines(const QString &fileName, const QStringList &lines) const;

private:
    int timeoutSeconds() const;
    bool debugDownloads() const;

    const DownloadOptions *m_options = nullptr;
    PageAccess *m_pages = nullptr;
};

} // namespace brindle
