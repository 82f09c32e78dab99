// The Files and Attachments sections of the simulated service: names of any kind,
// links shown twice, faults of single files, the attachment pages and their pictures.
#include "groupsim/data_generator.h"
#include "groupsim/file_store.h"
#include "groupsim/fixture_loader.h"
#include "groupsim/group_pages.h"
#include "groupsim/sim_service.h"
#include "unit/groupsim/groupsim_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace brindle::groupsim;
using namespace brindle::groupsim::testing;

namespace {

const char kSections[] = R"({
  "groups": [{
    "name": "Sections",
    "files": [
      {"path": "/A/a.pdf", "text": "a"},
      {"path": "/B/b.pdf", "text": "b", "fault": {"status": 404}},
      {"path": "/B/cut.pdf", "size": 1000, "fault": {"cutAfter": 10}},
      {"names": ["Hostile", "../../x.pdf"], "text": "x"},
      {"names": ["Hostile", "nul\u0000.pdf"], "text": "n"},
      {"names": ["..", "up.pdf"], "text": "u"}
    ],
    "extraLinks": [{"in": "/A/", "to": "/B/"}, {"in": "/A/", "to": "/A/a.pdf"}],
    "attachmentsPerPage": 2,
    "attachments": [
      {"name": "one.pdf", "text": "1"},
      {"name": "two words.gif", "caption": "", "size": 300},
      {"name": "none.pdf", "noPicture": true, "text": "-"}
    ],
    "attachmentFolders": [{"name": "Minutes: 2004", "attachments": [{"name": "m.doc", "text": "m", "fault": {"status": 403}}]}]
  }]
})";

class GroupsimSections : public ::testing::Test {
protected:
    static SimData data()
    {
        QString error;
        // The length is passed explicitly: the array size minus its terminator.
        auto loaded = loadFixture(QByteArray(kSections, sizeof kSections - 1), &error);
        EXPECT_TRUE(loaded) << error.toStdString();
        return std::move(*loaded);
    }
    SimResponse get(const std::string &url) { return m_service.serve(request(url)).response; }
    const SimGroup &group() const { return *m_service.data().group("Sections"); }
    // Needs an exact match among the page's links, unlike the photo tests' substring search.
    static bool links(const std::string &page, const std::string &href)
    {
        const auto all = linksOf(page);
        return std::find(all.begin(), all.end(), href) != all.end();
    }

    // Built per test from a fresh fixture; the member's declaration order puts the static loader
    // ahead of its use.
    SimService m_service{data()};
};

TEST_F(GroupsimSections, NamesOfAnyKindAreLinkedAndServed)
{
    const std::string hostile = get("http://groups.yahoo.com/group/Sections/files/Hostile/").body;
    // The slashes inside the name "../../x.pdf" are escaped as %2F, so the name stays one segment
    // inside "Hostile". The folder page links that exact URL, and the URL serves the file's text.
    const std::string escaped = fileStoreUrl(group(), *group().file(std::vector<std::string>{"Hostile", "../../x.pdf"}));
    EXPECT_NE(escaped.find("/Hostile/..%2F..%2Fx.pdf"), std::string::npos) << escaped;
    EXPECT_TRUE(links(hostile, escaped));
    EXPECT_EQ(get(escaped).body, "x");
    // The length 8 is given so the std::string keeps the embedded NUL; without it the constructor
    // stops at the NUL.
    const std::string nul = fileStoreUrl(group(), *group().file(std::vector<std::string>{"Hostile", std::string("nul\0.pdf", 8)}));
    EXPECT_NE(nul.find("nul%00.pdf"), std::string::npos);
    const SimResponse nulFile = get(nul);
    EXPECT_EQ(nulFile.body, "n");
    // The NUL is sent as %00, and the content type still follows the ".pdf" ending.
    EXPECT_EQ(nulFile.contentType, "application/pdf");
    // A folder literally named ".." is linked as "files/../", and asking for it percent-encoded as
    // %2E%2E reaches it.
    EXPECT_TRUE(links(get("http://groups.yahoo.com/group/Sections/files/").body, "/group/Sections/files/../"));
    EXPECT_EQ(get("http://groups.yahoo.com/group/Sections/files/%2E%2E/").status, 200);
}

TEST_F(GroupsimSections, ExtraLinksShowAFolderAndAFileTwice)
{
    const std::string page = get("http://groups.yahoo.com/group/Sections/files/A/").body;
    const auto all = linksOf(page);
    const std::string file = fileStoreUrl(group(), "/A/a.pdf");
    // The extraLinks entry adds a second link to "/A/a.pdf" inside "/A/", so the exact URL appears
    // twice; the other entry adds a link to "/B/".
    EXPECT_EQ(std::count(all.begin(), all.end(), file), 2);
    EXPECT_TRUE(links(page, "/group/Sections/files/B/"));
}

TEST_F(GroupsimSections, FaultsOfSingleFiles)
{
    EXPECT_EQ(get(fileStoreUrl(group(), "/B/b.pdf")).status, 404);
    // A cutAfter fault does not change the status: serve returns the cut length in the answer
    // beside the response, and the server tests show it acting on the wire.
    const SimAnswer cut = m_service.serve(request(fileStoreUrl(group(), "/B/cut.pdf")));
    EXPECT_EQ(cut.cutAfter, 10);
    EXPECT_EQ(get(fileStoreUrl(group(), "/A/a.pdf")).status, 200);
}

TEST_F(GroupsimSections, AttachmentPagesPagingAndPictures)
{
    const std::string start = get("http://groups.yahoo.com/group/Sections/attachments/folder/0/list?mode=list").body;
    // Four entries, two a page: the folder and one.pdf here, a link to the page at 3.
    EXPECT_TRUE(links(start, "/group/Sections/attachments/folder/1001/item/list"));
    EXPECT_TRUE(links(start, "/group/Sections/attachments/folder/0/item/5001/view"));
    EXPECT_FALSE(links(start, "/group/Sections/attachments/folder/0/item/5002/view"));
    EXPECT_TRUE(links(start, "/group/Sections/attachments/folder/0/list?mode=list&start=3&count=2"));
    // A count of 5 exceeds the four top-level entries, so one page also shows none.pdf (item
    // 5003).
    const std::string all = get("http://groups.yahoo.com/group/Sections/attachments/folder/0/list?mode=list&count=5").body;
    EXPECT_TRUE(links(all, "/group/Sections/attachments/folder/0/item/5003/view"));

    const std::string folder =
        get("http://groups.yahoo.com/group/Sections/attachments/folder/1001/item/list?mode=list&order=ordinal&count=3000").body;
    EXPECT_TRUE(links(folder, "/group/Sections/attachments/folder/1001/item/5004/view"));

    // With picmode=original, the view of "two words.gif" embeds its picture URL on the picture
    // host, with the space sent as %20. The picture answers with the fixture's 300 bytes.
    const std::string view = get("http://groups.yahoo.com/group/Sections/attachments/folder/0/item/5002/view?picmode=original").body;
    const std::string picture = pictureUrl(group(), *group().attachment(0, 5002));
    EXPECT_NE(view.find("<img src=\"" + picture + "\""), std::string::npos) << view;
    EXPECT_NE(picture.find("xa.yimg.com/kq/groups/"), std::string::npos);
    EXPECT_NE(picture.find("/or/5002/name/two%20words.gif"), std::string::npos);
    EXPECT_EQ(get(picture).bodySize(), 300u);
    // none.pdf is marked noPicture, so its view carries no link into the picture host's path.
    const std::string bare = get("http://groups.yahoo.com/group/Sections/attachments/folder/0/item/5003/view").body;
    EXPECT_EQ(bare.find("/groups/"), std::string::npos);

    // The 403 fault of m.doc applies to its picture. The same item asked under folder 0 is 404,
    // because it lives in folder 1001, and an unknown folder or a wrong token is also 404.
    EXPECT_EQ(get(pictureUrl(group(), *group().attachment(1001, 5004))).status, 403);
    EXPECT_EQ(get("http://groups.yahoo.com/group/Sections/attachments/folder/0/item/5004/view").status, 404);
    EXPECT_EQ(get("http://groups.yahoo.com/group/Sections/attachments/folder/7/item/list").status, 404);
    EXPECT_EQ(get("http://xa.yimg.com/kq/groups/1/or/5001/name/one.pdf").status, 404);
}

TEST(GroupsimGenerator, DeepFileTrees)
{
    QString error;
    const auto recipe = parseGeneratorRecipe("groups=1,messages=1,files=12,filedepth=5,filesize=1", &error);
    ASSERT_TRUE(recipe) << error.toStdString();
    const SimData data = generate(*recipe);
    std::size_t deepest = 0;
    for (const SimFile &file : data.groups[0].files)
        deepest = std::max(deepest, file.segments().size());
    // With filedepth=5, the deepest file has six segments: five folders named "Level 1" to "Level
    // 5" and its own name.
    EXPECT_EQ(deepest, 6u);
    EXPECT_TRUE(pages::folderExists(data.groups[0], {"Level 1", "Level 2", "Level 3", "Level 4", "Level 5"}));
}

} // namespace
