#pragma once

#include "platform/files/safe_path.h"
#include "pool/item_fetch.h"
#include "pool/pool_kind.h"
#include "sections/photos/photo_file_download.h"

#include <QString>

namespace brindle {

class DownloadOptions;
class FileTransfer;
class PhotoFileDownload;

// The work of one photo of the second pages: its view page (fetched with retries),
// the full-size view when the page links one, the picture on the file store, then the
// picture straight through the streaming client, named after the listed name with the
// picture's extension. A page that shows no picture of the photo ends Error and stores
// nothing.
class BrowsePhotoPoolKind final : public PoolKind {
public:
    // transfer, pictures and options outlive the pool; albumName is the album as
    // listed ("/" for the top listing), referrer the page the photos were listed on.
    BrowsePhotoPoolKind(SafePath photoFolder, QString albumName, QString referrer,
                        FileTransfer &transfer, PhotoFileDownload &pictures, const DownloadOptions &options,
                        ViewerHandOff viewer);

    ItemResult fetch(const PoolEntry &entry) const override;
    QString startLine(const PoolEntry &entry) const override;

    struct Picture {
        bool pageLoaded = false;
        QString pageProblem; // why the view page did not load
        QString address; // empty when no picture of the photo was found
        QString name;    // the picture's name; empty when the address has no query
    };
    Picture picture(const QString &viewAddress) const;

private:
    ItemResult store(const PoolEntry &entry, const Picture &picture) const;
    // The photo as the user reads it: its album (outside the top listing) and name.
    QString shownName(const QString &name) const;
    // A full-size link as the view page writes it, made absolute on the view page's
    // host (the browser may stand elsewhere by now, after a sign-in).
    static QString absoluteFullSizeLink(QString link, const QString &viewAddress);

    const SafePath m_photoFolder;
    const QString m_album;
    const QString m_referrer;
    FileTransfer &m_transfer;
    PhotoFileDownload &m_pictures;
    const int m_timeOut;
    const bool m_debugDownloads;
    const ViewerHandOff m_viewer;
};

} // namespace brindle
