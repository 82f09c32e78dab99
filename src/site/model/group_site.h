#pragma once

#include "common/download_status.h"
#include "platform/html/html_item.h"
#include "settings/options/download_options.h"
#include "site/model/site_addresses.h"
#include "site/model/file_request_result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace brindle {

class PageAccess;

// What identifies one group on the service (name, regional prefix, host) and the
// rules every section shares: the addresses of the group's pages, the regional
// prefix, the adult-content confirmation, the first and last message numbers, the
// fetch of one message page, and reading links out of pages. Base of every
// section's site model; one instance per group and run, used by the run's worker
// thread only. Page operations report failure as values, never by throwing.
class GroupSite {
public:
    // A bare model without worker and options, for the page readers alone.
    GroupSite();
    // worker serves every page fetch and click of the model; options are not owned.
    GroupSite(PageAccess *worker, bool debug, const DownloadOptions *options, const QString &password,
               const QString &userName, const QString &groupName);
    virtual ~GroupSite();
    GroupSite(const GroupSite &) = delete;
    GroupSite &operator=(const GroupSite &) = delete;

    QString host() const { return m_host; }
    QString groupName() const { return m_groupName; }
    QString prefix() const { return m_prefix; }
    int firstMessage() const { return m_firstMessage; }
    int lastMessage() const { return m_lastMessage; }
    void setLastMessage(int number) { m_lastMessage = number; }

    // Addresses of the group's pages; all but GroupHomeURL carry the regional prefix.
    QString groupHomeUrl() const;
    QString messagesFirstPageUrl() const;
    QString messagesUrl() const;
    QString messageUrl(int number) const;
    QString photoAlbumUrl(const QString &tail) const;
    QString attachmentsFolderUrl(const QString &tail) const;
    QString filesUrl(const QString &tail) const;

    // Upper-case keys that recognise, in upper-cased links, the links of a section.
    QString filesKey() const;
    QString groupHostKey() const;
    QString photoHostKey() const;
    QString phHostKey() const;

    // Loads the address through the worker into lines: DownloadStatus::Ok, or DownloadStatus::Error.
    DownloadStatus fetchPage(const QString &address, QStringList &lines);
    // The browser's current address, after any redirect; empty without a worker.
    QString locationUrl() const;
    // Why the worker's last fetch failed; empty after a fetch that succeeded.
    QString lastFetchError() const;
    // Takes the regional prefix from the browser's current address.
    void detectPrefix();
    // Passes the adult-content confirmation when the browser shows it (lines then
    // hold the page after the click). False when it is shown and cannot be passed.
    bool checkAdultPage(QStringList &lines);
    // Whether the group lives on one of the regional sites.
    bool isRegional() const;

    // Finds prefix, group name spelling and the first and last message numbers
    // from the group's message list pages: DownloadStatus::Ok, or DownloadStatus::Error when a page cannot be
    // fetched or the adult confirmation not passed. A number stays -1 when its page
    // holds no message link.
    DownloadStatus initMessageRange();
    void findFirstMessage(const QString &html);
    void findLastMessage(const QString &html);
    void fixGroupNameCase(const QString &html);
    // The number of the message after `number` among the message links of a page;
    // `number` itself when it is the greatest; -1 for an empty page, or on the first
    // pass when the page links to no other message.
    int nextMessageNumber(bool firstPass, int number, const QString &html) const;
    // Fetches a message page (its source form with sourceFlag), passing the sign-in
    // redirect of the service; html receives the page text even on failure.
    bool getMessagePage(bool sourceFlag, int number, QString &html);
    bool resolveAuthPage(int number);
    bool pageLinksToMessage(int number, const QString &html) const;
    // Whether the page links to any message of the group: every message page does.
    bool linksToMessages(const QString &html) const;

    // The start every section but Files shares: the message range, then the
    // section's first page into pageLines: on a regional site the address that
    // regionalAddress builds (after the range has set the prefix), else
    // normalAddress. Returns the range's failure unchanged, DownloadStatus::Error when the page
    // fails, else DownloadStatus::Ok. On the main site the section then reads the prefix from
    // its own host (prefixBeforeHost of the browser's address).
    DownloadStatus startSection(const std::function<QString()> &regionalAddress, const QString &normalAddress);

    // Every link target of the page in document order, as written.
    static QStringList pageLinks(const QString &html);
    // pageLinks made absolute: against "http://" + host of baseAddress + tail, or the
    // group's site + tail when baseAddress is blank.
    QStringList absoluteLinks(const QString &html, const QString &tail, const QString &baseAddress) const;
    // Inner HTML of the last table cell of class "source user"; empty when none.
    static QString getSourceUser(const QString &html);
    // The first text inside the link to address (or to its path, or their URL-decoded
    // forms). False, leaving text unchanged, when the page has no such link.
    static bool linkTextOf(const QList<HtmlItem> &page, const QString &address, bool stripQuery, QString &text);

    // Writes a copy of a page for the group when the debug flag is set.
    void dumpPage(const QString &text, const QString &fileName) const;
    // Creates every missing folder of the path's folder part.
    static bool forceFileDir(const QString &path);
    // Lines joined as a text file holds them, each ended by CR LF.
    static QString pageText(const QStringList &lines);

    // Where dumpPage writes (group, file name, text): the debug folder unless
    // replaced (tests); an empty writer switches page copies off.
    using PageDumpWriter = std::function<void(const QString &groupName, const QString &fileName, const QString &text)>;
    static void setPageDumpWriter(PageDumpWriter writer);

    bool noViewer = false;      // the download pools skip the picture viewer
    QString userName;
    QString password;
    QStringList pageLines;      // the page fetched last by the section's own requests
    bool debug = false;         // page copies on or off
    FileRequestResult fileResult;  // result of single file requests

protected:
    QString m_prefix;             // regional prefix with its dot ("uk."), empty on the main site
    QString m_groupName;
    QString m_host;               // the group host, lower case, without prefix
    int m_firstMessage = -1;
    int m_lastMessage = -1;
    const DownloadOptions *m_options = nullptr;
    PageAccess *m_worker = nullptr;
    QString m_lastFetchError;

private:
    QString siteRoot() const;
    QString messageKey() const;
    QString normalisedLink(const QString &link) const;
    qsizetype messageKeyPosition(const QString &httpLink) const;
    int messageNumberOf(const QString &absoluteLink) const;
    QString messagePageAddress(int number, bool sourceFlag) const;
    void findMessageBound(const QString &html, bool first);
};

} // namespace brindle
