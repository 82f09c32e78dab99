/*
 * Fetches one photo of the oldest pages and stores it. picture() loads the view page with retries,
 * follows a high-resolution link when one is found and loads, and picks the matching image.
 * fetch() turns a page that did not load, or shows no picture, into an Error result. store()
 * builds the archive path from the view address's folder and the picture's name, streams the
 * picture into it, hands the file to the viewer and fills the record. The site object is only read
 * here, for folder paths.
 */
#include "sections/photos/oldest_photo_pool_kind.h"

#include "common/log.h"
#include "platform/html/html_page.h"
#include "pool/file_transfer.h"
#include "sections/photos/oldest_photo_site.h"
#include "sections/photos/photo_file_download.h"
#include "sections/photos/photo_names.h"
#include "sections/photos/photo_pictures.h"
#include "settings/options/download_options.h"

#include <QElapsedTimer>

namespace brindle {

// The time-out is copied out of the options. The viewer hand-off is left empty when the options
// ignore the viewer, so store() then hands no file on.
OldestPhotoPoolKind::OldestPhotoPoolKind(const OldestPhotoSite &site, SafePath photoFolder, QString referrer,
                                         FileTransfer &transfer, PhotoFileDownload &pictures,
                                         const DownloadOptions &options, ViewerHandOff viewer)
    : m_site(site),
      m_photoFolder(std::move(photoFolder)),
      m_referrer(std::move(referrer)),
      m_transfer(transfer),
      m_pictures(pictures),
      m_timeOut(options.timeOut),
      m_viewer(options.ignoreViewer ? ViewerHandOff() : std::move(viewer))
{
}

OldestPhotoPoolKind::Picture OldestPhotoPoolKind::picture(const QString &viewAddress) const
{
    Picture found;
    found.viewAddress = viewAddress;
    // On failure the returned Picture keeps only the view address and the fault text, with no
    // picture address or file name; fetch() then ends the item Error.
    FileTransfer::Answer page = getPageWithRetries(m_transfer, viewAddress, m_referrer, m_timeOut);
    found.pageLoaded = page.ok;
    if (!page.ok) {
        found.pageProblem = transferFaultText(page.fault, page.errorCode);
        return found;
    }
    bool highResolution = false;
    const QString original = highResolutionLink(HtmlPage(page.text).linkTargets());
    if (!original.isEmpty()) {
        // The high-resolution view, asked for from the view page; the view page's own
        // images when it does not load.
        const FileTransfer::Answer larger = getPageWithRetries(m_transfer, original, viewAddress, m_timeOut);
        if (larger.ok) {
            found.viewAddress = original;
            page = larger;
            highResolution = true;
        }
    }
    const QStringList images = HtmlPage(page.text).imageSources();
    for (const QString &image : images)
        log(image);
    // The image is matched against the displayed name of the view actually used. After switching
    // to the high-resolution view, its own address's name is the one that counts.
    const OldestPicture match = oldestPicture(images, OldestPhotoSite::displayName(found.viewAddress), highResolution);
    if (images.isEmpty())
        log(QStringLiteral("Unable to Find a Link...."));
    found.address = match.address;
    found.fileName = match.fileName;
    return found;
}

ItemResult OldestPhotoPoolKind::fetch(const PoolEntry &entry) const
{
    const Picture found = picture(entry.address);
    const QString subject = OldestPhotoSite::displayName(entry.address);
    if (!found.pageLoaded) {
        log(QStringLiteral("Photo URL Failed:") + found.address);
        return ItemResult::failed(DownloadStatus::Error, subject, QStringLiteral("its page did not load: ") + found.pageProblem);
    }
    if (found.fileName.isEmpty()) {
        log(QStringLiteral("Returned a Invalid File Name for URL:") + found.address);
        return ItemResult::failed(DownloadStatus::Error, subject, QStringLiteral("its page shows no picture"));
    }
    return store(found);
}

ItemResult OldestPhotoPoolKind::store(const Picture &picture) const
{
    ItemResult result;
    // The folder is read from the view address the picture came from, which is the high-resolution
    // view's address when that view loaded.
    const SafePath path = oldestPhotoPath(m_photoFolder, m_site.folderPath(picture.viewAddress), picture.fileName);
    // A path the folder check refuses ends the item with that failure before any network request
    // is made.
    if (const std::optional<ItemResult> failed = folderFailure(path, picture.fileName)) {
        log(QStringLiteral("Error in Photo Execute") + picture.address);
        log(QStringLiteral("The photo %1 cannot be stored: %2").arg(picture.fileName, failed->problem));
        return *failed;
    }
    QElapsedTimer clock;
    clock.start();
    const PhotoFileDownload::Result download = m_pictures.download(picture.address, path.path());
    log(QStringLiteral("Tick  Ori = ") + QString::number(clock.elapsed()) + QStringLiteral("  ")
        + QStringLiteral("  File : ") + path.path());
    if (download.status != DownloadStatus::Ok) {
        log(QStringLiteral("The photo %1 was not stored: %2").arg(path.path(), download.problem));
        return downloadFailure(picture.fileName, download);
    }
    // The viewer gets the file only after the download reported Ok.
    if (m_viewer)
        m_viewer(path.path());
    result.status = DownloadStatus::Ok;
    // For a view address holding ".dir=/Trips&.dnm=Beach.jpg&", the section is "Trips" and the key
    // is "Beach.jpg".
    result.recordSection = OldestPhotoSite::recordSection(picture.viewAddress);
    result.recordKey = OldestPhotoSite::displayName(picture.viewAddress);
    noteStoredFile(result, m_photoFolder, path);
    return result;
}

} // namespace brindle
