/*
 * Fetches one listed photo of the browse pages and stores its picture. fetch calls picture, which
 * loads the view page with retries, follows a full-size link when the page has one, and picks a
 * picture from the image sources of whichever page it ends on. fetch turns a view page that did
 * not load, or a picture without a name, into an Error result. Otherwise store writes the picture
 * through the PhotoFileDownload into the album's folder and hands the stored path to the viewer
 * when one is set.
 */
#include "sections/photos/browse_photo_pool_kind.h"

#include "common/log.h"
#include "platform/html/html_page.h"
#include "pool/file_transfer.h"
#include "sections/photos/photo_file_download.h"
#include "sections/photos/photo_names.h"
#include "sections/photos/photo_pictures.h"
#include "settings/diagnostics/page_dump.h"
#include "settings/options/download_options.h"
#include "site/model/site_addresses.h"

#include <QElapsedTimer>

namespace brindle {

// With the ignoreViewer option the hand-off is replaced by an empty one, so store's check of
// m_viewer skips it.
BrowsePhotoPoolKind::BrowsePhotoPoolKind(SafePath photoFolder, QString albumName, QString referrer,
                                         FileTransfer &transfer, PhotoFileDownload &pictures,
                                         const DownloadOptions &options, ViewerHandOff viewer)
    : m_photoFolder(std::move(photoFolder)),
      m_album(std::move(albumName)),
      m_referrer(std::move(referrer)),
      m_transfer(transfer),
      m_pictures(pictures),
      m_timeOut(options.timeOut),
      m_debugDownloads(options.debugDownloads),
      m_viewer(options.ignoreViewer ? ViewerHandOff() : std::move(viewer))
{
}

QString BrowsePhotoPoolKind::startLine(const PoolEntry &entry) const
{
    return QStringLiteral("Dir - ") + m_album + QStringLiteral(" || FileName = ") + entry.name;
}

QString BrowsePhotoPoolKind::absoluteFullSizeLink(QString link, const QString &viewAddress)
{
    if (link.startsWith(QLatin1Char('/')))
        link = QStringLiteral("http://") + hostOf(viewAddress) + link;
    link.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return link;
}

BrowsePhotoPoolKind::Picture BrowsePhotoPoolKind::picture(const QString &viewAddress) const
{
    Picture found;
    log(QStringLiteral("Old URL - ") + viewAddress);
    // pageLoaded reflects the view page only; a full-size page that fails later leaves it true.
    FileTransfer::Answer page = getPageWithRetries(m_transfer, viewAddress, m_referrer, m_timeOut);
    found.pageLoaded = page.ok;
    if (!page.ok) {
        found.pageProblem = transferFaultText(page.fault, page.errorCode);
        return found;
    }
    // An empty result means the view page links no full-size view, and the pictures are then taken
    // from the view page itself.
    const QString fullSize = fullSizeLink(HtmlPage(page.text).linkTargets());
    if (!fullSize.isEmpty()) {
        dumpText(m_debugDownloads, QStringLiteral("temp0.html"), page.text);
        const QString larger = absoluteFullSizeLink(fullSize, viewAddress);
        log(QStringLiteral("New URL - ") + larger);
        // A full-size view that does not load leaves no picture to choose from.
        page = getPageWithRetries(m_transfer, larger, viewAddress, m_timeOut);
        dumpText(m_debugDownloads, QStringLiteral("temp.html"), page.text);
        if (!page.ok)
            page.text.clear();
    }
    // These are the image sources of the full-size page when one was linked and loaded, and of the
    // view page when none was linked.
    const QStringList images = HtmlPage(page.text).imageSources();
    for (const QString &image : images)
        log(image);
    if (images.isEmpty())
        log(QStringLiteral("Unable to Find a Link...."));
    // The address may be set while the name stays empty, so callers test the name, not the
    // address.
    const BrowsePicture match = browsePicture(images);
    found.address = match.address;
    found.name = match.name;
    return found;
}

ItemResult BrowsePhotoPoolKind::fetch(const PoolEntry &entry) const
{
    const Picture found = picture(entry.address);
    const QString subject = shownName(entry.name);
    // The load failure is tested first. found.address is still empty here because picture returned
    // before setting it.
    if (!found.pageLoaded) {
        log(QStringLiteral("Photo URL Failed:") + found.address);
        return ItemResult::failed(DownloadStatus::Error, subject, QStringLiteral("its page did not load: ") + found.pageProblem);
    }
    if (found.name.isEmpty()) {
        log(QStringLiteral("Returned a Invalid File Name for URL:") + found.address);
        return ItemResult::failed(DownloadStatus::Error, subject, QStringLiteral("its page shows no picture"));
    }
    return store(entry, found);
}

ItemResult BrowsePhotoPoolKind::store(const PoolEntry &entry, const Picture &picture) const
{
    ItemResult result;
    // The file name is built from the listed name and the picture's name.
    const QString fileName = browsePhotoFileName(entry.name, picture.name);
    const QString subject = shownName(fileName);
    const SafePath path = browsePhotoPath(m_photoFolder, m_album, fileName);
    // When the folder cannot take the file, nothing is downloaded and folderFailure's result is
    // returned as it is.
    if (const std::optional<ItemResult> failed = folderFailure(path, subject)) {
        log(QStringLiteral("Error in Photo Execute") + picture.address);
        log(QStringLiteral("The photo %1 cannot be stored: %2").arg(fileName, failed->problem));
        return *failed;
    }
    // Used only for the log line; elapsed() gives milliseconds.
    QElapsedTimer clock;
    clock.start();
    const PhotoFileDownload::Result download = m_pictures.download(picture.address, path.path());
    log(QStringLiteral("Tick  Ori = ") + QString::number(clock.elapsed()) + QStringLiteral("  ")
        + QStringLiteral("  File : ") + path.path());
    // Any status other than Ok becomes a failure through downloadFailure, and the viewer is not
    // called.
    if (download.status != DownloadStatus::Ok) {
        log(QStringLiteral("The photo %1 was not stored: %2").arg(path.path(), download.problem));
        return downloadFailure(subject, download);
    }
    if (m_viewer)
        m_viewer(path.path());
    result.status = DownloadStatus::Ok;
    // The record key comes from the stored file name, not from the listed name.
    result.recordKey = recordName(fileName);
    noteStoredFile(result, m_photoFolder, path);
    return result;
}

// The album "/" stands for the top listing. For example, album "Trips" with "a.jpg" gives
// "Trips/a.jpg", while album "/" gives "a.jpg".
QString BrowsePhotoPoolKind::shownName(const QString &name) const
{
    return m_album == QLatin1String("/") ? name : m_album + QLatin1Char('/') + name;
}

} // namespace brindle
