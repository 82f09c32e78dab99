#include "sections/attachments/attachments_worker.h"

#include "common/log.h"
#include "pool/download_pool.h"
#include "pool/pool_rules.h"
#include "sections/attachments/attachments_pool_kind.h"
#include "sections/attachments/attachments_site.h"
#include "settings/store/archive_layout.h"

namespace brindle {

namespace {

const QString kStartFolder = QStringLiteral("/");

} // namespace

AttachmentsWorker::AttachmentsWorker(Setup setup, Services services, FileTransfer &transfer, ViewerHandOff viewer)
    : SectionWorker(std::move(setup), std::move(services)),
      m_transfer(transfer, sessionRenewal()),
      m_viewer(std::move(viewer))
{
}

void AttachmentsWorker::resetGroupCounters()
{
    m_filesBeforeCurrentGroup += m_group.filesDownloaded;
    m_group = GroupCounts{};
}

RowCounters AttachmentsWorker::groupCounters() const
{
    return {
        {RowCounterKind::DirsFound, m_group.visitedDirs.size()},
        {RowCounterKind::FilesFound, m_group.filesListed},
        {RowCounterKind::FilesDownloaded, m_group.filesDownloaded},
        {RowCounterKind::AlreadyArchived, m_group.archived},
    };
}

void AttachmentsWorker::finalTexts()
{
    itemText(QStringLiteral("Finished with all Attachments"), itemMaximum());
    groupText(QStringLiteral("Finished with all groups"), groupCount());
    log(QStringLiteral("End of PhotoDownload"));
}

bool AttachmentsWorker::stopTaken()
{
    return takeStopCurrent() || stopAllRequested() || archiveUnwritable();
}

void AttachmentsWorker::downloadGroup(int index, const QString &group)
{
    AttachmentsSite site(this, debug(), options(), password(), userName(), group);
    itemReset();
    itemText(QStringLiteral("Getting Information about Group - %1").arg(group), 0);
    // The Attachments run goes on whatever became of the adult-content confirmation.
    passGroupHome(site.groupHomeUrl());
    site.initAttachments();

    site.setArchiveFolder(archiveFolder(options()->saveDir, Section::Attachments, site.groupName()));
    QStringList links;
    QString page;
    QString failure;
    if (!site.archiveFolder().isValid())
        failure = QStringLiteral("The attachments of %1 cannot be stored: %2").arg(group, site.archiveFolder().error());
    else if (!site.getFolders(links, page))
        failure = QStringLiteral("The attachments of %1 could not be listed: %2").arg(group, site.lastFetchError());
    if (!failure.isEmpty()) {
        reportFailure(failure);
        playErrorSound();
        itemText(QStringLiteral("Finished with all Attachments in %1").arg(group), 0);
        groupRow(index, DownloadStatus::Error);
        return;
    }
    m_record = PoolRecord::forGroup(Section::Attachments, userName(), site.groupName());
    m_stored = storedFiles(m_record, site.archiveFolder());
    removeInterruptedWrites(site.archiveFolder());

    DownloadStatus status = walkFolders(index, site, links, page);
    itemText(QStringLiteral("Finished with all Attachments in %1").arg(group), 0);
    if (m_group.filesListed == 0 && m_group.filesDownloaded == 0 && status != DownloadStatus::Skipped)
        status = DownloadStatus::NotAvailable;
    groupRow(index, groupEnd(status));
}

DownloadStatus AttachmentsWorker::walkFolders(int index, AttachmentsSite &site, QStringList &links, QString &page)
{
    QString referrer = site.attachFolderListUrl();
    QString currentDir = kStartFolder;
    FolderList folders;
    AttachmentList attachments;
    bool first = true;
    for (int folderIndex = 0;; ++folderIndex) {
        if (stopTaken())
            return DownloadStatus::Skipped;
        groupRow(index, DownloadStatus::Downloading);
        if (!m_group.visitedDirs.contains(currentDir))
            m_group.visitedDirs.append(currentDir);
        itemText(QStringLiteral("Getting File List From  - %1").arg(currentDir), 0);

        attachments.clear();
        site.getFileList(first, links, page, attachments, folders);
        first = false;
        if (!attachments.isEmpty())
            downloadPage(index, site, attachments, currentDir, referrer);
        if (stopTaken())
            return DownloadStatus::Skipped;

        itemText(QStringLiteral("Trying to Download Dir - %1").arg(currentDir), 0);
        groupRow(index, DownloadStatus::Downloading);
        const DownloadStatus opened = site.openFolder(folderIndex, referrer, page, folders, links);
        if (folderIndex < folders.names.size())
            currentDir = folders.names.at(folderIndex);
        if (opened == DownloadStatus::Completed) {
            log(QStringLiteral("Completed one attachment download"));
            return DownloadStatus::Completed;
        }
        if (opened == DownloadStatus::Error) {
            reportFailure(QStringLiteral("The attachment folder %1 could not be read: %2")
                              .arg(folders.names.value(folderIndex), site.lastFetchError()));
            playErrorSound();
        }
        groupRow(index, DownloadStatus::Downloading);
    }
}

void AttachmentsWorker::downloadPage(int index, AttachmentsSite &site, const AttachmentList &attachments,
                                     const QString &folder, const QString &referrer)
{
    QList<PoolEntry> entries;
    for (int i = 0; i < attachments.size(); ++i)
        entries.append(PoolEntry{attachments.pageUrls.at(i), attachments.fileNames.at(i), attachments.ids.at(i)});
    m_group.filesListed += attachments.size();
    m_group.archived += leaveOutArchived(m_stored, folder, entries);
    itemRange(0, int(entries.size()));
    const AttachmentsPoolKind kind(site, folder, referrer, m_transfer, *options(), m_viewer);
    DownloadPool pool(kind, entries, folder, singleFilePoolRules(*options(), pacing(), QStringLiteral("Photo Dir - ")),
                      dispatcher(), m_record);
    m_group.filesDownloaded += runSingleFilePool(pool, index, {QStringLiteral("Downloading Files  %1 of %2  From  - %3"), folder,
                                                               QStringLiteral(" , (m_TotalFilesDownloadedUntilCurrent + pdlMan.GetSucessFilesCount()) = "),
                                                               m_filesBeforeCurrentGroup + m_group.filesDownloaded});
    log(QStringLiteral("Total Files are : ") + QString::number(m_group.filesDownloaded));
}

} // namespace brindle
