/*
 * Fetches one photo of the current pages. fetch prepares an Error result named after the
 * album-qualified listed name. pictureAddress loads the photo page with retries and picks the
 * picture matching the photo's id, writing the reason into that result when it cannot. store then
 * downloads the picture straight into a file under the album folder through getPageToFile.
 * pictureFetchStatus decides the status, and only an Ok result gets a record key.
 */
#include "sections/photos/current_photo_pool_kind.h"

#include "common/log.h"
#include "platform/html/html_page.h"
#include "pool/file_transfer.h"
#include "sections/photos/photo_names.h"
#include "sections/photos/photo_pictures.h"
#include "settings/options/download_options.h"

#include <QElapsedTimer>

namespace brindle {

// With ignoreViewer the hand-off is emptied; it is passed to getPageToFile rather than called
// here.
CurrentPhotoPoolKind::CurrentPhotoPoolKind(SafePath photoFolder, QString albumName, QString referrer,
                                           FileTransfer &transfer, const DownloadOptions &options, ViewerHandOff viewer)
    : m_photoFolder(std::move(photoFolder)),
      m_album(std::move(albumName)),
      m_referrer(std::move(referrer)),
      m_transfer(transfer),
      m_timeOut(options.timeOut),
      m_viewer(options.ignoreViewer ? ViewerHandOff() : std::move(viewer))
{
}

QString CurrentPhotoPoolKind::startLine(const PoolEntry &entry) const
{
    return QStringLiteral("Dir - ") + m_album + QStringLiteral(" || FileName = ") + entry.name;
}

QString CurrentPhotoPoolKind::pictureAddress(const QString &photoPage, ItemResult &failure) const
{
    log(QStringLiteral("Old URL - ") + photoPage);
    // The id is taken from the page address before the fetch and is used to choose among the
    // page's image sources.
    const QString id = currentPhotoId(photoPage);
    const FileTransfer::Answer page = getPageWithRetries(m_transfer, photoPage, m_referrer, m_timeOut);
    if (!page.ok) {
        // The empty return makes fetch hand back the prepared failure with this problem filled in.
        failure.problem = QStringLiteral("its page did not load: ") + transferFaultText(page.fault, page.errorCode);
        return QString();
    }
    const QStringList images = HtmlPage(page.text).imageSources();
    for (const QString &image : images)
        log(image);
    // An empty result covers both a page with no images and a page whose images do not match the
    // id; the log line tells them apart.
    const QString picture = currentPictureAddress(images, id);
    // Without the photo's picture there is nothing of the photo to store.
    if (picture.isEmpty()) {
        log(images.isEmpty() ? QStringLiteral("Unable to Find a Link....")
                             : QStringLiteral("No picture of photo %1 on its page %2").arg(id, photoPage));
        failure.problem = QStringLiteral("its page shows no picture");
    }
    return picture;
}

ItemResult CurrentPhotoPoolKind::fetch(const PoolEntry &entry) const
{
    // The subject is set here; pictureAddress fills in only the problem.
    ItemResult failure = ItemResult::failed(DownloadStatus::Error, shownName(entry.name), {});
    const QString picture = pictureAddress(entry.address, failure);
    if (picture.isEmpty()) {
        log(QStringLiteral("Photo URL Failed:"));
        return failure;
    }
    return store(entry, picture);
}

ItemResult CurrentPhotoPoolKind::store(const PoolEntry &entry, const QString &picture) const
{
    // The file name is built from the picture address and the listed name.
    const QString fileName = currentPhotoFileName(picture, entry.name);
    const SafePath path = currentPhotoPath(m_photoFolder, m_album, fileName);
    if (const std::optional<ItemResult> failed = folderFailure(path, shownName(fileName))) {
        log(QStringLiteral("Error in Photo Execute") + picture);
        log(QStringLiteral("The photo %1 cannot be stored: %2").arg(entry.name, failed->problem));
        return *failed;
    }
    QElapsedTimer clock;
    clock.start();
    // The photo page is sent as the referrer for the picture.
    const FileFetch fetch = getPageToFile(m_transfer, picture, path.path(), entry.address, m_timeOut, m_viewer);
    log(QStringLiteral("Tick  Ori = ") + QString::number(clock.elapsed()) + QStringLiteral("  ")
        + QStringLiteral("  File : ") + path.path());
    const DownloadStatus status = pictureFetchStatus(fetch);
    if (status != DownloadStatus::Ok) {
        log(QStringLiteral("The photo %1 was not stored: %2 (answer %3)")
                .arg(path.path(), statusText(status))
                .arg(fetch.statusCode));
        return fetchFailure(fetch, shownName(fileName), status);
    }
    ItemResult result;
    result.status = status;
    // For example, id "42" and listed name "a.jpg" give "42-" followed by recordName("a.jpg"). The
    // id keeps photos with the same listed name apart.
    result.recordKey = entry.id + QLatin1Char('-') + recordName(entry.name);
    noteStoredFile(result, m_photoFolder, path);
    return result;
}

// Album "/" gives the bare name; any other album gives "album/name".
QString CurrentPhotoPoolKind::shownName(const QString &name) const
{
    return m_album == QLatin1String("/") ? name : m_album + QLatin1Char('/') + name;
}

} // namespace brindle
