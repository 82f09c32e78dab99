#pragma once

#include "platform/files/safe_path.h"
#include "pool/item_fetch.h"
#include "pool/pool_kind.h"
#include "sections/photos/photo_file_download.h"

#include <QString>

namespace brindle {

class DownloadOptions;
class FileTransfer;
class OldestPhotoSite;
class PhotoFileDownload;

// The work of one photo of the oldest pages: its view page (fetched with retries),
// the high-resolution view when the page links one, the picture whose name is the
// photo's displayed name, then the picture straight through the streaming client into
// the folder its view address names. The record takes the folder and the displayed
// name from the view address the picture came from. A page that shows no picture of
// the photo ends Error and stores nothing.
class OldestPhotoPoolKind final : public PoolKind {
public:
    // site, transfer, pictures and options outlive the pool; referrer is the page the
    // photos were listed on.
    OldestPhotoPoolKind(const OldestPhotoSite &site, SafePath photoFolder, QString referrer, FileTransfer &transfer,
                        PhotoFileDownload &pictures, const DownloadOptions &options, ViewerHandOff viewer);

    ItemResult fetch(const PoolEntry &entry) const override;

    // The photo's picture as its view page (or high-resolution view) shows it.
    struct Picture {
        bool pageLoaded = false;
        QString pageProblem; // why the view page did not load
        QString viewAddress; // the view the picture came from
        QString address;     // empty when no picture of the photo was found
        QString fileName;
    };
    Picture picture(const QString &viewAddress) const;

private:
    ItemResult store(const Picture &picture) const;

    const OldestPhotoSite &m_site;
    const SafePath m_photoFolder;
    const QString m_referrer;
    FileTransfer &m_transfer;
    PhotoFileDownload &m_pictures;
    const int m_timeOut;
    const ViewerHandOff m_viewer;
};

} // namespace brindle
