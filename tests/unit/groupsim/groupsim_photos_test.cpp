// The simulated service's photo pages of the three generations, asked in-process: the
// photo address tells the generations apart, each generation's paging links are the
// ones its readers expect, and pictures answer with their bytes or their fault.
#include "groupsim/file_store.h"
#include "groupsim/fixture_loader.h"
#include "groupsim/photo_store.h"
#include "groupsim/sim_service.h"
#include "unit/groupsim/groupsim_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace brindle::groupsim;
using namespace brindle::groupsim::testing;

namespace {

// The fixture gives one group to each generation plus an adult group that lists no photos. "Cur"
// holds one photo outside albums and three album photos, two of which carry faults. The "original"
// flags give "Brw" and "Old" a larger picture beside the shown one, and "generate" adds numbered
// photos and one album to each group.
const char kFixture[] = R"({
  "groups": [
    {"name": "Cur", "photos": {"site": "current", "top": [{"title": "Loose", "file": "loose.jpg", "size": 100}],
       "albums": [{"name": "Trips/2005", "photos": [{"title": "Sunset", "file": "sunset.jpg", "size": 900},
                                                    {"file": "gone.jpg", "fault": "missing"},
                                                    {"file": "hidden.jpg", "fault": "forbidden"}]}],
       "generate": {"photos": 30, "albums": 1, "size": 64}}},
    {"name": "Brw", "prefix": "uk.", "photos": {"site": "browse",
       "albums": [{"name": "Trip", "photos": [{"title": "Sunset", "file": "sunset.jpg", "size": 3000, "original": true}]}],
       "generate": {"photos": 40, "albums": 1, "size": 64}}},
    {"name": "Old", "photos": {"site": "oldest",
       "albums": [{"name": "Trips/2005", "photos": [{"file": "sunset.jpg", "size": 300, "original": true}]}],
       "generate": {"photos": 60, "albums": 1, "size": 64}}},
    {"name": "Club", "adult": true, "photos": {"site": "browse"}}
  ]
})";

// Loads the fixture through the same loader the service uses; when loading fails, the loader's
// message is printed beside the failed expectation.
SimData fixture()
{
    QString error;
    auto data = loadFixture(QByteArray(kFixture), &error);
    EXPECT_TRUE(data) << error.toStdString();
    return std::move(*data);
}

// Returns the first header named exactly "Location", or an empty string when there is none, so
// find on a non-redirect answer gives npos.
std::string locationOf(const SimResponse &r)
{
    for (const auto &[name, value] : r.headers)
        if (name == "Location")
            return value;
    return {};
}

// Sizes a buffer from the response's own body size and reads it all from offset 0; the picture
// tests compare bytes through this.
std::string bytesOf(const SimResponse &r)
{
    std::string bytes(r.bodySize(), '\0');
    r.readBody(0, bytes.data(), bytes.size());
    return bytes;
}

class GroupsimPhotos : public ::testing::Test {
protected:
    // Each test builds its own service from a freshly loaded fixture, so no state carries from one
    // test to the next.
    SimService m_service{fixture()};

    // Serves in-process, with no socket; the cookies go into the request, where the adult-group
    // check reads them (AO=1 lets the page through).
    SimResponse get(const std::string &url, const std::map<std::string, std::string> &cookies = {})
    {
        return m_service.serve(request(url, cookies)).response;
    }
    // Follows redirects; url receives the final address.
    SimResponse follow(std::string &url)
    {
        SimResponse r = get(url);
        // At most five hops are followed; a longer chain returns its last 302, and the caller's
        // status check then fails. The url is rewritten on each hop, so the caller sees where it
        // landed.
        for (int hops = 0; hops < 5 && r.status == 302; ++hops)
            r = get(url = locationOf(r));
        return r;
    }
    // The lookup is dereferenced without a check, so the name must be one of the fixture's groups.
    const SimGroup &group(const std::string &name) { return *m_service.data().group(name); }
    // The links of a page that contain the text.
    std::vector<std::string> linksWith(const std::string &html, const std::string &text)
    {
        std::vector<std::string> found;
        // Matches substrings, not whole links, so a text such as "/view" counts every link that
        // contains it.
        for (const std::string &link : linksOf(html))
            if (link.find(text) != std::string::npos)
                found.push_back(link);
        return found;
    }
};

} // namespace

TEST_F(GroupsimPhotos, PhotoAddressLandsWhereEachGenerationLives)
{
    const struct {
        std::string group;
        std::string landing;
    } cases[] = {
        {"Cur", "http://groups.yahoo.com/group/Cur/photos/album/0/list?mode=list"},
        {"Brw", "http://uk.ph.groups.yahoo.com/group/Brw/photos"},
        {"Old", "http://photos.groups.yahoo.com/group/Old/lst"},
    };
    for (const auto &c : cases) {
        // Every group is asked at the same shared photo address; only the redirects tell the
        // generations apart. For "Brw" the fixture's "uk." prefix shows up in the landing host.
        std::string url = "http://ph.groups.yahoo.com/group/" + c.group + "/photos";
        const SimResponse r = follow(url);
        EXPECT_EQ(r.status, 200) << c.group;
        EXPECT_EQ(url, c.landing) << c.group;
    }
    // Another generation's pages are not there; an adult group's photo host asks first.
    EXPECT_EQ(get("http://photos.groups.yahoo.com/group/Cur/lst").status, 404);
    EXPECT_EQ(get("http://groups.yahoo.com/group/Old/photos/album/0/list?mode=list").status, 404);
    EXPECT_EQ(get("http://uk.ph.groups.yahoo.com/group/Brw/photos").status, 200);
    // Without the AO cookie, the adult group's photo address redirects to a confirmation page that
    // carries the destination; with AO=1 it answers 200.
    EXPECT_NE(locationOf(get("http://ph.groups.yahoo.com/group/Club/photos")).find("/adultconf?dest="),
              std::string::npos);
    EXPECT_EQ(get("http://ph.groups.yahoo.com/group/Club/photos", {{"AO", "1"}}).status, 200);
}

TEST_F(GroupsimPhotos, CurrentAlbumListPagesByStartAndCount)
{
    // Two albums, then the photos outside albums.
    const std::string first = get("http://groups.yahoo.com/group/Cur/photos/album/0/list?mode=list&count=3").body;
    // The first page holds the two albums, the written one and the generated one. Each contributes
    // one "/pic/list" link, and the page adds two list links of its own.
    EXPECT_EQ(linksWith(first, "/pic/list").size(), 2 + 2u) << "two albums and the two other list links";
    // A count far above the number of photos puts every photo outside albums on one page, so the
    // "/view" links equal the group's top photos.
    const std::string all = get("http://groups.yahoo.com/group/Cur/photos/album/0/list?mode=list&count=300000").body;
    EXPECT_EQ(linksWith(all, "/view").size(), group("Cur").photos.top.size());
    // Starting at 3 moves past the two album entries of the first page: three links match the
    // photo path and none matches the album path.
    const std::string rest = get("http://groups.yahoo.com/group/Cur/photos/album/0/list?mode=list&start=3&count=3").body;
    EXPECT_EQ(linksWith(rest, "/album/0/pic/10").size(), 3u);
    EXPECT_EQ(linksWith(rest, "/photos/album/1201/").size(), 0u);
}

TEST_F(GroupsimPhotos, OldestFoldersPageTheirThumbnails)
{
    const std::string list = get("http://photos.groups.yahoo.com/group/Old/lst").body;
    const auto thumbnailSwitch = linksWith(list, ".view=t");
    ASSERT_EQ(thumbnailSwitch.size(), 1u);
    // The list view links to itself more than once, while the thumbnail view is offered by exactly
    // one link.
    EXPECT_LT(thumbnailSwitch.size(), linksWith(list, ".view=l").size());
    EXPECT_NE(thumbnailSwitch[0].find(".begin=1"), std::string::npos);

    const std::string top = get(thumbnailSwitch[0]).body;
    // Later pages of the top folder in the form with "&" first; the last page with begin=9999.
    EXPECT_FALSE(linksWith(top, "lst?&.dir=/&.src=gr&.begin=13&").empty());
    EXPECT_FALSE(linksWith(top, ".begin=9999&").empty());
    EXPECT_EQ(linksWith(top, "/vwp?.dir=/&").size(), 12u);
    // "Trips/2005" is a folder inside "Trips".
    const auto trips = linksWith(top, "lst?.dir=/Trips&");
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_FALSE(linksWith(get(trips[0]).body, "lst?.dir=/Trips/2005&").empty());
}

TEST_F(GroupsimPhotos, OlderViewsOfferTheOriginal)
{
    const SimGroup &old = group("Old");
    const SimPhoto &sunset = old.photos.albums[0].photos[0];
    const std::string view = get("http://photos.groups.yahoo.com/group/Old/vwp?.dir=/Trips/2005&.dnm=sunset.jpg&.view=t").body;
    const auto hires = linksWith(view, "&.hires=t");
    ASSERT_EQ(hires.size(), 1u);
    // Nine is the length of "&.hires=t", so this checks that the flag is the link's last
    // parameter.
    EXPECT_EQ(hires[0].substr(hires[0].size() - 9), "&.hires=t");
    const std::string original = get(hires[0]).body;
    // The hi-res page embeds the file store's Original picture of that photo, whose name carries
    // an "orig-" prefix.
    EXPECT_NE(original.find(fileStorePictureUrl(old, sunset, PictureVariant::Original)), std::string::npos);
    EXPECT_NE(original.find("/orig-sunset.jpg?"), std::string::npos);

    const std::string browse = get("http://uk.ph.groups.yahoo.com/group/Brw/photos/view/1000001?b=1").body;
    const auto fullSize = linksWith(browse, "m=f");
    ASSERT_EQ(fullSize.size(), 1u);
    EXPECT_NE(fullSize[0].find("?b="), std::string::npos);
    // The full-size link is site-relative, so the regional host is prepended before it is
    // requested.
    EXPECT_NE(get("http://uk.ph.groups.yahoo.com" + fullSize[0]).body.find("/or/sunset.jpg?"), std::string::npos);
}

TEST_F(GroupsimPhotos, BrowseAlbumsPageBySixteen)
{
    const std::string top = get("http://uk.ph.groups.yahoo.com/group/Brw/photos").body;
    const auto albums = linksWith(top, "/photos/browse/");
    // One link leads to the written album "Trip" and one to the generated album. The second must
    // hold more than sixteen photos, since its first page is full and links onward.
    ASSERT_EQ(albums.size(), 2u);
    const std::string album = get("http://uk.ph.groups.yahoo.com" + albums[1]).body;
    EXPECT_EQ(linksWith(album, "/photos/view/").size(), 16u);
    EXPECT_FALSE(linksWith(album, albums[1] + "?b=17").empty());
    // "?b=1" is a prefix of "?b=17", so every b=17 link matches both searches; equal counts mean
    // no link points at the first page alone.
    EXPECT_TRUE(linksWith(album, albums[1] + "?b=1").size() == linksWith(album, albums[1] + "?b=17").size())
        << "the first page is not linked from itself";
}

TEST_F(GroupsimPhotos, PicturesAnswerWithTheirBytesOrTheirFault)
{
    const SimGroup &cur = group("Cur");
    const std::vector<SimPhoto> &photos = cur.photos.albums[0].photos;
    // The three album photos are, in fixture order, "Sunset" (900 bytes), "gone.jpg" (fault
    // missing → 404) and "hidden.jpg" (fault forbidden → 403).
    const SimResponse sunset = get(imageHostPictureUrl(cur, photos[0]));
    ASSERT_EQ(sunset.status, 200);
    std::string expected(900, '\0');
    // The expected bytes come from the same fill function, starting at offset 0, over the 900
    // bytes the fixture sets.
    fillPictureBytes(photos[0], PictureVariant::Original, 0, expected.data(), expected.size());
    EXPECT_EQ(bytesOf(sunset), expected);
    // Each picture begins with a real image of the format its name says.
    EXPECT_EQ(bytesOf(sunset).substr(0, 3), "\xff\xd8\xff");
    EXPECT_EQ(get(imageHostPictureUrl(cur, photos[1])).status, 404);
    EXPECT_EQ(get(imageHostPictureUrl(cur, photos[2])).status, 403);
    // An unknown token on the picture host is answered with 404.
    EXPECT_EQ(get("http://xa.yimg.com/kq/groups/nosuchtoken/1000001/name/x.jpg").status, 404);

    // The shown picture of a photo with an original is a smaller one of its own.
    const SimGroup &brw = group("Brw");
    const SimPhoto &trip = brw.photos.albums[0].photos[0];
    // "Trip" is marked original with size 3000. Its Original variant has exactly those bytes,
    // while the Shown variant is shorter and is not just a prefix of the original.
    const SimResponse shown = get(fileStorePictureUrl(brw, trip, PictureVariant::Shown));
    const SimResponse original = get(fileStorePictureUrl(brw, trip, PictureVariant::Original));
    EXPECT_EQ(original.bodySize(), 3000u);
    EXPECT_LT(shown.bodySize(), original.bodySize());
    EXPECT_NE(bytesOf(shown), bytesOf(original).substr(0, shown.bodySize()));
}

TEST_F(GroupsimPhotos, FixtureMistakesAreNamed)
{
    const struct {
        const char *json;
        const char *where;
    } cases[] = {
        {R"({"groups":[{"name":"G","photos":{"site":"newest"}}]})", "groups[0].photos"},
        {R"({"groups":[{"name":"G","photos":{"top":[{"title":"x"}]}}]})", "groups[0].photos.top[0]"},
        {R"({"groups":[{"name":"G","photos":{"top":[{"file":"a","fault":"slow"}]}}]})", "groups[0].photos.top[0]"},
        {R"({"groups":[{"name":"G","photos":{"top":[{"file":"a","id":"1000001"},{"file":"b","id":"1000001"}]}}]})",
         "groups[0].photos"},
    };
    // Each broken fixture must fail to load, with an error that begins with the JSON path of the
    // offending part and a colon. The cases are an unknown site, a photo without a file, an
    // unknown fault, and a duplicate id, which is reported at the photos level rather than on one
    // photo.
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(loadFixture(QByteArray(c.json), &error)) << c.json;
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.where) + ":")) << error.toStdString();
    }
}
