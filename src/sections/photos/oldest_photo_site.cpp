#include "sections/photos/oldest_photo_site.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "site/model/site_addresses.h"

namespace brindle {

namespace {

// These are upper case because each address is upper-cased before it is compared with them. The
// second form names its folder after an "&".
const QString kListing = QStringLiteral("LST?.DIR=/");
const QString kListingAfterAmp = QStringLiteral("LST?&.DIR=");
const QString kViewPage = QStringLiteral("VWP?.DIR=/");
// "HTTP://" + key + "LST?.DIR=/" less the key: where a folder path starts.
constexpr qsizetype kPathOffset = 17;

// Listings the walk passes by: list views and the "last page" jumps.
bool isSkippedListing(const QString &link)
{
    return containsText(link, QStringLiteral("begin=9999&")) || containsText(link, QStringLiteral("view=l"));
}

} // namespace

QString OldestPhotoSite::keyedStart() const
{
    return QStringLiteral("HTTP://") + photoHostKey();
}

bool OldestPhotoSite::isListing(const QString &address) const
{
    const QString upper = asciiUpper(address);
    return upper.startsWith(keyedStart() + kListing) || upper.startsWith(keyedStart() + kListingAfterAmp);
}

bool OldestPhotoSite::isViewPage(const QString &address) const
{
    return asciiUpper(address).startsWith(keyedStart() + kViewPage);
}

QString OldestPhotoSite::folderPath(const QString &address) const
{
    const qsizetype start = kPathOffset + photoHostKey().size();
    const qsizetype amp = address.indexOf(QLatin1Char('&'));
    // An "&" before that position means the "LST?&.DIR=" form, whose folder is not at the fixed
    // place, so no path is given.
    if (amp >= 0 && amp < start)
        return QString();
    // Without an "&", the path runs to the end: "...LST?.DIR=/Trips/2005" gives "Trips/2005".
    return address.mid(start, amp < 0 ? -1 : amp - start);
}

QString OldestPhotoSite::displayName(const QString &address)
{
    // "...&.dnm=Beach.jpg&.view=t" gives "Beach.jpg". A name standing at the very end of the
    // address gives an empty result.
    const qsizetype at = address.indexOf(QLatin1String("DNM="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype start = at + 4;
    const qsizetype amp = address.indexOf(QLatin1Char('&'), start);
    return amp < 0 ? QString() : address.mid(start, amp - start);
}

QString OldestPhotoSite::recordSection(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1String("dir=/"), 0, Qt::CaseInsensitive);
    QString section;
    if (at >= 0) {
        const qsizetype start = at + 5;
        const qsizetype amp = address.indexOf(QLatin1Char('&'), start);
        section = trim(address.mid(start, amp < 0 ? -1 : amp - start));
    }
    // An address without "dir=/", or with only spaces after it, maps to the top section "\".
    return section.isEmpty() ? QStringLiteral("\\") : section;
}

DownloadStatus OldestPhotoSite::initPhotos()
{
    // The list address is passed once with the prefix and once without it, and the photo host is
    // the single entry of the host list.
    return startPhotos(albumListUrl(),
                       QStringLiteral("http://") + QLatin1String(hosts::PHOTO_HOST) + QStringLiteral("/group/")
                           + m_groupName + QStringLiteral("/lst"),
                       {QString::fromLatin1(hosts::PHOTO_HOST)}, false);
}

QString OldestPhotoSite::albumListUrl() const
{
    return QStringLiteral("http://") + m_prefix + QLatin1String(hosts::PHOTO_HOST) + QStringLiteral("/group/")
        + m_groupName + QStringLiteral("/lst");
}

// Relative links are completed on the group host: this generation links its own
// pages with absolute addresses.
QStringList OldestPhotoSite::absolutePageLinks(const QString &html) const
{
    return absoluteLinks(html, QString(), QString());
}

bool OldestPhotoSite::getAlbums(PhotoPageLists &lists)
{
    // pageLines is shared member state. The second fetch overwrites it, so the page dumped below
    // is the thumbnail view whenever one was loaded.
    if (fetchPage(albumListUrl(), pageLines) != DownloadStatus::Ok)
        return false;
    lists.pageLinks = absolutePageLinks(pageText(pageLines));
    const QString thumbnails = thumbnailListUrl(lists.pageLinks);
    if (!thumbnails.isEmpty()) {
        if (fetchPage(thumbnails, pageLines) != DownloadStatus::Ok)
            return false;
        // The thumbnail view's links replace the list view's links entirely.
        lists.pageLinks = absolutePageLinks(pageText(pageLines));
    }
    dumpPage(pageText(pageLines), QStringLiteral("Photos Dir - First--0.html"));
    return true;
}

QString OldestPhotoSite::thumbnailListUrl(const QStringList &links) const
{
    // Only links into this group's pages count. The group name is upper-cased to match the
    // upper-cased links.
    const QString group = asciiUpper(QLatin1String(hosts::PHOTO_HOST)) + QStringLiteral("/GROUP/")
        + asciiUpper(m_groupName) + QLatin1Char('/');
    QStringList thumbnailViews;
    int listViews = 0;
    for (const QString &link : links) {
        const QString upper = asciiUpper(link);
        if (!upper.contains(group))
            continue;
        if (upper.contains(QLatin1String("VIEW=T")))
            thumbnailViews.append(link);
        if (upper.contains(QLatin1String("VIEW=L")))
            ++listViews;
    }
    // Equal counts, including none of either, are taken to mean the page is already in thumbnail
    // view. For example, 2 "view=t" and 2 "view=l" links give no switch, while 1 and 3 do.
    if (thumbnailViews.size() >= listViews)
        return QString();
    for (const QString &link : std::as_const(thumbnailViews)) {
        // The first thumbnail link of the starting page wins. When there is none, the list view
        // stays.
        if (asciiUpper(link).contains(QLatin1String("BEGIN=1")))
            return link;
    }
    return QString();
}

void OldestPhotoSite::getFileList(bool, PhotoPageLists &lists)
{
    // The first-page flag is not used: every page's links are sorted the same way, and only links
    // containing the host key are looked at.
    const QString key = photoHostKey();
    for (const QString &link : std::as_const(lists.pageLinks)) {
        if (!asciiUpper(link).contains(key))
            continue;
        if (isListing(link)) {
            // Duplicates are found without regard to case, so a link that appears again in another
            // case is queued once.
            if (isSkippedListing(link) || lists.albumUrls.contains(link, Qt::CaseInsensitive))
                continue;
            // A later page carries ".begin=" with a start other than 1, while "&.begin=1&" is the
            // first page again.
            const bool laterPage = link.contains(QLatin1String("&.begin="), Qt::CaseInsensitive)
                && !link.contains(QLatin1String("&.begin=1&"), Qt::CaseInsensitive);
            // The top folder's own first page (no folder path and no later start) is not queued
            // again.
            if (!folderPath(link).isEmpty() || laterPage)
                lists.albumUrls.append(link);
        } else if (isViewPage(link) && !lists.photoPageUrls.contains(link, Qt::CaseInsensitive)) {
            lists.photoPageUrls.append(link);
        }
    }
}

QString OldestPhotoSite::albumFolder(int index, const PhotoPageLists &lists) const
{
    // value() gives an empty string for an index out of range. That is no listing, so the folder
    // is then "/".
    return albumDirOfUrl(lists.albumUrls.value(index));
}

QString OldestPhotoSite::albumDirOfUrl(const QString &address) const
{
    if (!asciiUpper(address).contains(photoHostKey()) || !isListing(address) || isSkippedListing(address))
        return QStringLiteral("/");
    const QString path = folderPath(address);
    // Worked through: path "Trips/2005" becomes "/Trips/2005/", stays the same after decoding,
    // then becomes "\Trips\2005\". Because decoding comes before the last replacement, an encoded
    // "%2F" also ends up as a "\" level separator.
    QString dir = path.isEmpty() ? QStringLiteral("/") : QLatin1Char('/') + path + QLatin1Char('/');
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    dir = urlDecode(dir);
    dir.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return dir;
}

} // namespace brindle
