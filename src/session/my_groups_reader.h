#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace brindle {

class DownloadOptions;
class PageRetrieval;
class SessionWindow;

// Reads the account's groups from the service's "My Groups" pages, page by page.
// Main thread only.
class MyGroupsReader {
public:
    // window may be null (no busy window to tell).
    MyGroupsReader(PageRetrieval &retrieval, const DownloadOptions &options, SessionWindow *window);

    // The group names of every page, in the order of the pages; a name listed on two
    // pages comes twice. A failed first page gives none; a failed later page, or one
    // without any group link, ends the paging with what was found so far.
    QStringList readMyGroups();

    // The group names a page links to: relative links "/group/NAME/?..." or
    // "/group/NAME?..."; names holding a dot are refused, each name listed once.
    static QStringList parseGroupLinks(const QString &html);
    // The highest page number of the page's pager links ("/mygroups?...page=N"),
    // their parameters separated by separator; -1 when there is none.
    static int pageCount(const QString &html, QChar separator);

    static QString myGroupsAddress();
    static QString myGroupsPageAddress(int page);

private:
    void busyStatus(const QString &text);

    PageRetrieval &m_retrieval;
    const DownloadOptions &m_options;
    SessionWindow *m_window;
};

} // namespace brindle
