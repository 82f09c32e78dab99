#pragma once

#include "platform/files/safe_path.h"
#include "site/model/group_site.h"

#include <QString>
#include <QStringList>

namespace brindle {

// The attachments of one scanned page: view page addresses, names as listed, ids.
struct AttachmentList {
    QStringList pageUrls;
    QStringList fileNames;
    QStringList ids;

    bool isEmpty() const { return pageUrls.isEmpty(); }
    int size() const { return int(pageUrls.size()); }
    void clear();
};

// The folders the start page lists: folder page addresses and names, in page order.
struct FolderList {
    QStringList urls;
    QStringList names;
};

// The site model of a group's Attachments section: a start page that lists folders and
// the attachments outside folders (paged; read once more with a count that covers every
// page), a page per folder listing its attachments, and a view page per attachment
// that shows the stored file. One per group.
class AttachmentsSite : public GroupSite {
public:
    AttachmentsSite(PageAccess *worker, bool debug, const DownloadOptions *options, const QString &password,
                    const QString &userName, const QString &groupName);

    // The message range, then the start page; the regional prefix afterwards from the
    // host the start page landed on. Ok, or the failure.
    DownloadStatus initAttachments();

    // The start page, and the start page with every entry (count).
    QString attachFolderListUrl() const;
    QString allFoldersUrl(int count) const;
    // A folder link's page with a random count of 3000 to 39999, so it is never paged.
    static QString folderPageUrl(const QString &folderLink);
    // An attachment link's view page, showing the original.
    static QString attachPageUrl(const QString &attachmentLink);
    // START + COUNT of the link's query (keys without regard to case; a value that is
    // no number counts 0).
    static int startPlusCount(const QString &link);
    // The greatest START + COUNT of the start page's paging links; 0 when it has none.
    int entryCount(const QStringList &links) const;

    // Reads the start page and then the start page with every entry into links (made
    // absolute) and page. False when either cannot be read.
    bool getFolders(QStringList &links, QString &page);
    // The attachments of a page and, when first is set, its folders.
    void getFileList(bool first, const QStringList &links, const QString &page, AttachmentList &attachments,
                     FolderList &folders) const;
    // Opens folder `index` into links and page, its address into referrer: Ok; Error
    // when it cannot be read (links and page are then emptied, so the folder adds
    // nothing); Completed when there is no such folder.
    DownloadStatus openFolder(int index, QString &referrer, QString &page, const FolderList &folders,
                              QStringList &links);

    // The group's Attachments folder in the archive; set once the group's name is settled.
    void setArchiveFolder(SafePath folder) { m_archive = std::move(folder); }
    const SafePath &archiveFolder() const { return m_archive; }
    // Where an attachment is stored: the archive folder, the folder's names
    // (attachFolderNames), the file name (character references decoded, trimmed,
    // cleaned by fixAttachName and properAttachName).
    SafePath localPath(const QString &fileName, const QString &folderName) const;

private:
    QString comparisonBase() const;
    void takePrefixFromLocation();

    SafePath m_archive;
};

} // namespace brindle
