#pragma once

#include "platform/files/safe_path.h"
#include "pool/item_fetch.h"
#include "pool/pool_kind.h"

#include <QString>

namespace brindle {

class DownloadOptions;
class FileTransfer;

// The work of one photo of the current pages: the photo's own page (fetched with
// retries), the original picture on it (on the image host, with the photo's id in its
// path), then the picture into the album's folder. Ends Ok when the picture answered
// 200, Blocked for 403, Not Available for 404, Error otherwise; a page that shows no
// picture of the photo ends Error and stores nothing.
class CurrentPhotoPoolKind final : public PoolKind {
public:
    // photoFolder is the group's photo folder in the archive, albumName the album as
    // its list names it ("/" for the album list page itself), referrer the page the
    // photos were listed on. transfer and options outlive the pool.
    CurrentPhotoPoolKind(SafePath photoFolder, QString albumName, QString referrer, FileTransfer &transfer,
                         const DownloadOptions &options, ViewerHandOff viewer);

    ItemResult fetch(const PoolEntry &entry) const override;
    QString startLine(const PoolEntry &entry) const override;

private:
    // The original picture's address on the photo's page; empty, with the reason in
    // failure, when the page cannot be read or shows no picture of the photo.
    QString pictureAddress(const QString &photoPage, ItemResult &failure) const;
    ItemResult store(const PoolEntry &entry, const QString &picture) const;
    // The photo as the user reads it: its album and name.
    QString shownName(const QString &name) const;

    const SafePath m_photoFolder;
    const QString m_album;
    const QString m_referrer;
    FileTransfer &m_transfer;
    const int m_timeOut;
    const ViewerHandOff m_viewer;
};

} // namespace brindle
