/*
 * Finds the picture of one photo on a loaded photo page, one pair of functions for each page
 * generation. Each function is a linear scan of the page's link or image addresses and returns the
 * first match. An empty result means the page shows no picture of the photo. pictureNameOf cuts
 * the file name out of an address, and oldestPicture and browsePicture both rely on it.
 */
#include "sections/photos/photo_pictures.h"

#include "common/service_hosts.h"
#include "common/text_utils.h"

namespace brindle {

// The address is cut at each "/" and the part after a "pic" part is the id, so "a/pic/123/view"
// gives "123".
QString currentPhotoId(const QString &photoPageAddress)
{
    const QStringList parts = photoPageAddress.split(QLatin1Char('/'));
    // The bound i + 1 < size ensures a part follows, so a "pic" that is the last part gives no id.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (sameText(parts.at(i), QStringLiteral("pic")))
            return parts.at(i + 1);
    }
    return QString();
}

QString currentPictureAddress(const QStringList &images, const QString &photoId)
{
    const QString host = QLatin1String(hosts::IMAGE_HOST) + QLatin1Char('/');
    for (const QString &image : images) {
        // All three tests must hold for the same image, and the loop stops at the first such
        // image.
        if (containsText(image, host) && containsText(image, QStringLiteral("/groups/"))
            && containsText(image, QLatin1Char('/') + photoId))
            return image;
    }
    return QString();
}

QString highResolutionLink(const QStringList &links)
{
    for (const QString &link : links) {
        if (link.endsWith(QLatin1String("&.hires=t"), Qt::CaseInsensitive))
            return link;
    }
    return QString();
}

QString pictureNameOf(const QString &address)
{
    // The search for "/" runs backwards from the "?", so a "/" inside the query is not used. For
    // "h/x/cat.jpg?s=1" this gives "cat.jpg".
    const qsizetype question = address.lastIndexOf(QLatin1Char('?'));
    if (question < 0)
        return QString();
    // Without any "/" before the "?", slash is -1 and the name is everything before the "?".
    const qsizetype slash = address.lastIndexOf(QLatin1Char('/'), question);
    return address.mid(slash + 1, question - slash - 1);
}

OldestPicture oldestPicture(const QStringList &images, const QString &displayName, bool highResolution)
{
    for (const QString &image : images) {
        QString name = pictureNameOf(image);
        // A high-resolution name such as "hr_cat.jpg" for the displayed "cat.jpg" has its prefix
        // dropped. This happens only when the address holds "cat.jpg?", so the displayed name sits
        // right before the query.
        if (highResolution && name.endsWith(displayName, Qt::CaseInsensitive)
            && image.contains(displayName + QLatin1Char('?'), Qt::CaseInsensitive))
            name = displayName;
        if (!displayName.isEmpty() && sameText(name, displayName))
            return {image, name};
        // This second test compares the text after the last "/" exactly, with case, and covers an
        // image address that has no query.
        name = image.mid(image.lastIndexOf(QLatin1Char('/')) + 1);
        if (!displayName.isEmpty() && name == displayName)
            return {image, name};
    }
    return {};
}

QString fullSizeLink(const QStringList &links)
{
    for (const QString &link : links) {
        if (containsText(link, QStringLiteral("m=f")) && containsText(link, QStringLiteral("?b=")))
            return link;
    }
    return QString();
}

BrowsePicture browsePicture(const QStringList &images)
{
    const QString store = QLatin1String(hosts::FILE_STORE_HOST) + QStringLiteral("/groups/");
    for (const QString &image : images) {
        if (containsText(image, store))
            return {image, pictureNameOf(image)};
    }
    return {};
}

} // namespace brindle
