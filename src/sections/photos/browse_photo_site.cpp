#include "sections/photos/browse_photo_site.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "site/model/site_addresses.h"

namespace brindle {

namespace {

constexpr int kPhotosPerPage = 16;

// For example, 1, 17 and 33 give true, while 0, 16 and 18 give false.
bool startsPage(int number)
{
    return number % kPhotosPerPage == 1;
}

} // namespace

// The prefix that the upper-cased addresses in the three address tests must start with.
QString BrowsePhotoSite::keyedStart() const
{
    return QStringLiteral("HTTP://") + phHostKey();
}

bool BrowsePhotoSite::isAlbumPage(const QString &address) const
{
    return asciiUpper(address).startsWith(keyedStart() + QStringLiteral("PHOTOS/BROWSE/"));
}

bool BrowsePhotoSite::isTopListing(const QString &address) const
{
    return asciiUpper(address).startsWith(keyedStart() + QStringLiteral("PHOTOS/BROWSE?"));
}

bool BrowsePhotoSite::isViewPage(const QString &address) const
{
    return asciiUpper(address).startsWith(keyedStart() + QStringLiteral("PHOTOS/VIEW/"));
}

DownloadStatus BrowsePhotoSite::initPhotos()
{
    // The second address matches albumListUrl except that it has no m_prefix before the host.
    return startPhotos(albumListUrl(),
                       QStringLiteral("http://") + QLatin1String(hosts::PH_HOST) + QStringLiteral("/group/")
                           + m_groupName + QStringLiteral("/photos"),
                       {QString::fromLatin1(hosts::PHOTO_HOST), QString::fromLatin1(hosts::PH_HOST)}, true);
}

QString BrowsePhotoSite::albumListUrl() const
{
    return QStringLiteral("http://") + m_prefix + QLatin1String(hosts::PH_HOST) + QStringLiteral("/group/")
        + m_groupName + QStringLiteral("/photos");
}

QStringList BrowsePhotoSite::absolutePageLinks(const QString &html) const
{
    // Relative links on the page resolve against locationUrl().
    return absoluteLinks(html, QString(), locationUrl());
}

bool BrowsePhotoSite::getAlbums(PhotoPageLists &lists)
{
    const bool loaded = fetchPage(albumListUrl(), pageLines) == DownloadStatus::Ok;
    // The page is dumped whether or not the fetch succeeded.
    dumpFirstPage();
    if (!loaded)
        return false;
    const QString text = pageText(pageLines);
    lists.pageLinks = absolutePageLinks(text);
    // Albums and photos are read from this page whether or not it links an album.
    if (browseListUrl(lists.pageLinks).isEmpty())
        log(QStringLiteral("The photo page of %1 links no album; its own photos are taken").arg(m_groupName));
    dumpPage(text, QStringLiteral("Photos Dir - First--0.html"));
    lists.pageText = text;
    return true;
}

// For group "abc", a link containing ".../GROUP/ABC/PHOTOS/BROWSE/12?b=17" matches, but one
// containing ".../PHOTOS/BROWSE/?b=1" does not. The test uses the group host, not the ph host.
QString BrowsePhotoSite::browseListUrl(const QStringList &links) const
{
    const QString album = asciiUpper(QLatin1String(hosts::GROUP_HOST)) + QStringLiteral("/GROUP/")
        + asciiUpper(m_groupName) + QStringLiteral("/PHOTOS/BROWSE/");
    for (const QString &link : links) {
        const QString upper = asciiUpper(link);
        if (upper.contains(album) && !upper.contains(album + QLatin1Char('?')))
            return link;
    }
    return QString();
}

// The first-page flag is not used, so albums are collected from every page scanned.
void BrowsePhotoSite::getFileList(bool, PhotoPageLists &lists)
{
    const QList<HtmlItem> items = pageItems(lists.pageText);
    const QString key = phHostKey();
    for (const QString &link : std::as_const(lists.pageLinks)) {
        // The host key may appear anywhere in the link, since the test is contains, not a prefix
        // test.
        if (!asciiUpper(link).contains(key))
            continue;
        if (isAlbumPage(link) || isTopListing(link)) {
            addAlbum(link, items, lists);
        } else if (isViewPage(link) && !lists.photoPageUrls.contains(link, Qt::CaseInsensitive)) {
            QString name;
            linkTextOf(items, link, false, name);
            // Blank link text gets a fixed name, so photoFileNames stays index-aligned with
            // photoPageUrls.
            if (trim(name).isEmpty())
                name = QStringLiteral("TempFileName.txt");
            lists.photoPageUrls.append(link);
            lists.photoFileNames.append(name);
        }
    }
}

void BrowsePhotoSite::addAlbum(const QString &link, const QList<HtmlItem> &items, PhotoPageLists &lists) const
{
    // Only the pages that start a run of 16 photos count of the top listing.
    if (isTopListing(link) && !startsPage(photoBrowseQueryNumber(link)))
        return;
    const int number = photoBrowseNumber(link);
    QString name;
    if (startsPage(number)) {
        // A page of one album: named after the album's first page; its first page and
        // the pages already known are not added again.
        const QString album = photoBrowseAlbum(link);
        // With no earlier entry of this album, the album id serves as the name. Otherwise the loop
        // keeps the name of the last matching entry.
        name = album;
        for (int i = 0; i < lists.albumUrls.size(); ++i) {
            if (!sameText(photoBrowseAlbum(lists.albumUrls.at(i)), album))
                continue;
            name = lists.albumNames.value(i);
            // For example, page 1 returns as soon as any entry of its album exists. Page 17
            // returns only if that album's page 17 is already listed; otherwise it is added under
            // the album's known name.
            if (number == 1 || photoBrowseNumber(lists.albumUrls.at(i)) == number)
                return;
        }
    } else {
        // Other numbers are dropped when a known link has the same upper-cased address once the
        // query is stripped.
        const QString form = asciiUpper(stripPhotoBrowseQuery(link));
        for (const QString &known : std::as_const(lists.albumUrls)) {
            if (asciiUpper(stripPhotoBrowseQuery(known)) == form)
                return;
        }
        // An empty album means the top listing, named "/" to match the pool kinds' "/" test.
        if (photoBrowseAlbum(link).isEmpty())
            name = QStringLiteral("/");
        else
            linkTextOf(items, link, false, name);
    }
    // albumUrls and albumNames grow together, so albumNames.value(i) above names albumUrls.at(i).
    lists.albumUrls.append(link);
    lists.albumNames.append(name);
}

} // namespace brindle
