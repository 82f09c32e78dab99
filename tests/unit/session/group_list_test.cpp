// The account's group list: reading My Groups page by page, the group links and
// pager counts, the per-account cache and the tree built from it.
#include "session/group_cache.h"
#include "session_fixture.h"
#include "settings/store/program_settings.h"
#include "settings/store/settings_store.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Writes one anchor per target, each on its own line. Targets are inserted verbatim, so "&amp;"
// stays entity-encoded, as in a served page.
QString links(const QStringList &targets)
{
    QString html;
    for (const QString &target : targets)
        html += QStringLiteral("<a href=\"%1\">x</a>\n").arg(target);
    return html;
}

// Eleven links give four names, in page order. The repeated "Alpha" is dropped in favour of the
// first spelling, a dot or a host is refused, a link without a query is ignored, spaces are
// trimmed, and "&amp;" reads as "&".
TEST(MyGroupsPages, GroupLinks)
{
    const QString html = links({
        "/group/alpha/?yguid=1",            // the usual form
        "/group/beta?yguid=2",              // no slash before the query
        "/group/Alpha/?again=1",            // the same group again, other case
        "/group/dotted.name/?x=1",          // a dot: refused
        "/group/gamma/",                    // no query: ignored
        "http://groups.yahoo.com/group/delta/?x=1", // names a host: refused
        "/mygroups?page=2",                 // not a group
        "/group/ spaced /messages?x",       // trimmed
        "/group/?x",                        // empty name
        "/other/group/epsilon/?x",          // "/group/" not at the start
        "/group/amp&amp;ed/?x=1",           // entities are resolved by the page
    });
    EXPECT_EQ(MyGroupsReader::parseGroupLinks(html), (QStringList{"alpha", "beta", "spaced", "amp&ed"}));
}

// Each case gives the pager's page count, or -1 when there is none. For the first case, pages 2,
// 10 and 3 give 10, the numeric maximum. Pager links written with ';' give -1 when read with '&'.
// Values that are not numbers, and the key "pages", do not count. Path and key case are ignored,
// other paths are not, and a number too large to fit gives -1.
TEST(MyGroupsPages, PageCountFromThePager)
{
    struct Case {
        QStringList targets;
        QChar separator;
        int pages;
    };
    const QList<Case> cases = {
        {{"/mygroups?sort=n&amp;order=a&amp;page=2", "/mygroups?sort=n&amp;order=a&amp;page=10",
          "/mygroups?sort=n&amp;order=a&amp;page=3"}, '&', 10},
        {{"/mygroups?sort=n;order=a;page=2", "/mygroups?sort=n;order=a;page=3"}, '&', -1},
        {{"/mygroups?sort=n;order=a;page=2", "/mygroups?sort=n;order=a;page=3"}, ';', 3},
        {{"/mygroups?sort=n&amp;page=x2", "/mygroups?sort=n&amp;page=", "/mygroups?sort=n&amp;pages=4"}, '&', -1},
        {{"/MyGroups?sort=n&amp;PAGE=7", "/elsewhere?sort=n&amp;page=9"}, '&', 7},
        {{"/mygroups?sort=n&amp;page=99999999999999"}, '&', -1},
        {{}, '&', -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MyGroupsReader::pageCount(links(c.targets), c.separator), c.pages) << c.targets.join(' ').toStdString();
}

class GroupListTest : public SessionFixture {
protected:
    // My Groups of `pages` pages with the pager written with the separator; page N
    // lists the groups in perPage[N - 1]. Pages past the list are empty.
    void serveMyGroups(const QList<QStringList> &perPage, QChar separator = '&', int pagerPages = -1)
    {
        // A positive pagerPages overrides the list size, so the pager can promise more pages than
        // exist.
        const int pager = pagerPages > 0 ? pagerPages : int(perPage.size());
        // perPage, pager and separator are copied in. m_requested and m_failingPage are read
        // through this at request time, so changing m_failingPage after serving takes effect.
        m_browser.otherPages = [=, this](const QString &address) -> std::optional<FakeServiceBrowser::Page> {
            int page = 0;
            // Page 1 is the bare address; later pages only match the '&' query form. The ';' run
            // still expects pages 2 and 3, which shows the reader requests with '&' whatever
            // separator the pager used.
            if (address == MyGroupsReader::myGroupsAddress())
                page = 1;
            else if (address.startsWith(MyGroupsReader::myGroupsAddress() + QStringLiteral("?sort=n&order=a&page=")))
                page = address.section(QLatin1Char('='), -1).toInt();
            // Declining leaves the fake browser on its previous page.
            if (page == 0 || m_failingPage == page)
                return std::nullopt;
            // Only pages actually served are recorded.
            m_requested << page;
            QStringList targets;
            // value() gives an empty list past the end, so extra pages list no groups but still
            // carry the pager.
            for (const QString &name : perPage.value(page - 1))
                targets << QStringLiteral("/group/%1/?yguid=1").arg(name);
            // Links to every page except the current one; for example, page 2 of 3 links to pages
            // 1 and 3. '&' is written as "&amp;" and ';' as is.
            for (int p = 1; p <= pager; ++p)
                if (p != page)
                    targets << QStringLiteral("/mygroups?sort=n%1order=a%1page=%2").arg(separator == '&' ? QStringLiteral("&amp;") : QString(separator)).arg(p);
            return FakeServiceBrowser::plainPage(links(targets));
        };
    }

    QList<int> m_requested;
    int m_failingPage = 0;
};

TEST_F(GroupListTest, ReadsEveryPageWithEitherSeparator)
{
    // "a1" appears on two pages and comes back twice, so groups from different pages are
    // concatenated without removing repeats.
    const QList<QStringList> pages = {{"a1", "a2"}, {"b1", "a1"}, {"c1"}};
    serveMyGroups(pages);
    EXPECT_EQ(m_reader.readMyGroups(), (QStringList{"a1", "a2", "b1", "a1", "c1"}));
    EXPECT_EQ(m_requested, (QList<int>{1, 2, 3}));
    EXPECT_EQ(m_window.busyStatus, "Getting Mygroups page 3 of 3");

    // serveMyGroups does not clear the record, so the test clears it.
    m_requested.clear();
    serveMyGroups(pages, ';');
    EXPECT_EQ(m_reader.readMyGroups().size(), 5);
    EXPECT_EQ(m_requested, (QList<int>{1, 2, 3}));
}

TEST_F(GroupListTest, FailedPagesAndOverlongPagersEndThePaging)
{
    serveMyGroups({{"a1"}, {"b1"}, {"c1"}});
    // With page 1 failing, nothing is read.
    m_failingPage = 1;
    EXPECT_TRUE(m_reader.readMyGroups().isEmpty());

    m_failingPage = 3;
    EXPECT_EQ(m_reader.readMyGroups(), (QStringList{"a1", "b1"}));

    // The pager promises 1000 pages; the empty page 3 ends it.
    m_failingPage = 0;
    m_requested.clear();
    // Page 3 is still served, empty through value(), and reading stops after it, so the request
    // record ends at 3.
    serveMyGroups({{"a1"}, {"b1"}}, '&', 1000);
    EXPECT_EQ(m_reader.readMyGroups(), (QStringList{"a1", "b1"}));
    EXPECT_EQ(m_requested, (QList<int>{1, 2, 3}));
}

TEST_F(GroupListTest, TreeFromTheCacheAndBack)
{
    useAccount(QStringLiteral("joe"), QStringLiteral("pw"));
    const GroupCache cache(QStringLiteral("joe"));
    // Profiles are stored under lowercase "fav" but applied to "Fav", so the lookup ignores case.
    // "new" has no profile and shows as checked.
    writeGroupProfile(QStringLiteral("joe"), QStringLiteral("msgs"), QStringLiteral("A57"));
    writeGroupProfile(QStringLiteral("joe"), QStringLiteral("fav"), QStringLiteral(":U:F"));
    m_groups.fillGroupTree({QStringLiteral("msgs"), QStringLiteral("Fav"), QStringLiteral("new"), QStringLiteral("new")});

    // Sorted without regard to case; a repeated name is shown twice; marks from the values.
    EXPECT_EQ(m_tree.itemTexts(), (QStringList{"<joe>", "Fav", "msgs", "new", "new"}));
    EXPECT_FALSE(m_tree.group(0).checked);
    EXPECT_TRUE(m_tree.group(0).favourite);
    EXPECT_EQ(m_tree.data(m_tree.groupIndex(0), GroupTreeModel::IconRole).toInt(), GroupTreeModel::kFavouriteIcon);
    EXPECT_FALSE(m_tree.group(1).checked);
    EXPECT_FALSE(m_tree.group(1).favourite);
    EXPECT_EQ(m_tree.data(m_tree.groupIndex(1), GroupTreeModel::IconRole).toInt(), GroupTreeModel::kGroupIcon);
    EXPECT_TRUE(m_tree.group(2).checked);
    // The favourite row is suggested here; with no favourite, the end of the test expects no
    // suggestion.
    EXPECT_EQ(m_tree.suggestedSelection(), m_tree.groupIndex(0));
    EXPECT_EQ(m_tree.data(m_tree.rootIndex(), Qt::CheckStateRole), QVariant());

    // The message number stays, the marks are written after it.
    m_groups.saveGroupState(1);
    EXPECT_EQ(readGroupProfile(QStringLiteral("joe"), QStringLiteral("msgs")), ":A57:U:N");
    // Both "new" rows are unchecked, so saving the whole tree gives ":U:N"; "fav" keeps its stored
    // value.
    for (int row : {2, 3})
        m_tree.setData(m_tree.groupIndex(row), Qt::Unchecked, Qt::CheckStateRole);
    m_groups.saveGroupTree();
    EXPECT_EQ(readGroupProfile(QStringLiteral("joe"), QStringLiteral("new")), ":U:N");
    EXPECT_EQ(readGroupProfile(QStringLiteral("joe"), QStringLiteral("fav")), ":U:F");

    m_groups.forgetGroup(QStringLiteral("new"));
    EXPECT_FALSE(cache.profile(QStringLiteral("new")));

    // A download puts the tree away and brings it back from the cache (the tree still
    // showed "new", so saving it cached it again).
    m_groups.putTreeAway();
    EXPECT_TRUE(m_tree.isEmpty());
    m_groups.bringTreeBack();
    // Rebuilt from the cache, so the names take their cached spelling ("fav") and the repeated
    // "new" appears once.
    EXPECT_EQ(m_tree.itemTexts(), (QStringList{"<joe>", "fav", "msgs", "new"}));
    EXPECT_TRUE(m_tree.group(0).favourite);

    m_groups.fillGroupTree({QStringLiteral("only")});
    EXPECT_FALSE(m_tree.suggestedSelection().isValid());
}

TEST_F(GroupListTest, CacheDoesNothingWithoutAUser)
{
    // A cache with an empty user neither stores nor loads, and creates no Profiles keys.
    const GroupCache none{QString()};
    none.cache({QStringLiteral("g")});
    EXPECT_TRUE(none.load().isEmpty());
    EXPECT_TRUE(settingKeyNames(QStringLiteral("Profiles")).isEmpty());

    // With no account in use, filling, saving and clearing leave this profile under another
    // account untouched.
    writeGroupProfile(QStringLiteral(" "), QStringLiteral("g"), QStringLiteral("C:N"));
    m_groups.fillGroupTree({QStringLiteral("g")});
    m_groups.saveGroupTree();
    none.clear();
    EXPECT_EQ(readGroupProfile(QStringLiteral(" "), QStringLiteral("g")), "C:N");
}

TEST_F(GroupListTest, FreshListReplacesTheCacheAndKeepsTheOldNames)
{
    const GroupCache cache(QStringLiteral("joe"));
    cache.cache({QStringLiteral("old"), QStringLiteral("older")});
    // Clearing empties the cache but keeps the old names as values under GrabbedGroups; caching
    // afresh gives a new name the profile "C:N".
    cache.clear();
    EXPECT_TRUE(cache.load().isEmpty());
    EXPECT_EQ(settingValueNames(QStringLiteral("GrabbedGroups")), (QStringList{"old", "older"}));
    cache.cache({QStringLiteral("new")});
    EXPECT_EQ(cache.profile(QStringLiteral("new")), std::optional<QString>(QStringLiteral("C:N")));
}

TEST_F(GroupListTest, CachedLoginWithoutGroupsTellsTheUser)
{
    useAccount(QStringLiteral("joe"), QStringLiteral("pw"));
    // One empty My Groups page. afterLogin with the cache flag set must then show both boxes and
    // leave only the account root in the tree.
    serveMyGroups({{}});
    m_session.setLoginState(LoginState::LoggedIn);
    m_groups.afterLogin(LoginState::LoggedIn, true);
    ASSERT_EQ(m_prompts.shown.size(), 2);
    EXPECT_TRUE(m_prompts.shown[0].startsWith(QLatin1String("box:2:No groups found. if you think")));
    EXPECT_TRUE(m_prompts.shown[0].contains(AccountGroups::supportMailAddress()));
    EXPECT_TRUE(m_prompts.shown[1].startsWith(QLatin1String("box:1:Unable to Get Groups.")));
    EXPECT_TRUE(m_window.events.contains("addGroups"));
    EXPECT_EQ(m_tree.itemTexts(), QStringList{"<joe>"});
}

} // namespace
} // namespace brindle::test
