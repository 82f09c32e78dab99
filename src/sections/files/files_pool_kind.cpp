/*
 * Fetches one item of a Files pool. It works out the item's local path and gives up when the path
 * guard refuses it. Without the size check it then downloads the file. With the size check it
 * first compares the server's size with the size the group's record holds, and skips a file that
 * is unchanged and still on disk. A successful download notes the stored file in the result and
 * writes the server's size back to the record, which is what the next run's size check compares
 * against.
 */
#include "sections/files/files_pool_kind.h"

#include "common/log.h"
#include "common/text_utils.h"
#include "pool/file_transfer.h"
#include "sections/files/file_names.h"
#include "sections/files/files_site.h"
#include "settings/options/download_options.h"

#include <QFileInfo>

namespace brindle {

FilesPoolKind::FilesPoolKind(const FilesSite &site, QString folder, FileTransfer &transfer, PoolRecord record,
                             const DownloadOptions &options, ViewerHandOff viewer)
    : m_site(site),
      m_folder(std::move(folder)),
      m_referrer(site.filesUrl(m_folder)),
      m_transfer(transfer),
      m_record(std::move(record)),
      m_sizeCheck(options.downloadDiffSizeDuplicates),
      m_timeOut(options.timeOut),
      m_viewer(options.ignoreViewer ? ViewerHandOff() : std::move(viewer))
{
}

ItemResult FilesPoolKind::fetch(const PoolEntry &entry) const
{
    const SafePath path = m_site.localFilePath(entry.address, m_folder);
    if (const std::optional<ItemResult> failed = folderFailure(path, shownName(entry.address))) {
        log(QStringLiteral("Problem : File = %1  Code = %2").arg(entry.address, failed->problem));
        return *failed;
    }
    log(QStringLiteral("Dir to Create : ") + path.path());

    // Without the size check there is no size probe, and every item is downloaded.
    if (!m_sizeCheck)
        return fetchTo(entry.address, path);
    const QString key = fileNamePart(entry.address);
    // With stored 1200, remote 1200 and the file present, the item ends W/O Dups. With remote
    // 1300, or with no record (-1), it is fetched again.
    const qint64 remote = probeRemoteSize(m_transfer, entry.address, m_referrer, m_timeOut);
    const qint64 stored = m_record.storedSize(m_folder, key);
    // The record belongs to the group, not to the archive: a file missing here (another
    // archive folder, or removed since) is fetched whatever the record says.
    if (stored == -1 || stored != remote || !QFileInfo::exists(path.path()))
        return fetchTo(entry.address, path);
    // The server's file has the size the record holds: nothing to fetch, nothing failed.
    log(QStringLiteral("W/O Dups : File = %1  Size = %2").arg(path.path()).arg(stored));
    ItemResult unchanged;
    unchanged.status = DownloadStatus::WithoutDups;
    return unchanged;
}

ItemResult FilesPoolKind::fetchTo(const QString &address, const SafePath &path) const
{
    ItemResult result;
    const QString &localPath = path.path();
    const FileFetch fetch = getPageToFile(m_transfer, address, localPath, m_referrer, m_timeOut, m_viewer);
    if (fetch.outcome == FileFetch::Outcome::Failed) {
        log(QStringLiteral("Problem : File = %1  Code = %2 (%3)").arg(localPath).arg(fetch.errorCode).arg(fetch.problem()));
        // On a failed fetch the result carries no record key, and nothing is stored or recorded.
        return fetchFailure(fetch, shownName(address));
    }
    result.status = DownloadStatus::Ok;
    result.recordKey = fileNamePart(address);
    noteStoredFile(result, m_site.archiveFolder(), path);
    // A size that cannot be recorded is only logged, and the item still ends Ok.
    if (!m_record.storeSize(m_folder, result.recordKey, fetch.remoteSize))
        log(QStringLiteral("The size of %1 was not recorded").arg(localPath));
    return result;
}

QString FilesPoolKind::shownName(const QString &address) const
{
    // mid(1) drops the folder's leading "/": folder "/A/B/" with "x%20y.txt" shows as "A/B/x
    // y.txt", and folder "/" shows just "x y.txt".
    return urlDecode(m_folder.mid(1) + fileNamePart(address));
}

} // namespace brindle
