/*
 * Reads the current-style photo pages on the group host. getAlbums loads the album list and takes
 * the largest start plus count among its list links. It builds one address asking for that many
 * entries, loads it, and keeps its links and text. getFileList then adds album links, on the first
 * page only, and photo view links, rewriting each into a list address or an original-picture
 * address. pageLines is shared between the fetches and is overwritten by each.
 */
#include "sections/photos/current_photo_site.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "site/model/site_addresses.h"

#include <QRandomGenerator>

namespace brindle {

namespace {

// The count asked for when no list link gives a total above 0.
constexpr int kWholeList = 300000;

// The link without its query and without one trailing "/".
QString linkStem(const QString &link)
{
    // For example, ".../pic/list/?mode=x" becomes ".../pic/list".
    QString stem = cutQuery(link);
    if (stem.endsWith(QLatin1Char('/')))
        stem.chop(1);
    return stem;
}

// Text that is not a decimal number gives 0. For example, " 20 " gives 20 and "x" gives 0.
int decimalValue(const QString &text)
{
    bool ok = false;
    const int value = trim(text).toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

DownloadStatus CurrentPhotoSite::initPhotos()
{
    // The second address is the whole-list page on the group host.
    return startPhotos(albumListUrl(),
                       QStringLiteral("http://") + QLatin1String(hosts::GROUP_HOST) + QStringLiteral("/group/")
                           + m_groupName + QStringLiteral("/photos/album/0/list?mode=list"),
                       {QString::fromLatin1(hosts::PHOTO_HOST), QString::fromLatin1(hosts::PH_HOST)}, true);
}

QString CurrentPhotoSite::albumListUrl() const
{
    return photoAlbumUrl(QStringLiteral("/0/list?mode=list"));
}

QStringList CurrentPhotoSite::absolutePageLinks(const QString &html) const
{
    return absoluteLinks(html, QString(), locationUrl());
}

bool CurrentPhotoSite::getAlbums(PhotoPageLists &lists)
{
    const bool loaded = fetchPage(albumListUrl(), pageLines) == DownloadStatus::Ok;
    dumpFirstPage();
    if (!loaded)
        return false;
    lists.pageLinks = absolutePageLinks(pageText(pageLines));
    // The second fetch replaces pageLines. When it fails, the first page's links stay in
    // lists.pageLinks, and no "First" page is dumped.
    if (fetchPage(allAlbumsUrl(lists.pageLinks), pageLines) != DownloadStatus::Ok)
        return false;
    const QString text = pageText(pageLines);
    // The whole-list page's links replace those of the first page.
    lists.pageLinks = absolutePageLinks(text);
    dumpPage(text, QStringLiteral("Photos Dir - First--0.html"));
    lists.pageText = text;
    return true;
}

// For example, links with "start=21&count=20" and "start=1&count=20" give 41 and a count of 41.
// With no matching link, kWholeList is used.
QString CurrentPhotoSite::allAlbumsUrl(const QStringList &links) const
{
    int most = 0;
    const QString group = QLatin1Char('/') + m_groupName + QLatin1Char('/');
    for (const QString &link : links) {
        log(link);
        // The group name is tested between slashes, so another group whose name contains this one
        // does not match.
        if (containsText(link, QStringLiteral("photos/album/0/list")) && containsText(link, group))
            most = std::max(most, startPlusCount(link));
    }
    log(QStringLiteral("intMaxPageCount = ") + QString::number(most));
    return photoAlbumUrl(QStringLiteral("/0/list?mode=list&count=") + QString::number(most < 1 ? kWholeList : most));
}

int CurrentPhotoSite::startPlusCount(const QString &link)
{
    // Without "?", the whole link is scanned. Parts without "=" are skipped, and keys are trimmed
    // and upper-cased, so "Count" matches. A repeated key keeps its last value.
    const qsizetype question = link.indexOf(QLatin1Char('?'));
    const QString query = question < 0 ? link : link.mid(question + 1);
    int start = 0;
    int count = 0;
    for (const QString &part : query.split(QLatin1Char('&'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = trim(part.left(equals)).toUpper();
        if (key == QLatin1String("START"))
            start = decimalValue(part.mid(equals + 1));
        else if (key == QLatin1String("COUNT"))
            count = decimalValue(part.mid(equals + 1));
    }
    return start + count;
}

QString CurrentPhotoSite::albumPageUrl(const QString &link)
{
    // The count is a random number from 3000 to 39999; bounded excludes its upper limit.
    return linkStem(link) + QStringLiteral("?mode=list&order=ordinal&count=")
        + QString::number(QRandomGenerator::global()->bounded(3000, 40000));
}

QString CurrentPhotoSite::photoPageUrl(const QString &link)
{
    return linkStem(link) + QStringLiteral("?picmode=original&mode=list&order=ordinal&start=1&dir=asc");
}

void CurrentPhotoSite::getFileList(bool firstPage, PhotoPageLists &lists)
{
    const QList<HtmlItem> items = pageItems(lists.pageText);
    const QString base = groupHostKey();
    for (const QString &link : std::as_const(lists.pageLinks)) {
        if (!asciiUpper(link).contains(base))
            continue;
        // Album list links are skipped for the album-0 list, for the photos mode, and on every
        // page but the first.
        if (containsText(link, QStringLiteral("/pic/list"))) {
            if (containsText(link, QStringLiteral("/photos/album/0/pic/list"))
                || containsText(link, QStringLiteral("/photos/pic/list?mode=photos")) || !firstPage)
                continue;
            QString name;
            linkTextOf(items, link, false, name);
            // The album address is rewritten, and its name is the link text, which may be empty.
            lists.albumUrls.append(albumPageUrl(link));
            lists.albumNames.append(name);
            log(QStringLiteral("Album Name = ") + name + QStringLiteral("  Album URL") + link);
        } else if (containsText(link, QStringLiteral("/pic/")) && containsText(link, QStringLiteral("/view"))
                   && !lists.photoPageUrls.contains(link, Qt::CaseInsensitive)) {
            QString name;
            linkTextOf(items, link, true, name);
            if (trim(name).isEmpty())
                name = QStringLiteral("TempFileName.txt");
            // photoPageUrls, photoFileNames and photoIds grow together and stay index-aligned. The
            // id is the link's parent segment.
            lists.photoPageUrls.append(photoPageUrl(link));
            lists.photoFileNames.append(name);
            lists.photoIds.append(parentSegment(link));
            log(QStringLiteral("File Name = ") + name + QStringLiteral("  File URL") + link);
        }
    }
}

} // namespace brindle
