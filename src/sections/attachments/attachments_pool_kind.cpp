#include "sections/attachments/attachments_pool_kind.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "platform/html/html_page.h"
#include "pool/file_transfer.h"
#include "sections/attachments/attachment_names.h"
#include "sections/attachments/attachments_site.h"
#include "settings/options/download_options.h"

#include <QElapsedTimer>

namespace brindle {

namespace {

// The segment that follows the first segment equal to marker; empty when none does.
QString segmentAfter(const QStringList &segments, const QString &marker)
{
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (sameText(segments.at(i), marker))
            return i + 1 < segments.size() ? segments.at(i + 1) : QString();
    }
    return {};
}

bool hasSegment(const QStringList &segments, const QString &marker)
{
    for (const QString &s : segments) {
        if (sameText(s, marker))
            return true;
    }
    return false;
}

} // namespace

AttachmentsPoolKind::AttachmentsPoolKind(const AttachmentsSite &site, QString folderName, QString referrer,
                                         FileTransfer &transfer, const DownloadOptions &options, ViewerHandOff viewer)
    : m_site(site),
      m_folder(std::move(folderName)),
      m_referrer(std::move(referrer)),
      m_transfer(transfer),
      m_timeOut(options.timeOut),
      m_viewer(options.ignoreViewer ? ViewerHandOff() : std::move(viewer))
{
}

QString AttachmentsPoolKind::startLine(const PoolEntry &entry) const
{
    return QStringLiteral("Dir - ") + m_folder + QStringLiteral(" || FileName = ") + entry.name;
}

QString AttachmentsPoolKind::attachId(const QString &viewPage)
{
    const QStringList segments = viewPage.split(QLatin1Char('/'));
    if (hasSegment(segments, QStringLiteral("pic")))
        return segmentAfter(segments, QStringLiteral("pic"));
    return segmentAfter(segments, QStringLiteral("item"));
}

QString AttachmentsPoolKind::fileLink(const QString &viewPage, ItemResult &failure) const
{
    log(QStringLiteral("Old URL - ") + viewPage);
    const QString id = attachId(viewPage);
    const FileTransfer::Answer page = getPageWithRetries(m_transfer, viewPage, m_referrer, m_timeOut);
    log(QStringLiteral("TADLItem2 - GetPage Call Content - ") + page.text);
    if (!page.ok) {
        failure.problem = QStringLiteral("its page did not load: ") + transferFaultText(page.fault, page.errorCode);
        return {};
    }
    const QStringList images = HtmlPage(page.text).imageSources();
    for (const QString &image : images)
        log(image);
    for (const QString &image : images) {
        if (containsText(image, QLatin1String(hosts::IMAGE_HOST) + QLatin1Char('/'))
            && containsText(image, QStringLiteral("/groups/")) && containsText(image, QLatin1Char('/') + id))
            return image;
    }
    // Without the file's picture there is nothing of the attachment to store.
    log(images.isEmpty() ? QStringLiteral("Unable to Find a Link....")
                         : QStringLiteral("No picture of attachment %1 on its page %2").arg(id, viewPage));
    failure.problem = QStringLiteral("its page shows no file");
    return {};
}

ItemResult AttachmentsPoolKind::fetch(const PoolEntry &entry) const
{
    ItemResult failure = ItemResult::failed(DownloadStatus::Error, shownName(entry.name), {});
    const QString fileAddress = fileLink(entry.address, failure);
    if (fileAddress.isEmpty()) {
        log(QStringLiteral("Photo URL Failed:") + entry.address);
        return failure;
    }
    return store(entry, fileAddress);
}

ItemResult AttachmentsPoolKind::store(const PoolEntry &entry, const QString &fileAddress) const
{
    // The stored file's own name, when it has an extension, wins over the listed one.
    const QString stored = urlDecode(fileAddress.mid(fileAddress.lastIndexOf(QLatin1Char('/')) + 1));
    const QString name = nameHasExtension(stored) ? stored : entry.name;
    const SafePath path = m_site.localPath(name, m_folder);
    if (const std::optional<ItemResult> failed = folderFailure(path, shownName(name))) {
        log(QStringLiteral("Error in Photo Execute") + entry.address);
        log(QStringLiteral("The attachment %1 cannot be stored: %2").arg(name, failed->problem));
        return *failed;
    }

    QElapsedTimer clock;
    clock.start();
    const FileFetch fetch = getPageToFile(m_transfer, fileAddress, path.path(), entry.address, m_timeOut, m_viewer);
    log(QStringLiteral("Tick  Ori = ") + QString::number(clock.elapsed()) + QStringLiteral("  ") + QStringLiteral("  File : ")
        + path.path());
    const DownloadStatus status = pictureFetchStatus(fetch);
    if (status != DownloadStatus::Ok)
        return fetchFailure(fetch, shownName(name), status);
    ItemResult result;
    result.status = status;
    result.recordKey = attachRecordKey(entry.id, entry.name);
    noteStoredFile(result, m_site.archiveFolder(), path);
    return result;
}

QString AttachmentsPoolKind::shownName(const QString &name) const
{
    return m_folder == QLatin1String("/") ? name : m_folder + QLatin1Char('/') + name;
}

} // namespace brindle
