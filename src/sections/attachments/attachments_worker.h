#pragma once

#include "engine/driver/section_worker.h"
#include "pool/item_fetch.h"
#include "pool/pool_record.h"
#include "pool/stored_files.h"
#include "pool/session_renewal.h"

#include <QStringList>

namespace brindle {

class AttachmentsSite;
class FileTransfer;
struct AttachmentList;

// The Attachments run: for each group, the start page's attachments and then each
// folder's, every page's attachments handed to the attachment pool (one at a time).
// The group row counts "Dirs Found" (folders visited, the start page included),
// "Files Found" (attachments listed) and "Files D/L" (attachments fetched).
class AttachmentsWorker final : public SectionWorker {
public:
    // transfer serves every request of the run's pools; viewer gets each stored file
    // unless the options switch the viewer off (empty: no viewer).
    AttachmentsWorker(Setup setup, Services services, FileTransfer &transfer, ViewerHandOff viewer = {});

protected:
    void downloadGroup(int index, const QString &group) override;
    void resetGroupCounters() override;
    RowCounters groupCounters() const override;
    void finalTexts() override;

private:
    struct GroupCounts {
        QStringList visitedDirs;
        int filesListed = 0;
        int filesDownloaded = 0;
        int archived = 0; // found in the archive already: not fetched
    };

    // Walks the start page and the folders; the group's status.
    DownloadStatus walkFolders(int index, AttachmentsSite &site, QStringList &links, QString &page);
    // One page's attachments through the pool, from start to wind-down.
    void downloadPage(int index, AttachmentsSite &site, const AttachmentList &attachments, const QString &folder,
                      const QString &referrer);
    // True when a stop was requested (a stop of the current group is taken) or the
    // archive takes no files.
    bool stopTaken();

    RenewingFileTransfer m_transfer;
    ViewerHandOff m_viewer;
    PoolRecord m_record;
    StoredFiles m_stored;
    GroupCounts m_group;
    qint64 m_filesBeforeCurrentGroup = 0;
};

} // namespace brindle
