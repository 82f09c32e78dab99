/*
 * Decides which generation of photo pages a group uses. It loads the group's photo address in the
 * browser and confirms the address with a direct request. It then classifies the address the
 * browser ended on. Any failed request falls back to the current generation. The adult-content
 * confirmation is accepted by clicking it, and the page is loaded once more before the address is
 * read.
 */
#include "sections/photos/photo_site_detection.h"

#include "common/log.h"
#include "common/text_utils.h"
#include "site/page_access.h"

#include <QUrl>

namespace brindle {

PhotoSiteKind photoSiteOfLocation(const QString &location, const QString &photoAddress)
{
    // Both addresses are trimmed before parsing, so spaces around them do not empty the hosts.
    const QUrl landed(trim(location));
    const QString browserHost = landed.host();
    const QString photoHost = QUrl(trim(photoAddress)).host();
    // The album path decides first, whatever host served it.
    if (containsText(landed.path(), QStringLiteral("/photos/album/")))
        return PhotoSiteKind::Current;
    // An empty photo host would be contained in any host, so it is excluded first, and such a
    // location becomes Oldest.
    if (!photoHost.isEmpty() && (sameText(browserHost, photoHost) || containsText(browserHost, photoHost)))
        return PhotoSiteKind::Browse;
    return PhotoSiteKind::Oldest;
}

PhotoSiteKind detectPhotoSite(PageAccess &pages, const DirectRequest &direct, const QString &photoAddress,
                              const QString &groupAddress)
{
    if (!pages.fetchPage(photoAddress).ok)
        return PhotoSiteKind::Current;
    // The group home address is sent as the referrer of the direct request, and an answer with an
    // empty body counts as a failure.
    const DirectAnswer answer = direct(photoAddress, groupAddress);
    if (!answer.ok || answer.body.isEmpty())
        return PhotoSiteKind::Current;
    QString location = pages.locationUrl();
    // Only one confirmation click is made, and the location after the reload is the one
    // classified.
    if (containsText(location, QStringLiteral("adultconf"))) {
        pages.click(QStringLiteral("accept"), QString());
        if (!pages.fetchPage(photoAddress).ok)
            return PhotoSiteKind::Current;
        location = pages.locationUrl();
    }
    const PhotoSiteKind kind = photoSiteOfLocation(location, photoAddress);
    log(QStringLiteral("Photo pages of %1: %2 (%3)").arg(photoAddress, photoSiteKindName(kind), location));
    return kind;
}

} // namespace brindle
