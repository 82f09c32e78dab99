// The three photo site models against pages in memory: how each reads its album
// lists and pages (paging rules, names, what is left out), the regional prefix of
// its photo host, and the album walk's failures.
#include "sections/photos/browse_photo_site.h"
#include "sections/photos/current_photo_site.h"
#include "sections/photos/oldest_photo_site.h"
#include "sections/photos/photo_site_detection.h"
#include "settings/options/download_options.h"
#include "support/fake_page_access.h"
#include "support/log_capture.h"

#include "unit/engine/qt_print.h"

#include <gtest/gtest.h>

using namespace brindle;
using brindle::test::FakePageAccess;
using brindle::test::LogCapture;

namespace {

// Exercises the current, oldest and browse photo site models, and detectPhotoSite, against pages
// held in a FakePageAccess. Tests fill m_pages with HTML from linkPage, redirects and forms, make
// a site with make, and then call getAlbums, getFileList, openAlbum, initPhotos or the address
// helpers. The results checked are the filled PhotoPageLists, the requests the fake recorded and
// the captured log. getFileList reads pageText and pageLinks and writes the album and photo lists.
const QString kGroupHost = "http://groups.yahoo.com";
const QString kPhotoHost = "http://photos.groups.yahoo.com";
const QString kPhHost = "http://ph.groups.yahoo.com";

struct Link {
    QString href;
    QString text;
};

// Each href has & escaped as &amp;, so the link parser recovers the address unchanged. Link text
// goes in as given, so a test can place entities such as &amp; in it itself.
QString linkPage(const QList<Link> &links)
{
    QString page = "<html><body>\n";
    for (const Link &link : links)
        page += "<a href=\"" + QString(link.href).replace("&", "&amp;") + "\">" + link.text + "</a>\n";
    return page + "</body></html>\n";
}

class PhotoSites : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the page dump writer before any site is made.
        GroupSite::setPageDumpWriter({});
        // The message range every photo site starts with, on the main site.
        m_pages.pages[kGroupHost + "/group/foo/messages/1"] = linkPage({{"/group/foo/message/1", "1"}});
        m_pages.pages[kGroupHost + "/group/foo/messages/"] = linkPage({{"/group/foo/message/9", "9"}});
    }

    template <typename Site>
    Site make()
    {
        // Every site is built over the same fake pages and options for group foo. Tests make a
        // fresh site wherever state from an earlier call must not carry over.
        return Site(&m_pages, false, &m_options, "secret", "user", "foo");
    }

    FakePageAccess m_pages;
    DownloadOptions m_options;
    LogCapture m_log;
};

// ---- current pages ----

TEST_F(PhotoSites, CurrentAlbumListAsksForEveryEntryItsPagingLinksAnnounce)
{
    const QString list = kGroupHost + "/group/foo/photos/album/0/list?mode=list";
    // The count on the second request comes from the paging links. With none it is 300000. From
    // start=41&count=20 and start=81&count=20, 81+20 gives 101, and the other group's link is
    // ignored. With START=7&Count=x&count=5, keys match in any case, the later count replaces x,
    // and 7+5 gives 12.
    const struct {
        QList<Link> paging;
        QString count;
    } cases[] = {
        {{}, "300000"},
        {{{"/group/foo/photos/album/0/list?mode=list&start=41&count=20", "3"},
          {"/group/foo/photos/album/0/list?mode=list&start=81&count=20", "5"},
          {"/group/other/photos/album/0/list?mode=list&start=900&count=20", "other group"}},
         "101"},
        {{{"/group/foo/photos/album/0/list?mode=list&START=7&Count=x&count=5", "later key wins"}}, "12"},
    };
    for (const auto &c : cases) {
        // Cleared for each case so that only that case's two requests are compared.
        m_pages.requests.clear();
        m_pages.pages[list] = linkPage(c.paging);
        const QString all = list + "&count=" + c.count;
        m_pages.pages[all] = linkPage({{"/group/foo/photos/album/7/pic/list", "Trips"}});
        CurrentPhotoSite site = make<CurrentPhotoSite>();
        PhotoPageLists lists;
        ASSERT_TRUE(site.getAlbums(lists)) << c.count.toStdString();
        // Exactly two fetches happen: the list page, then the same address with &count= appended.
        EXPECT_EQ(m_pages.requests, (QStringList{list, all}));
        EXPECT_EQ(lists.pageLinks, QStringList{kGroupHost + "/group/foo/photos/album/7/pic/list"});
    }
    // Either page failing fails the album list.
    m_pages.pages.remove(list + "&count=300000");
    // With no paging links the site asks for count 300000, which is no longer served, so getAlbums
    // returns false.
    m_pages.pages[list] = linkPage({});
    PhotoPageLists lists;
    EXPECT_FALSE(make<CurrentPhotoSite>().getAlbums(lists));
}

TEST_F(PhotoSites, CurrentPagesListAlbumsFromTheFirstPageOnlyAndEveryPhoto)
{
    CurrentPhotoSite site = make<CurrentPhotoSite>();
    const QString group = kGroupHost + "/group/foo/photos/";
    PhotoPageLists lists;
    // Only album/7 links of group foo become albums; album/0, the mode=photos slideshow and the
    // other group's album are skipped. The album query is replaced by
    // mode=list&order=ordinal&count= with at least 3000.
    lists.pageText = linkPage({{group + "album/7/pic/list?x=1", "Trips/2005"},
                               {group + "album/7/pic/list", "Trips/2005"},
                               {group + "album/0/pic/list", "All photos"},
                               {group + "pic/list?mode=photos", "Slideshow"},
                               {kGroupHost + "/group/other/photos/album/8/pic/list", "Not ours"},
                               {group + "album/0/pic/1234567/view?x=1", "Sunset &amp; sea"},
                               {group + "album/0/pic/7654321/view", ""}});
    lists.pageLinks = site.absoluteLinks(lists.pageText, QString(), kGroupHost);
    site.getFileList(true, lists);

    // An album linked twice is listed twice.
    ASSERT_EQ(lists.albumUrls.size(), 2);
    EXPECT_EQ(lists.albumNames, (QStringList{"Trips/2005", "Trips/2005"}));
    EXPECT_TRUE(lists.albumUrls[0].startsWith(group + "album/7/pic/list?mode=list&order=ordinal&count="));
    EXPECT_GE(lists.albumUrls[0].section('=', -1).toInt(), 3000);
    // View links lose their own query and get the fixed original-picture query. Names are the
    // decoded link text, with TempFileName.txt for an empty text, and ids come from the number in
    // the path.
    EXPECT_EQ(lists.photoPageUrls,
              (QStringList{group + "album/0/pic/1234567/view?picmode=original&mode=list&order=ordinal&start=1&dir=asc",
                           group + "album/0/pic/7654321/view?picmode=original&mode=list&order=ordinal&start=1&dir=asc"}));
    EXPECT_EQ(lists.photoFileNames, (QStringList{"Sunset & sea", "TempFileName.txt"}));
    EXPECT_EQ(lists.photoIds, (QStringList{"1234567", "7654321"}));

    // Album pages give photos, never albums.
    PhotoPageLists later;
    later.pageText = lists.pageText;
    later.pageLinks = lists.pageLinks;
    // With first set to false the same links give no albums, yet both photo pages are still found.
    site.getFileList(false, later);
    EXPECT_TRUE(later.albumUrls.isEmpty());
    EXPECT_EQ(later.photoPageUrls.size(), 2);
}

TEST_F(PhotoSites, PhotoHostPrefixIsReadWhereTheAlbumListLands)
{
    const QString list = kGroupHost + "/group/foo/photos/album/0/list?mode=list";
    // The prefix is read from the host the album list redirects to. xx.photos.groups.yahoo.com
    // gives xx., which is logged once with the group.
    m_pages.redirects[list] = "http://xx.photos.groups.yahoo.com/group/foo/photos/album/0/list?mode=list";
    m_pages.pages[m_pages.redirects[list]] = linkPage({});
    CurrentPhotoSite site = make<CurrentPhotoSite>();
    ASSERT_EQ(site.initPhotos(), DownloadStatus::Ok);
    EXPECT_EQ(site.prefix(), "xx.");
    EXPECT_EQ(m_log.count("PREFIX : xx. - foo"), 1);
    // The album list address is rebuilt on the group host with the prefix, giving
    // xx.groups.yahoo.com without photos.
    EXPECT_EQ(site.albumListUrl(), "http://xx.groups.yahoo.com/group/foo/photos/album/0/list?mode=list");

    // The second site reads the ph host too; a listed regional prefix asks its own host at once.
    const QString phList = kPhHost + "/group/foo/photos";
    m_pages.redirects[phList] = "http://yy.ph.groups.yahoo.com/group/foo/photos";
    m_pages.pages[m_pages.redirects[phList]] = linkPage({});
    BrowsePhotoSite browse = make<BrowsePhotoSite>();
    ASSERT_EQ(browse.initPhotos(), DownloadStatus::Ok);
    EXPECT_EQ(browse.prefix(), "yy.");
    EXPECT_EQ(browse.albumListUrl(), "http://yy.ph.groups.yahoo.com/group/foo/photos");

    // The oldest site's line has no "PREFIX : ".
    const QString lst = kPhotoHost + "/group/foo/lst";
    m_pages.redirects[lst] = "http://zz.photos.groups.yahoo.com/group/foo/lst";
    m_pages.pages[m_pages.redirects[lst]] = linkPage({});
    OldestPhotoSite oldest = make<OldestPhotoSite>();
    ASSERT_EQ(oldest.initPhotos(), DownloadStatus::Ok);
    EXPECT_EQ(oldest.prefix(), "zz.");
    EXPECT_EQ(m_log.count("zz. - foo"), 1);

    // A failed first photo page fails the start.
    m_pages.pages.remove(m_pages.redirects[lst]);
    EXPECT_EQ(make<OldestPhotoSite>().initPhotos(), DownloadStatus::Error);
}

TEST_F(PhotoSites, AnAlbumThatDoesNotLoadAddsNothing)
{
    CurrentPhotoSite site = make<CurrentPhotoSite>();
    PhotoPageLists lists;
    lists.albumUrls = QStringList{kGroupHost + "/group/foo/photos/album/7/pic/list?count=3000", kGroupHost + "/x"};
    lists.albumNames = QStringList{"Trips", "Broken"};
    m_pages.pages[lists.albumUrls[0]] = linkPage({{"/group/foo/photos/album/7/pic/1234567/view", "Sunset"}});
    QString referrer;
    // Opening album 0 fetches its address, sets referrer to it, and fills pageLinks with that
    // page's links made absolute on the group host.
    ASSERT_EQ(site.openAlbum(0, referrer, lists), DownloadStatus::Ok);
    EXPECT_EQ(referrer, lists.albumUrls[0]);
    EXPECT_EQ(lists.pageLinks, QStringList{kGroupHost + "/group/foo/photos/album/7/pic/1234567/view"});

    // /x is not served, so this album fails and both pageLinks and pageText are emptied rather
    // than kept from album 0.
    EXPECT_EQ(site.openAlbum(1, referrer, lists), DownloadStatus::Error);
    EXPECT_TRUE(lists.pageLinks.isEmpty());
    EXPECT_TRUE(lists.pageText.isEmpty());
    site.getFileList(false, lists);
    EXPECT_TRUE(lists.photoPageUrls.isEmpty()) << "the page before is not scanned again under the failed album";
    // Index 2 is past the two albums and gives Completed rather than Error.
    EXPECT_EQ(site.openAlbum(2, referrer, lists), DownloadStatus::Completed);
}

// ---- oldest pages ----

TEST_F(PhotoSites, OldestListViewSwitchesToThumbnails)
{
    OldestPhotoSite site = make<OldestPhotoSite>();
    const QString base = kPhotoHost + "/group/foo/";
    const QString thumbnails = base + "lst?.dir=/&.begin=1&.view=t";
    // Of these links, only the .begin=1 thumbnail view of the top folder is returned. The .view=l
    // lists, the /A folder and the .begin=2 page are passed over.
    EXPECT_EQ(site.thumbnailListUrl({base + "lst?.dir=/&.view=l&.order=name", base + "lst?.dir=/&.view=l",
                                     base + "lst?.dir=/A&.view=l", base + "lst?.dir=/&.begin=2&.view=t", thumbnails}),
              thumbnails);
    EXPECT_EQ(site.thumbnailListUrl({base + "lst?.dir=/&.view=l", thumbnails}), "") << "as many thumbnail links";
    EXPECT_EQ(site.thumbnailListUrl({"http://uk.photos.groups.yahoo.com/group/foo/lst?.view=l&x",
                                     "http://uk.photos.groups.yahoo.com/group/foo/lst?.view=l",
                                     "http://uk.photos.groups.yahoo.com/group/foo/lst?.view=t&.begin=1"}),
              "http://uk.photos.groups.yahoo.com/group/foo/lst?.view=t&.begin=1")
        << "the group is recognised on any form of the photo host";

    // getAlbums fetches lst, follows the thumbnail link found there, and takes pageLinks from that
    // second page, as the two recorded requests show.
    m_pages.pages[base + "lst"] = linkPage({{base + "lst?.dir=/&.view=l&.order=name", "name"},
                                            {base + "lst?.dir=/&.view=l&.order=date", "date"},
                                            {thumbnails, "Thumbnails"}});
    m_pages.pages[thumbnails] = linkPage({{base + "vwp?.dir=/&.dnm=a.jpg&.view=t", "a"}});
    PhotoPageLists lists;
    ASSERT_TRUE(site.getAlbums(lists));
    EXPECT_EQ(m_pages.requests, (QStringList{base + "lst", thumbnails}));
    EXPECT_EQ(lists.pageLinks, QStringList{base + "vwp?.dir=/&.dnm=a.jpg&.view=t"});
}

TEST_F(PhotoSites, OldestListingsThatCountAsFolders)
{
    OldestPhotoSite site = make<OldestPhotoSite>();
    const QString base = kPhotoHost + "/group/foo/";
    // These lst addresses become albums: folders of group foo, and later (.begin=21) pages of the
    // top folder. These do not: the top folder's first page, the .begin=9999 jump, a .view=l list
    // and another group's listing.
    const struct {
        QString link;
        bool folder;
    } cases[] = {
        {base + "lst?.dir=/Trips&.src=gr&.begin=1&.view=t", true},
        {base + "LST?.DIR=/Trips/2005&.src=gr", true},
        {base + "lst?.dir=/&.src=gr&.begin=1&.view=t", false},   // the top folder's first page
        {base + "lst?&.dir=/&.src=gr&.begin=1&.view=t", false},
        {base + "lst?&.dir=/Trips&.src=gr&.begin=21&.view=t", true}, // a later page: path after "&"
        {base + "lst?.dir=/&.src=gr&.begin=21&.view=t", true},
        {base + "lst?.dir=/Trips&.begin=9999&.view=t", false},   // the last-page jump
        {base + "lst?.dir=/Trips&.src=gr&.view=l", false},       // list view
        {kPhotoHost + "/group/other/lst?.dir=/Trips&.src=gr", false},
    };
    for (const auto &c : cases) {
        PhotoPageLists lists;
        // Each link is paired with an upper-case copy, so expecting at most one album shows that
        // matching ignores case and the repeat is dropped.
        lists.pageLinks = QStringList{c.link, c.link.toUpper()};
        site.getFileList(false, lists);
        EXPECT_EQ(lists.albumUrls.size(), c.folder ? 1 : 0) << c.link.toStdString();
    }
    PhotoPageLists lists;
    lists.pageLinks = QStringList{base + "vwp?.dir=/Trips&.dnm=a.jpg&.view=t", base + "VWP?.DIR=/Trips&.DNM=A.JPG&.VIEW=T",
                                  base + "vwp?.dir=/Trips&.dnm=b.jpg&.view=t"};
    site.getFileList(false, lists);
    EXPECT_EQ(lists.photoPageUrls.size(), 2) << "the same view page once, whatever its case";
}

TEST_F(PhotoSites, OldestAddressesNameFolderPhotoAndRecord)
{
    OldestPhotoSite site = make<OldestPhotoSite>();
    const QString base = kPhotoHost + "/group/foo/";
    // folderPath is checked only for listings and view pages. .dir=/Trips/2005 gives folder
    // Trips/2005 and album directory \Trips\2005\, with the slashes reversed. %20 stays in the
    // folder path but is decoded in the album directory. The top folder, or an address without
    // .dir, records under \. View pages, the .begin=9999 jump and the group host give album
    // directory /.
    const struct {
        QString address;
        QString folderPath;
        QString displayName;
        QString recordSection;
        QString albumDir;
    } cases[] = {
        {base + "vwp?.dir=/Trips/2005&.dnm=sunset.jpg&.view=l", "Trips/2005", "sunset.jpg", "Trips/2005", "/"},
        {base + "lst?.dir=/Trips/2005&.src=gr", "Trips/2005", "", "Trips/2005", "\\Trips\\2005\\"},
        {base + "lst?.dir=/My%20Trip&.src=gr", "My%20Trip", "", "My%20Trip", "\\My Trip\\"},
        {base + "lst?.dir=/&.src=gr", "", "", "\\", "\\"},
        {base + "lst?&.dir=/Trips&.begin=21", "", "", "Trips", "\\"},
        {base + "lst?.dir=/Trips&.begin=9999&.view=t", "Trips", "", "Trips", "/"},
        {base + "vwp?.dir=/&.dnm=last.jpg", "", "", "\\", "/"},
        {kGroupHost + "/group/foo/photos", "", "", "\\", "/"},
    };
    for (const auto &c : cases) {
        const std::string at = c.address.toStdString();
        if (site.isListing(c.address) || site.isViewPage(c.address)) {
            EXPECT_EQ(site.folderPath(c.address), c.folderPath) << at;
        }
        EXPECT_EQ(OldestPhotoSite::displayName(c.address), c.displayName) << at;
        EXPECT_EQ(OldestPhotoSite::recordSection(c.address), c.recordSection) << at;
        EXPECT_EQ(site.albumDirOfUrl(c.address), c.albumDir) << at;
    }
}

// ---- second pages ----

TEST_F(PhotoSites, BrowsePagesOfAnAlbumAreListedOnceUnderItsName)
{
    BrowsePhotoSite site = make<BrowsePhotoSite>();
    const QString photos = kPhHost + "/group/foo/photos/";
    PhotoPageLists lists;
    // browse/X becomes album Trip from its link text, its ?b=17 page is kept under the same name,
    // and a browse page without an album id is named /. The b=1 page, the m=t and s=date variants
    // and b=5 are left out.
    lists.pageText = linkPage({{"/group/foo/photos/browse/X", "Trip"},
                               {"/group/foo/photos/browse/X?b=1", "1"},
                               {"/group/foo/photos/browse/X?b=17", "2"},
                               {"/group/foo/photos/browse/X?b=17&m=t", "2 again"},
                               {"/group/foo/photos/browse/X?s=date", "by date"},
                               {"/group/foo/photos/browse?b=17", "next"},
                               {"/group/foo/photos/browse?b=5", "odd"},
                               {"/group/foo/photos/view/123?b=1", "Sunset"},
                               {"/group/foo/photos/view/124?b=2", ""},
                               {"/group/foo/photos/view/123?b=1", "Sunset"}});
    lists.pageLinks = site.absoluteLinks(lists.pageText, QString(), kPhHost + "/group/foo/photos");
    site.getFileList(true, lists);
    EXPECT_EQ(lists.albumUrls, (QStringList{photos + "browse/X", photos + "browse/X?b=17", photos + "browse?b=17"}));
    EXPECT_EQ(lists.albumNames, (QStringList{"Trip", "Trip", "/"}));
    // The repeated view/123 link is listed once, and these view addresses yield no ids.
    EXPECT_EQ(lists.photoPageUrls, (QStringList{photos + "view/123?b=1", photos + "view/124?b=2"}));
    EXPECT_EQ(lists.photoFileNames, (QStringList{"Sunset", "TempFileName.txt"}));
    EXPECT_TRUE(lists.photoIds.isEmpty());

    // A later page of an album not seen before is named after the album's id.
    PhotoPageLists other;
    // Y never appeared as a named album link, so the album name falls back to the id in its path.
    other.pageLinks = QStringList{photos + "browse/Y?b=33"};
    site.getFileList(false, other);
    EXPECT_EQ(other.albumNames, QStringList{"Y"});
}

TEST_F(PhotoSites, BrowseFirstPageWithoutAlbumsIsScannedForItsPhotos)
{
    BrowsePhotoSite site = make<BrowsePhotoSite>();
    m_pages.pages[kPhHost + "/group/foo/photos"] = linkPage({{"/group/foo/photos/view/123?b=1", "Sunset"}});
    PhotoPageLists lists;
    // With no browse link on the first page, getAlbums makes no further fetch and leaves that
    // page's links for getFileList.
    ASSERT_TRUE(site.getAlbums(lists));
    EXPECT_EQ(m_pages.requests, QStringList{kPhHost + "/group/foo/photos"}) << "nothing further is fetched";
    site.getFileList(true, lists);
    EXPECT_EQ(lists.photoPageUrls, QStringList{kPhHost + "/group/foo/photos/view/123?b=1"});
    // browseListUrl gives an empty string when the links hold no browse/ address, and returns that
    // address when one is present.
    EXPECT_EQ(site.browseListUrl(lists.pageLinks), "");
    EXPECT_EQ(site.browseListUrl({kPhHost + "/group/foo/photos/browse/X"}), kPhHost + "/group/foo/photos/browse/X");
}

// ---- which generation ----

TEST_F(PhotoSites, DetectionFollowsWhereThePhotoAddressLands)
{
    const QString photos = kPhHost + "/group/foo/photos";
    const QString home = kGroupHost + "/group/foo";
    const struct {
        QString landing;
        PhotoSiteKind kind;
    } cases[] = {
        {kGroupHost + "/group/foo/photos/album/0/list?mode=list", PhotoSiteKind::Current},
        {"http://uk.groups.yahoo.com/group/foo/photos/album/0/list", PhotoSiteKind::Current},
        {photos, PhotoSiteKind::Browse},
        {"http://uk.ph.groups.yahoo.com/group/foo/photos", PhotoSiteKind::Browse},
        {kPhotoHost + "/group/foo/lst", PhotoSiteKind::Oldest},
        {"http://uk.photos.groups.yahoo.com/group/foo/lst", PhotoSiteKind::Oldest},
    };
    QStringList referrers;
    // Stands in for the direct request and records each referrer. It always succeeds with a
    // non-empty body, so the result depends only on where the photo address lands.
    const DirectRequest direct = [&](const QString &, const QString &referrer) {
        referrers << referrer;
        return DirectAnswer{true, "<html>photos</html>"};
    };
    for (const auto &c : cases) {
        m_pages.redirects.clear();
        m_pages.pages.clear();
        // With no redirect the photo address itself is the landing page, which gives Browse.
        if (c.landing != photos)
            m_pages.redirects[photos] = c.landing;
        m_pages.pages[c.landing] = linkPage({});
        EXPECT_EQ(detectPhotoSite(m_pages, direct, photos, home), c.kind) << c.landing.toStdString();
    }
    // The direct request is sent with the group home as its referrer.
    EXPECT_EQ(referrers.first(), home);

    // Either request failing gives the current site.
    m_pages.redirects[photos] = kPhotoHost + "/group/foo/lst";
    // Each failure falls back to Current even though the photo address redirects to the oldest
    // site: a false success flag, an empty body, or, after the pages are cleared, an unserved
    // landing page.
    EXPECT_EQ(detectPhotoSite(m_pages, [](const QString &, const QString &) { return DirectAnswer{false, "x"}; },
                              photos, home),
              PhotoSiteKind::Current);
    EXPECT_EQ(detectPhotoSite(m_pages, [](const QString &, const QString &) { return DirectAnswer{true, ""}; },
                              photos, home),
              PhotoSiteKind::Current);
    m_pages.pages.clear();
    EXPECT_EQ(detectPhotoSite(m_pages, direct, photos, home), PhotoSiteKind::Current);
}

TEST_F(PhotoSites, DetectionPassesTheAdultConfirmationAndLooksAgain)
{
    const QString photos = kPhHost + "/group/foo/photos";
    const QString confirm = kGroupHost + "/adultconf?dest=x";
    const QString oldest = kPhotoHost + "/group/foo/lst";
    // The photo address first lands on the adult confirmation page, and the fake records pressing
    // its accept form as a click.
    m_pages.redirects[photos] = confirm;
    m_pages.pages[confirm] = linkPage({});
    m_pages.pages[oldest] = linkPage({});
    m_pages.forms[confirm] = {"accept", kGroupHost + "/"};
    // After the first click, the photo address is redirected to the oldest site. The second fetch
    // therefore lands there, and detection gives Oldest.
    m_pages.onFetch = [&](const QString &) {
        if (m_pages.clicks.size() == 1)
            m_pages.redirects[photos] = oldest;
    };
    const DirectRequest direct = [](const QString &, const QString &) { return DirectAnswer{true, "page"}; };
    EXPECT_EQ(detectPhotoSite(m_pages, direct, photos, kGroupHost + "/group/foo"), PhotoSiteKind::Oldest);
    EXPECT_EQ(m_pages.clicks, QStringList{"accept|"});
    // The photo address is fetched twice, once before the confirmation and once after it.
    EXPECT_EQ(m_pages.requests, (QStringList{photos, photos}));
}

} // namespace
