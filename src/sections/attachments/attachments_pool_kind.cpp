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

bool AttachmentsPoolKind::fileLink(const QString &viewPage, QString &fileAddress) const
{
    log(QStringLiteral("Old URL - ") + viewPage);
    const QString id = attachId(viewPage);
    const FileTransfer::Answer page = getPageWithRetries(m_transfer, viewPage, m_referrer, m_timeOut);
    log(QStringLiteral("TADLItem2 - GetPage Call Content - ") + page.text);
    if (!page.ok)
        return false;
    const QStringList images = HtmlPage(page.text).imageSources();
    for (const QString &image : images)
        log(image);
    for (const QString &image : images) {
        if (containsText(image, QLatin1String(hosts::IMAGE_HOST) + QLatin1Char('/'))
            && containsText(image, QStringLiteral("/groups/")) && containsText(image, QLatin1Char('/') + id)) {
            fileAddress = image;
            return true;
        }
    }
    // Without the file's picture there is nothing of the attachment to store.
    log(images.isEmpty() ? QStringLiteral("Unable to Find a Link....")
                         : QStringLiteral("No picture of attachment %1 on its page %2").arg(id, viewPage));
    return false;
}

ItemResult AttachmentsPoolKind::fetch(const PoolEntry &entry) const
{
    QString fileAddress;
    if (!fileLink(entry.address, fileAddress)) {
        log(QStringLiteral("Photo URL Failed:") + entry.address);
        return {};
    }
    return store(entry, fileAddress);
}

ItemResult AttachmentsPoolKind::store(const PoolEntry &entry, const QString &fileAddress) const
{
    ItemResult result;
    // The stored file's own name, when it has an extension, wins over the listed one.
    const QString stored = urlDecode(fileAddress.mid(fileAddress.lastIndexOf(QLatin1Char('/')) + 1));
    const QString name = nameHasExtension(stored) ? stored : entry.name;
    const SafePath path = m_site.localPath(name, m_folder);
    QString problem = path.error();
    if (path.isValid())
        path.makeFolders(false, &problem);
    if (!problem.isEmpty()) {
        log(QStringLiteral("Error in Photo Execute") + entry.address);
        log(QStringLiteral("The attachment %1 cannot be stored: %2").arg(name, problem));
        return result;
    }

    QElapsedTimer clock;
    clock.start();
    const FileFetch fetch = getPageToFile(m_transfer, fileAddress, path.path(), entry.address, m_timeOut, m_viewer);
    log(QStringLiteral("Tick  Ori = ") + QString::number(clock.elapsed()) + QStringLiteral("  ") + QStringLiteral("  File : ")
        + path.path());
    result.status = pictureFetchStatus(fetch);
    result.errorCode = fetch.errorCode;
    if (result.status == DownloadStatus::Ok)
        result.recordKey = attachRecordKey(entry.id, entry.name);
    return result;
}

} // namespace brindle
