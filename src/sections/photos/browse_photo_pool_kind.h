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
class PhotoSite;

// The work of one photo of the second pages: its view page (fetched with retries),
// the full-size view when the page links one, the picture on the file store, then the
// picture straight through the streaming client, named after the listed name with the
// picture's extension. A page that shows no picture of the photo ends Error and stores
// nothing.
class BrowsePhotoPoolKind final : public PoolKind {
public:
    // site (whose browser gives the host of a full-size link written without one),
    // transfer, pictures and options outlive the pool; albumName is the album as
    // listed ("/" for the top listing), referrer the page the photos were listed on.
    BrowsePhotoPoolKind(const PhotoSite &site, SafePath photoFolder, QString albumName, QString referrer,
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
    // A full-size link as the page writes it, made absolute on the browser's host.
    QString absoluteFullSizeLink(QString link) const;

    const PhotoSite &m_site;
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
