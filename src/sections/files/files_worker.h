#pragma once

#include "engine/driver/section_worker.h"
#include "pool/item_fetch.h"
#include "pool/pool_record.h"
#include "pool/stored_files.h"
#include "pool/session_renewal.h"

namespace brindle {

class FileTransfer;
class FilesSite;

// The Files run: for each group, walks the Files section's folders depth first, hands
// each folder's files to a Files pool and mirrors the tree below the archive folder.
// The group row counts "Dirs Found" (folder pages read), "Files Found" (file links
// handed to pools) and "Files D/L" (files fetched). A group ends Completed only when
// every folder was read and every file stored (or found unchanged).
class FilesWorker final : public SectionWorker {
public:
    // transfer serves every file request of the run's pools; viewer gets each stored
    // file unless the options switch the viewer off (empty: no viewer).
    FilesWorker(Setup setup, Services services, FileTransfer &transfer, ViewerHandOff viewer = {});

    // Downloads one folder and, with recurse, its subfolders. Completed, or Skipped
    // when a stop was requested, or Blocked when the folder's pool was blocked.
    DownloadStatus downloadDirectory(int index, FilesSite &site, bool recurse, const QString &folder);

protected:
    void downloadGroup(int index, const QString &group) override;
    void resetGroupCounters() override;
    RowCounters groupCounters() const override;
    void finalTexts() override;

private:
    struct GroupCounts {
        int foldersWalked = 0;
        int filesListed = 0;
        int filesDownloaded = 0;
        int archived = 0; // found in the archive already: not fetched
    };

    // The folder's pool from start to wind-down; the pool's last status.
    DownloadStatus downloadFiles(FilesSite &site, const QString &folder, const QStringList &files);
    DownloadStatus walkSubfolders(int index, FilesSite &site, const QStringList &subfolders);
    bool stopRequested() const { return stopCurrentRequested() || stopAllRequested() || archiveUnwritable(); }

    RenewingFileTransfer m_transfer;
    ViewerHandOff m_viewer;
    PoolRecord m_record;
    StoredFiles m_stored;
    GroupCounts m_group;
    qint64 m_filesBeforeCurrentGroup = 0;
};

} // namespace brindle
