#pragma once

#include "pool/item_fetch.h"
#include "pool/pool_kind.h"

#include <QString>

namespace brindle {

class AttachmentsSite;
class DownloadOptions;
class FileTransfer;

// The work of one attachment: its view page (fetched with retries), the stored file's
// address on it (a picture on the image host under "/groups/" with the attachment's
// id in its path), then the file. Ends Ok when the file answered 200, Blocked for
// 403, Not Available for 404, Error otherwise; a view page without the file's picture
// ends Error and stores nothing.
class AttachmentsPoolKind final : public PoolKind {
public:
    // site, transfer and options outlive the pool. folderName is the folder as the
    // start page names it ("/" for the start page), referrer the page the attachments
    // were listed on.
    AttachmentsPoolKind(const AttachmentsSite &site, QString folderName, QString referrer, FileTransfer &transfer,
                        const DownloadOptions &options, ViewerHandOff viewer);

    ItemResult fetch(const PoolEntry &entry) const override;
    QString startLine(const PoolEntry &entry) const override;

    // The id in a view page address: the segment after the first "pic" segment, or
    // else after the first "item" segment (without regard to case); empty when none.
    static QString attachId(const QString &viewPage);
private:
    // The stored file's address on the view page; empty, with the reason in failure,
    // when the page cannot be read or shows no picture of the attachment.
    QString fileLink(const QString &viewPage, ItemResult &failure) const;
    ItemResult store(const PoolEntry &entry, const QString &fileAddress) const;
    // The attachment as the user reads it: its folder (outside the start page) and name.
    QString shownName(const QString &name) const;

    const AttachmentsSite &m_site;
    const QString m_folder;
    const QString m_referrer;
    FileTransfer &m_transfer;
    const int m_timeOut;
    const ViewerHandOff m_viewer;
};

} // namespace brindle
