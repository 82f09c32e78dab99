/*
 * Holds the steps that the three photo site generations share. It maps a kind to its log name and
 * to its site model, opens the albums found in the page lists, and starts the photo section. While
 * starting it reads the regional prefix from the host the browser landed on. Loaded pages go
 * through the pageLines buffer and are turned into absolute links by the subclass's
 * absolutePageLinks. The walk needs getAlbums or an earlier openAlbum to have filled the lists
 * before the next scan.
 */
#include "sections/photos/photo_site.h"

#include "common/log.h"
#include "common/text_utils.h"
#include "platform/html/html_page.h"
#include "sections/photos/browse_photo_site.h"
#include "sections/photos/current_photo_site.h"
#include "sections/photos/oldest_photo_site.h"
#include "settings/diagnostics/page_dump.h"
#include "site/model/site_addresses.h"

#include <QRegularExpression>

namespace brindle {

QString photoSiteKindName(PhotoSiteKind kind)
{
    switch (kind) {
    case PhotoSiteKind::Oldest: return QStringLiteral("oldest");
    case PhotoSiteKind::Browse: return QStringLiteral("browse");
    case PhotoSiteKind::Current: return QStringLiteral("current");
    }
    // This is reached only for a value outside the three named kinds, and such a value is logged
    // as current.
    return QStringLiteral("current");
}

std::unique_ptr<PhotoSite> PhotoSite::create(PhotoSiteKind kind, PageAccess *worker, bool debug,
                                             const DownloadOptions *options, const QString &password,
                                             const QString &userName, const QString &groupName)
{
    switch (kind) {
    case PhotoSiteKind::Oldest:
        return std::make_unique<OldestPhotoSite>(worker, debug, options, password, userName, groupName);
    case PhotoSiteKind::Browse:
        return std::make_unique<BrowsePhotoSite>(worker, debug, options, password, userName, groupName);
    case PhotoSiteKind::Current:
        break;
    }
    // The Current kind and any unnamed value both get the current site model.
    return std::make_unique<CurrentPhotoSite>(worker, debug, options, password, userName, groupName);
}

QString PhotoSite::albumFolder(int index, const PhotoPageLists &lists) const
{
    // value() gives an empty name for an index past the list, which happens on the oldest pages
    // because they name no albums.
    return lists.albumNames.value(index);
}

DownloadStatus PhotoSite::openAlbum(int index, QString &referrer, PhotoPageLists &lists)
{
    // An index past the last album is the walk's end signal, so the caller stops here and is not
    // sent an error.
    if (index < 0 || index >= lists.albumUrls.size())
        return DownloadStatus::Completed;
    // The referrer is set before the fetch, so the photos of this album are requested with the
    // album page as referrer even when the page fails.
    referrer = lists.albumUrls.at(index);
    const bool loaded = fetchPage(referrer, pageLines) == DownloadStatus::Ok && !pageLines.isEmpty();
    if (!loaded) {
        // A pass over the page before would fetch its photos again under this album's name.
        log(QStringLiteral("The album page %1 of %2 could not be read: %3")
                .arg(referrer, m_groupName, lastFetchError().isEmpty() ? QStringLiteral("no page") : lastFetchError()));
        lists.pageLinks.clear();
        lists.pageText.clear();
        return DownloadStatus::Error;
    }
    const QString text = pageText(pageLines);
    lists.pageLinks = absolutePageLinks(text);
    // The dump file carries the album index, so each album's page is kept apart, for example
    // "Photos Dir -3.html".
    dumpPage(text, QStringLiteral("Photos Dir -") + QString::number(index) + QStringLiteral(".html"));
    lists.pageText = text;
    return DownloadStatus::Ok;
}

DownloadStatus PhotoSite::startPhotos(const QString &regionalAddress, const QString &normalAddress,
                                      const QStringList &prefixHosts, bool namePrefixLine)
{
    // The message range runs first because, on a regional site, it is what sets the prefix used by
    // the regional address.
    const DownloadStatus range = initMessageRange();
    if (range != DownloadStatus::Ok)
        return range;
    const bool regional = isRegional();
    if (fetchPage(regional ? regionalAddress : normalAddress, pageLines) != DownloadStatus::Ok)
        return DownloadStatus::Error;
    // A regional site already has its prefix, so only the main site's landing address is read for
    // one.
    if (!regional)
        setPrefixFromLocation(locationUrl(), prefixHosts, namePrefixLine);
    return DownloadStatus::Ok;
}

void PhotoSite::setPrefixFromLocation(const QString &address, const QStringList &hosts, bool namePrefixLine)
{
    // The host is lowercased before the compare, so only lowercase entries in hosts can match.
    const QString host = trim(hostOf(address)).toLower();
    // The prefix is cleared first, so a host that matches no entry leaves no prefix from an
    // earlier group.
    m_prefix.clear();
    for (const QString &photoHost : hosts) {
        // A host equal to a photo host has no prefix and is skipped. For "xx.p.h" against the
        // entry "p.h" the prefix is "xx.".
        if (host != photoHost && host.contains(photoHost)) {
            m_prefix = host.left(host.indexOf(photoHost));
            break;
        }
    }
    if (!m_prefix.isEmpty())
        log((namePrefixLine ? QStringLiteral("PREFIX : ") : QString()) + m_prefix + QStringLiteral(" - ") + m_groupName);
}

QList<HtmlItem> PhotoSite::pageItems(const QString &html)
{
    // The pattern is built once and shared by all calls. Taking out "<wbr>" joins words that the
    // page splits with it, before the tokenizer reads them.
    static const QRegularExpression wordBreak(QStringLiteral("<wbr>"), QRegularExpression::CaseInsensitiveOption);
    QString text = html;
    text.remove(wordBreak);
    return HtmlPage(text).items();
}

void PhotoSite::dumpFirstPage() const
{
    // Pages are written only when options exist and ask for debug downloads.
    dumpLines(m_options && m_options->debugDownloads, QStringLiteral("FirstPage.html"), pageLines);
}

} // namespace brindle
