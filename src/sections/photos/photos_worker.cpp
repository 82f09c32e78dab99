/*
 * Runs the Photos section group by group. For each group it detects the page generation, builds
 * that site model, checks the archive folder and loads the album list. walkAlbums then scans the
 * album list and each album in turn, and downloadPage hands each scanned page's photos to a pool
 * of the matching kind. Per-group counters live in m_group and feed the row counters.
 * m_filesBeforeCurrentGroup carries the running total across groups for the progress text. The
 * transfer and picture download are wrapped with session renewal for the whole run.
 */
#include "sections/photos/photos_worker.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "pool/download_pool.h"
#include "pool/file_transfer.h"
#include "pool/pool_rules.h"
#include "sections/photos/browse_photo_pool_kind.h"
#include "sections/photos/current_photo_pool_kind.h"
#include "sections/photos/oldest_photo_pool_kind.h"
#include "sections/photos/oldest_photo_site.h"
#include "sections/photos/photo_site.h"
#include "sections/photos/photo_site_detection.h"
#include "settings/store/archive_layout.h"

namespace brindle {

namespace {

// The name under which the album list page itself is visited, logged and pooled.
const QString kAlbumList = QStringLiteral("/");

} // namespace

PhotosWorker::PhotosWorker(Setup setup, Services services, FileTransfer &transfer, PhotoFileDownload &pictures,
                           std::function<void()> loginCheck, ViewerHandOff viewer)
    : SectionWorker(std::move(setup), std::move(services)),
      m_transfer(transfer, sessionRenewal()),
      m_pictures(pictures, sessionRenewal()),
      m_loginCheck(std::move(loginCheck)),
      m_viewer(std::move(viewer))
{
}

PhotosWorker::~PhotosWorker() = default;

void PhotosWorker::resetGroupCounters()
{
    // The group's downloads are added to the running total before the counts are zeroed; reversed,
    // they would be lost from the total.
    m_filesBeforeCurrentGroup += m_group.downloaded;
    m_group = GroupCounts{};
}

RowCounters PhotosWorker::groupCounters() const
{
    return {
        {RowCounterKind::DirsFound, m_group.visitedDirs.size()},
        {RowCounterKind::FilesFound, m_group.queued},
        {RowCounterKind::FilesDownloaded, m_group.downloaded},
        {RowCounterKind::AlreadyArchived, m_group.archived},
    };
}

void PhotosWorker::finalTexts()
{
    itemText(QStringLiteral("Finished with all Photos"), 0);
    groupText(QStringLiteral("Finished with all groups"), groupCount());
    log(QStringLiteral("End of PhotoDownload"));
}

void PhotosWorker::runLoginCheck()
{
    if (m_loginCheck)
        m_loginCheck();
}

PhotoSiteKind PhotosWorker::detectPhotoSite(const QString &group)
{
    const QString photos = QStringLiteral("http://") + QLatin1String(hosts::PH_HOST) + QStringLiteral("/group/") + group
        + QStringLiteral("/photos");
    const QString home = QStringLiteral("http://") + QLatin1String(hosts::GROUP_HOST) + QStringLiteral("/group/") + group;
    // The option is in seconds and the transfer takes milliseconds, so 30 becomes 30000.
    const qint64 timeout = qint64(options()->timeOut) * 1000;
    // The lambda captures this, and it is used only within the detectPhotoSite call below.
    const DirectRequest direct = [this, timeout](const QString &address, const QString &referrer) {
        const FileTransfer::Answer answer = m_transfer.page({address, referrer, timeout});
        return DirectAnswer{answer.ok, answer.text};
    };
    return brindle::detectPhotoSite(*this, direct, photos, home);
}

void PhotosWorker::downloadGroup(int index, const QString &group)
{
    const PhotoSiteKind kind = detectPhotoSite(group);
    const std::unique_ptr<PhotoSite> site =
        PhotoSite::create(kind, this, debug(), options(), password(), userName(), group);
    itemReset();
    itemText(QStringLiteral("Getting Information about Group - %1").arg(group), 0);
    // Without the group home nothing else runs, and the row shows Error.
    if (!passGroupHome(site->groupHomeUrl())) {
        groupRow(index, DownloadStatus::Error);
        return;
    }
    site->initPhotos();
    runLoginCheck();

    m_photoFolder = archiveFolder(options()->saveDir, Section::Photos, site->groupName());
    PhotoPageLists lists;
    QString failure;
    // A folder that cannot be stored is checked before the album list, so no album page is loaded
    // when the photos could not be saved.
    if (!m_photoFolder.isValid())
        failure = QStringLiteral("The photos of %1 cannot be stored: %2").arg(group, m_photoFolder.error());
    else if (!site->getAlbums(lists))
        failure = QStringLiteral("The photo albums of %1 could not be listed: %2").arg(group, site->lastFetchError());
    if (!failure.isEmpty()) {
        reportFailure(failure);
        playErrorSound();
        itemText(QStringLiteral("Finished with all Photos in %1").arg(group), 0);
        groupRow(index, DownloadStatus::Error);
        return;
    }
    m_record = PoolRecord::forGroup(Section::Photos, userName(), site->groupName());
    // The stored files are read before the walk so that downloadPage can leave out photos already
    // archived. Interrupted writes are then removed from the folder.
    m_stored = storedFiles(m_record, m_photoFolder);
    removeInterruptedWrites(m_photoFolder);

    DownloadStatus status = walkAlbums(index, *site, lists);
    itemText(QStringLiteral("Finished with all Photos in %1").arg(group), 0);
    // A group in which no photo was found or stored ends as NotAvailable, whatever the walk
    // returned.
    if (m_group.queued == 0 && m_group.downloaded == 0)
        status = DownloadStatus::NotAvailable;
    groupRow(index, groupEnd(status));
}

bool PhotosWorker::stopTaken(int index, bool stopAllRow)
{
    // A stop of the current group, or an archive that can no longer be written, stops the walk
    // without changing the row.
    if (takeStopCurrent() || archiveUnwritable())
        return true;
    if (!stopAllRequested())
        return false;
    // With stopAllRow false the walk still stops, but the row is left for the group's end to set.
    if (stopAllRow)
        groupRow(index, DownloadStatus::Skipped);
    return true;
}

void PhotosWorker::visit(const QString &album)
{
    // The names are compared without case, so "Trip" and "trip" count as one directory.
    if (!m_group.visitedDirs.contains(album, Qt::CaseInsensitive))
        m_group.visitedDirs.append(album);
}

// Each pass scans the page held in lists under the current album name, then opens album albumIndex
// for the next pass. With two albums: pass 0 scans "/" and opens album 0, pass 1 scans album 0 and
// opens album 1, and pass 2 scans album 1 and gets Completed. getFileList may append albums, so
// those found inside albums are walked too.
DownloadStatus PhotosWorker::walkAlbums(int index, PhotoSite &site, PhotoPageLists &lists)
{
    QString referrer = site.albumListUrl();
    QString album = kAlbumList;
    bool firstPage = true;
    for (int albumIndex = 0;; ++albumIndex) {
        if (stopTaken(index, true))
            return DownloadStatus::Skipped;
        groupRow(index, DownloadStatus::Downloading);
        visit(album);
        itemText(QStringLiteral("Getting File List From  - %1").arg(album), 0);
        // The photo lists are cleared before each scan, so a page's photos are never handed to a
        // pool twice.
        lists.clearPhotos();
        runLoginCheck();
        // Only the first pass is told it is scanning the album list page.
        site.getFileList(firstPage, lists);
        firstPage = false;
        if (!lists.photoPageUrls.isEmpty())
            downloadPage(index, site, lists, album, referrer);
        if (stopTaken(index, true))
            return DownloadStatus::Skipped;

        itemText(QStringLiteral("Trying to Download Dir - %1").arg(album), 0);
        groupRow(index, DownloadStatus::Downloading);
        runLoginCheck();
        const DownloadStatus opened = site.openAlbum(albumIndex, referrer, lists);
        // The name changes only for an existing album, so the Completed pass keeps the last name
        // for its log.
        if (albumIndex < lists.albumUrls.size())
            album = site.albumFolder(albumIndex, lists);
        lists.clearPhotos();
        if (opened == DownloadStatus::Completed) {
            log(QStringLiteral("Completed one photo download"));
            return DownloadStatus::Completed;
        }
        // A failed album is reported but does not end the walk. Its lists are empty, so the next
        // pass visits its name and adds no photos.
        if (opened == DownloadStatus::Error || opened == DownloadStatus::Blocked) {
            const QString reason = site.lastFetchError();
            reportFailure(QStringLiteral("The album %1 could not be read: %2")
                              .arg(album, reason.isEmpty() ? statusText(opened) : reason));
            playErrorSound();
        }
        groupRow(index, DownloadStatus::Downloading);
        if (stopTaken(index, false))
            return DownloadStatus::Skipped;
    }
}

std::unique_ptr<PoolKind> PhotosWorker::poolKind(const PhotoSite &site, const QString &album,
                                                 const QString &referrer)
{
    switch (site.kind()) {
    case PhotoSiteKind::Oldest:
        // The cast relies on a site of kind Oldest being an OldestPhotoSite, as PhotoSite::create
        // builds it.
        return std::make_unique<OldestPhotoPoolKind>(static_cast<const OldestPhotoSite &>(site), m_photoFolder,
                                                     referrer, m_transfer, m_pictures, *options(), m_viewer);
    case PhotoSiteKind::Browse:
        return std::make_unique<BrowsePhotoPoolKind>(m_photoFolder, album, referrer, m_transfer, m_pictures,
                                                     *options(), m_viewer);
    case PhotoSiteKind::Current:
        break;
    }
    // The current pool gets no picture download, unlike the two older pools.
    return std::make_unique<CurrentPhotoPoolKind>(m_photoFolder, album, referrer, m_transfer, *options(), m_viewer);
}

void PhotosWorker::downloadPage(int index, PhotoSite &site, const PhotoPageLists &lists,
                                          const QString &album, const QString &referrer)
{
    QList<PoolEntry> entries;
    for (int i = 0; i < lists.photoPageUrls.size(); ++i)
        entries.append(PoolEntry{lists.photoPageUrls.at(i), lists.photoFileNames.value(i), lists.photoIds.value(i)});
    // Found counts every photo on the page, including the ones leaveOutArchived then takes out and
    // counts as archived.
    m_group.queued += int(entries.size());
    m_group.archived += leaveOutArchived(m_stored, album, entries);
    // The item range covers only the entries still to fetch after archived ones are left out.
    itemRange(0, int(entries.size()));
    const std::unique_ptr<PoolKind> kind = poolKind(site, album, referrer);
    // The current pages' pool says so as it writes the record; the older ones do not.
    const QString recordLine = site.kind() == PhotoSiteKind::Current ? QStringLiteral("Photo Dir - ") : QString();
    DownloadPool pool(*kind, entries, album, singleFilePoolRules(*options(), pacing(), recordLine), dispatcher(),
                      m_record);
    // The progress text shows the total across groups, which is the earlier groups' downloads plus
    // this group's so far.
    m_group.downloaded += runSingleFilePool(pool, index, {QStringLiteral("Downloading Files  %1 of %2  From  - %3"), album,
                                                          QStringLiteral(" , (m_TotalFilesDownloadedUntilCurrent + pdlMan.GetSucessFilesCount()) = "),
                                                          m_filesBeforeCurrentGroup + m_group.downloaded});
    log(QStringLiteral("Total Files are : ") + QString::number(m_group.downloaded));
}

} // namespace brindle
