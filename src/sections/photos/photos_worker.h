#pragma once

#include "engine/driver/section_worker.h"
#include "platform/files/safe_path.h"
#include "pool/item_fetch.h"
#include "pool/pool_record.h"
#include "pool/stored_files.h"
#include "pool/session_renewal.h"
#include "sections/photos/photo_file_download.h"
#include "sections/photos/photo_page_lists.h"
#include "sections/photos/photo_site_kind.h"

#include <functional>
#include <memory>

namespace brindle {

class FileTransfer;
class PhotoFileDownload;
class PhotoSite;
class PoolKind;

// The Photos run: for each group, finds which generation of photo pages serves it,
// reads its album list and walks it page by page (the album list, then each album),
// handing each page's photos to a pool of that generation. The group row counts "Dirs
// Found" (album names visited), "Files Found" (photos handed to pools) and "Files D/L"
// (photos stored).
class PhotosWorker final : public SectionWorker {
public:
    // transfer serves the pages and pictures fetched outside the browser (and the
    // direct request that confirms the photo address); pictures the older pools'
    // downloads. loginCheck runs the login check between the walk's steps (it reaches
    // the main thread itself; empty: none). viewer gets each stored picture unless the
    // options switch the viewer off.
    PhotosWorker(Setup setup, Services services, FileTransfer &transfer, PhotoFileDownload &pictures,
                 std::function<void()> loginCheck = {}, ViewerHandOff viewer = {});
    ~PhotosWorker() override;

    // Which generation of photo pages serves the group.
    PhotoSiteKind detectPhotoSite(const QString &group);

protected:
    void downloadGroup(int index, const QString &group) override;
    void resetGroupCounters() override;
    RowCounters groupCounters() const override;
    void finalTexts() override;

private:
    struct GroupCounts {
        QStringList visitedDirs; // album names, each once (without regard to case)
        int queued = 0;
        int downloaded = 0;
        int archived = 0; // found in the archive already: not fetched
    };

    DownloadStatus walkAlbums(int index, PhotoSite &site, PhotoPageLists &lists);
    // The pool of the page just scanned, from start to wind-down; a stop request ends
    // it early and is left for the walk.
    void downloadPage(int index, PhotoSite &site, const PhotoPageLists &lists, const QString &album,
                                const QString &referrer);
    std::unique_ptr<PoolKind> poolKind(const PhotoSite &site, const QString &album, const QString &referrer);
    // A stop request taken at one of the walk's checks; stopAllRow: the row shows Skipped at once.
    bool stopTaken(int index, bool stopAllRow);
    void visit(const QString &album);
    void runLoginCheck();

    RenewingFileTransfer m_transfer;
    RenewingPhotoFileDownload m_pictures;
    std::function<void()> m_loginCheck;
    ViewerHandOff m_viewer;
    SafePath m_photoFolder;
    PoolRecord m_record;
    StoredFiles m_stored;
    GroupCounts m_group;
    qint64 m_filesBeforeCurrentGroup = 0;
};

} // namespace brindle
