/*
 * Runs the Files download one group at a time. downloadGroup prepares the site, the archive
 * folder, the group's record and the list of already stored files, then calls downloadDirectory on
 * "/". downloadDirectory reads one folder, runs its files through a DownloadPool with a
 * FilesPoolKind, and goes on through walkSubfolders into each subfolder, depth first. The group
 * row's counts gather in m_group, and resetGroupCounters folds them into the run's total. m_record
 * and m_stored are replaced for each group and must be set before any of that group's pools run.
 */
#include "sections/files/files_worker.h"

#include "common/log.h"
#include "common/text_utils.h"
#include "pool/download_pool.h"
#include "pool/pool_rules.h"
#include "sections/files/files_pool_kind.h"
#include "sections/files/files_site.h"
#include "settings/store/archive_layout.h"

namespace brindle {

FilesWorker::FilesWorker(Setup setup, Services services, FileTransfer &transfer, ViewerHandOff viewer)
    : SectionWorker(std::move(setup), std::move(services)),
      m_transfer(transfer, sessionRenewal()),
      m_viewer(std::move(viewer))
{
}

void FilesWorker::resetGroupCounters()
{
    // The group's downloads are added to the run total before the counts are zeroed, so the
    // "before" figure in downloadFiles keeps them.
    m_filesBeforeCurrentGroup += m_group.filesDownloaded;
    m_group = GroupCounts{};
}

RowCounters FilesWorker::groupCounters() const
{
    return {
        {RowCounterKind::DirsFound, m_group.foldersWalked},
        {RowCounterKind::FilesFound, m_group.filesListed},
        {RowCounterKind::FilesDownloaded, m_group.filesDownloaded},
        {RowCounterKind::AlreadyArchived, m_group.archived},
    };
}

void FilesWorker::finalTexts()
{
    itemText(QStringLiteral("Finished with all Files"), itemMaximum());
    groupText(QStringLiteral("Finished with all groups"), groupCount());
}

void FilesWorker::downloadGroup(int index, const QString &group)
{
    FilesSite site(this, debug(), options(), password(), userName(), group);
    itemReset();
    itemText(QStringLiteral("Getting Information about Group - %1").arg(group), 0);
    log(QStringLiteral("Before Init"));
    // The Files run goes on whatever became of the adult-content confirmation.
    passGroupHome(site.groupHomeUrl());
    site.initMessageRange();
    log(QStringLiteral("After Init"));

    site.setArchiveFolder(archiveFolder(options()->saveDir, Section::Files, site.groupName()));
    // When the archive folder is refused, the group ends with an Error row before any record is
    // loaded or any folder is read.
    if (!site.archiveFolder().isValid()) {
        const QString reason = QStringLiteral("The Files of %1 cannot be stored: %2").arg(group, site.archiveFolder().error());
        reportFailure(reason, true);
        groupRow(index, DownloadStatus::Error);
        return;
    }
    m_record = PoolRecord::forGroup(Section::Files, userName(), site.groupName());
    // The stored-file list comes from the record and the archive folder. Leftovers of interrupted
    // writes are removed before any pool writes into the folder.
    m_stored = storedFiles(m_record, site.archiveFolder());
    removeInterruptedWrites(site.archiveFolder());

    itemText(QStringLiteral("Trying to Download Dir - %1").arg(QStringLiteral("/")), 0);
    log(QStringLiteral("Before recurse"));
    const DownloadStatus result = downloadDirectory(index, site, true, QStringLiteral("/"));
    log(QStringLiteral("After recurse"));
    // Takes any stop of the current group still pending after the walk, before the group row is
    // set from the result.
    takeStopCurrent();
    playErrorSound();
    itemText(QStringLiteral("Finished with all Files in %1").arg(group), 0);
    groupRow(index, groupEnd(result));
}

DownloadStatus FilesWorker::downloadDirectory(int index, FilesSite &site, bool recurse, const QString &folder)
{
    // relativeFolder returns empty for a link that is not a folder link, so such a link counts as
    // done.
    if (folder.isEmpty())
        return DownloadStatus::Completed;
    groupRow(index, DownloadStatus::Downloading);
    DownloadStatus status = DownloadStatus::Completed;
    QStringList subfolders;
    QStringList files;
    if (site.listFolder(folder, subfolders, files)) {
        // The extension filter runs before the folder's files are counted, so "Files Found" counts
        // only the links that pass it.
        options()->filterByExtension(files);
        ++m_group.foldersWalked;
        groupRow(index, DownloadStatus::Downloading);
        status = downloadFiles(site, folder, files);
    } else {
        // Nothing of this folder can be read: no files, no subfolders.
        reportFailure(QStringLiteral("The folder %1 could not be read: %2").arg(urlDecode(folder), site.lastFetchError()));
    }
    // A requested stop, or an archive that cannot be written, overrides whatever the pool ended
    // with.
    if (stopRequested())
        status = DownloadStatus::Skipped;
    // A Blocked or Skipped folder does not descend into its subfolders.
    if (status == DownloadStatus::Blocked || status == DownloadStatus::Skipped)
        return status;
    // The walk returns only the last subfolder's status: if the first ends Blocked and the second
    // Completed, this returns Completed.
    return recurse ? walkSubfolders(index, site, subfolders) : DownloadStatus::Completed;
}

DownloadStatus FilesWorker::walkSubfolders(int index, FilesSite &site, const QStringList &subfolders)
{
    DownloadStatus result = DownloadStatus::Completed;
    for (const QString &link : subfolders) {
        // Stops are checked both before and after the progress text is updated, so a stop that
        // arrives in between still ends the walk before the next folder.
        if (stopRequested())
            break;
        const QString sub = site.relativeFolder(link);
        itemReset();
        itemText(QStringLiteral("Trying to Download Directory - %1").arg(urlDecode(sub)), 0);
        if (stopRequested())
            break;
        result = downloadDirectory(index, site, true, sub);
        // A stop of the current group ends this folder's walk; the folder above goes on.
        if (takeStopCurrent() || stopAllRequested())
            break;
    }
    return result;
}

DownloadStatus FilesWorker::downloadFiles(FilesSite &site, const QString &folder, const QStringList &files)
{
    QList<PoolEntry> entries;
    for (const QString &file : files)
        entries.append(PoolEntry{file, {}, {}});
    // With the size check the server's size decides, item by item.
    if (!options()->downloadDiffSizeDuplicates)
        m_group.archived += leaveOutArchived(m_stored, folder, entries);
    const QString shown = urlDecode(folder);
    // kind refers to site and m_transfer, and both outlive the pool below.
    const FilesPoolKind kind(site, folder, m_transfer, m_record, *options(), m_viewer);
    DownloadPool pool(kind, entries, folder, filesPoolRules(*options(), pacing()), dispatcher(), m_record);
    pool.resume();
    itemReset();
    itemRange(0, int(entries.size()));
    // Counts files fetched in earlier groups and in earlier folders of this group, so the progress
    // text counts across the whole run.
    const qint64 before = m_filesBeforeCurrentGroup + m_group.filesDownloaded;
    watchPool(pool, {QStringLiteral("Downloading File %1 of %2 From - %3"), shown,
                     QStringLiteral(" , (m_TotalFilesDownloadedUntilCurrent + fdlMan.GetSucessFilesCount()) = "), before});
    // The status is read before the wind-down.
    const DownloadStatus status = pool.lastStatus();
    windDownPool(pool, pacing().poolPoll, pacing().poolPoll);
    m_group.filesDownloaded += pool.successCount();
    // Files found unchanged by the size check are counted with the ones left out as already
    // archived.
    m_group.archived += pool.endedWith(DownloadStatus::WithoutDups);
    log(QStringLiteral("Total Files are : ") + QString::number(m_group.filesDownloaded));
    // filesListed counts every filtered link of the folder, including the ones left out as
    // archived.
    m_group.filesListed += int(files.size());
    itemText(QStringLiteral("Completed Downloads from  - %1 - Trying Next Dir.").arg(shown), 0);
    return status;
}

} // namespace brindle
