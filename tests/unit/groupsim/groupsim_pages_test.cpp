// The simulated service's pages and flows, asked in-process (no network): what the
// program reads from them (links, cells, form fields, addresses) must hold.
#include "groupsim/data_generator.h"
#include "groupsim/file_store.h"
#include "groupsim/fixture_loader.h"
#include "groupsim/message_builder.h"
#include "groupsim/sim_service.h"
#include "unit/groupsim/groupsim_test_util.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>

using namespace brindle::groupsim;
using namespace brindle::groupsim::testing;

namespace {

// The fixture has two users: alice belongs to four groups and bob to none. In Sample, number 4 is
// listed as deleted, so its five messages take numbers 1, 2, 3, 5 and 6; the later tests depend on
// message 6 holding the body with the link. Each group sets one of the behaviours under test: a
// host prefix, adult confirmation, members-only with the auth page shown or redirecting, or no
// messages at all. The binary file has only a size and a seed, so its bytes are produced rather
// than stored.
const char kFixture[] = R"({
  "users": [
    {"name": "alice", "password": "wonderland", "groups": ["Sample", "Members", "Members2", "Club"]},
    {"name": "bob", "password": "builder", "groups": []}
  ],
  "groups": [
    {"name": "Sample", "deleted": [4], "messages": [
       {"subject": "one", "date": "2004-01-05T10:23:00-08:00"}, {"subject": "two"}, {"subject": "three"},
       {"subject": "five"}, {"subject": "six", "body": "see http://www.example.org/a?b=1&c=2 now"}],
     "files": [{"path": "/readme.txt", "text": "hello"}, {"path": "/Docs/Old & Rare/a b?.bin", "size": 5000, "seed": 9}]},
    {"name": "Regional", "prefix": "uk.", "messages": [{"subject": "hi"}]},
    {"name": "Club", "adult": true, "messages": [{"subject": "late"}]},
    {"name": "Members", "membersOnly": true, "messages": [{"subject": "m1"}, {"subject": "m2"}, {"subject": "m3"}]},
    {"name": "Members2", "membersOnly": true, "authMode": "redirect", "messages": [{"subject": "r1"}]},
    {"name": "Empty"}
  ]
})";

// Loads the fixture and merges in one generated group, which the tests reach as Generated1. Its 75
// messages, with about a fifth deleted, give the neighbour and source tests many more cases than
// Sample's five messages do.
SimData fixtureData()
{
    QString error;
    auto data = loadFixture(QByteArray(kFixture), &error);
    EXPECT_TRUE(data) << error.toStdString();
    GeneratorRecipe recipe;
    recipe.groups = 1;
    recipe.messages = 75;
    recipe.deletedPercent = 20;
    recipe.name = "Generated";
    data->merge(generate(recipe));
    return std::move(*data);
}

// gtest builds a new fixture for each test, so faults, page limits, sessions and the request
// journal set in one test never reach another.
class GroupsimPages : public ::testing::Test {
protected:
    SimService m_service{fixtureData()};

    // Serves the request in-process and keeps only the response; the delay and cut settings that
    // travel with it in SimAnswer are dropped, so tests that need them call serve directly.
    SimResponse get(const std::string &url, const std::map<std::string, std::string> &cookies = {})
    {
        return m_service.serve(request(url, cookies)).response;
    }
    SimResponse post(const std::string &url, const std::string &form, const std::map<std::string, std::string> &cookies = {})
    {
        return m_service.serve(request(url, cookies, "POST", form)).response;
    }
    // Returns the first header whose name matches exactly (case counts), or "" when none does.
    // With several Set-Cookie headers, only the first is seen, so the Domain and Expires checks
    // below rely on the cookie under test being sent first.
    static std::string headerOf(const SimResponse &r, const std::string &name)
    {
        for (const auto &[n, v] : r.headers)
            if (n == name)
                return v;
        return {};
    }
    // The value of a cookie set by the response ("" when none).
    static std::string cookieSet(const SimResponse &r, const std::string &name)
    {
        // rfind at position 0 is a prefix test, so "Y" does not match a cookie such as "YZ=...".
        // Worked example: "Y=abc; Domain=x" gives start 2 and length 5 - 1 - 1 = 3, which is
        // "abc". With no ';', find returns npos, the length wraps to a huge value, and substr
        // stops at the end of the string.
        for (const auto &[n, v] : r.headers)
            if (n == "Set-Cookie" && v.rfind(name + "=", 0) == 0)
                return v.substr(name.size() + 1, v.find(';') - name.size() - 1);
        return {};
    }
    std::string signIn(const std::string &user, const std::string &password)
    {
        // Returns the new session cookie's value, or "" when the sign-in is refused.
        return cookieSet(post("http://login.yahoo.com/config/login", "login=" + user + "&passwd=" + password), "Y");
    }
    // Dereferences without a check, so the name must belong to a group in the data.
    const SimGroup &group(const std::string &name) { return *m_service.data().group(name); }
};

// Matches only the first tag whose type and name attributes appear in exactly this order and
// quoting. The value, when given, must appear before that tag's closing '>'. If the value is
// absent, find returns npos, which is never less than the position of '>', so the result is false.
bool hasInput(const std::string &html, const std::string &type, const std::string &name, const std::string &value = {})
{
    const std::string tag = "<input type=\"" + type + "\" name=\"" + name + "\"";
    const std::size_t at = html.find(tag);
    return at != std::string::npos && (value.empty() || html.find("value=\"" + value + "\"", at) < html.find('>', at));
}

} // namespace

// "/messages/1" is the list page starting at the first message, and "/messages/" with no number is
// the latest page. g.messages is ordered by number, so begin and rbegin give the lowest and
// highest numbers.
TEST_F(GroupsimPages, ListPagesGiveFirstAndLastMessage)
{
    for (const char *name : {"Sample", "Generated1"}) {
        const SimGroup &g = group(name);
        const auto first = messageLinks(get("http://groups.yahoo.com/group/" + std::string(name) + "/messages/1").body, name);
        const auto last = messageLinks(get("http://groups.yahoo.com/group/" + std::string(name) + "/messages/").body, name);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(*std::min_element(first.begin(), first.end()), g.messages.begin()->first) << name;
        EXPECT_EQ(*std::max_element(last.begin(), last.end()), g.messages.rbegin()->first) << name;
    }
    // The group name is matched without regard to case; links spell it the group's way.
    const SimResponse lower = get("http://groups.yahoo.com/group/generated1/messages/1");
    // Requested in lower case, the page must still spell the group name in its links the group's
    // own way.
    EXPECT_NE(lower.body.find("href=\"/group/Generated1/message/"), std::string::npos);
    EXPECT_TRUE(messageLinks(get("http://groups.yahoo.com/group/Empty/messages/1").body, "Empty").empty());
    EXPECT_TRUE(messageLinks(get("http://groups.yahoo.com/group/Empty/messages/").body, "Empty").empty());
}

// Only the next neighbour is compared with nextNumber; the self-link check covers every link. Both
// the plain view and the source view are checked.
TEST_F(GroupsimPages, MessagePagesLinkTheirExistingNeighboursButNeverThemselves)
{
    for (const char *name : {"Sample", "Generated1"}) {
        const SimGroup &g = group(name);
        for (const auto &[n, m] : g.messages) {
            for (const char *form : {"", "?source=1"}) {
                const std::string html = get("http://groups.yahoo.com/group/" + std::string(name) + "/message/"
                                             + std::to_string(n) + form).body;
                // Adds the page's own number and sorts, so the first number above n is the page's
                // next link. Where none exists, 0 is expected, and that must match nextNumber. For
                // example, Sample message 3 should lead to 5, because 4 is deleted.
                auto numbers = messageLinks(html, name);
                numbers.push_back(n);
                std::sort(numbers.begin(), numbers.end());
                const auto after = std::upper_bound(numbers.begin(), numbers.end(), n);
                const int next = after == numbers.end() ? 0 : *after;
                EXPECT_EQ(next, g.nextNumber(n)) << name << " " << n << form;
                for (const std::string &link : linksOf(html))
                    EXPECT_NE(link, "/group/" + std::string(name) + "/message/" + std::to_string(n)) << n << form;
            }
        }
    }
}

// A deleted or unknown number still answers 200 with a notice rather than a 404, and that notice
// page carries no message links.
TEST_F(GroupsimPages, DeletedMessagePageSaysSoAndLinksNoMessage)
{
    const SimResponse r = get("http://groups.yahoo.com/group/Sample/message/4");
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("Message does not exist"), std::string::npos);
    EXPECT_TRUE(messageLinks(r.body, "Sample").empty());
    EXPECT_NE(get("http://groups.yahoo.com/group/Sample/message/999").body.find("does not exist"), std::string::npos);
}

// The count guard stops the loop from passing without checking anything if a group turns out to
// have no messages.
TEST_F(GroupsimPages, SourceCellHoldsTheRawMessage)
{
    int checked = 0;
    for (const char *name : {"Sample", "Generated1"})
        for (const auto &[n, m] : group(name).messages) {
            const std::string html = get("http://groups.yahoo.com/group/" + std::string(name) + "/message/"
                                         + std::to_string(n) + "?source=1").body;
            ASSERT_EQ(sourceCellText(html), m.raw) << name << " " << n;
            ++checked;
        }
    EXPECT_GT(checked, 70);
}

TEST_F(GroupsimPages, MessagePageShowsDateTextAndLinks)
{
    const std::string first = get("http://groups.yahoo.com/group/Sample/message/1").body;
    // The time shown is the fixture's local time with its offset dropped, not converted.
    EXPECT_NE(first.find("<b>Date:</b>&nbsp;Mon Jan 5, 2004 10:23 am<br>"), std::string::npos);
    EXPECT_LT(first.find("Date:<"), first.find("msgarea")) << "the date comes before the message text";
    const auto links = linksOf(get("http://groups.yahoo.com/group/Sample/message/6").body);
    // The URL written in the body must come out as a link exactly as written, query included.
    EXPECT_NE(std::find(links.begin(), links.end(), "http://www.example.org/a?b=1&c=2"), links.end());
    // The page also carries a mailto link that is not in the fixture body.
    EXPECT_NE(std::find(links.begin(), links.end(), "mailto:member@example.com"), links.end());
}

TEST_F(GroupsimPages, RegionalGroupLivesOnItsPrefixHost)
{
    // The redirect to the prefix host keeps both the path and the query string.
    SimResponse r = get("http://groups.yahoo.com/group/Regional/messages/1?x=1");
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(headerOf(r, "Location"), "http://uk.groups.yahoo.com/group/Regional/messages/1?x=1");
    EXPECT_EQ(get("http://uk.groups.yahoo.com/group/Regional/messages/1").status, 200);
    // A group without a prefix asked for on a prefix host is sent back to the main host.
    r = get("http://uk.groups.yahoo.com/group/Sample/");
    EXPECT_EQ(headerOf(r, "Location"), "http://groups.yahoo.com/group/Sample/");
    // The bare group path, with no trailing slash, is redirected too.
    EXPECT_EQ(get("http://groups.yahoo.com/group/Regional").status, 302);
}

TEST_F(GroupsimPages, AdultGroupAsksForConfirmationOnce)
{
    SimResponse r = get("http://groups.yahoo.com/group/Club/");
    ASSERT_EQ(r.status, 302);
    const std::string confirm = headerOf(r, "Location");
    // The destination travels URL-encoded in the dest parameter of the confirmation page.
    EXPECT_EQ(confirm, "http://groups.yahoo.com/adultconf?dest=" + urlEncode("http://groups.yahoo.com/group/Club/"));
    const std::string page = get(confirm).body;
    EXPECT_TRUE(hasInput(page, "submit", "accept", "I Accept"));
    EXPECT_NE(page.find("action=\"/adultconf\""), std::string::npos);

    // Accepting sets the AO cookie across the whole domain and redirects to dest; with that
    // cookie, the group's pages answer 200.
    r = post("http://groups.yahoo.com/adultconf", "dest=" + urlEncode("http://groups.yahoo.com/group/Club/") + "&accept=I+Accept");
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(headerOf(r, "Location"), "http://groups.yahoo.com/group/Club/");
    const std::string accepted = cookieSet(r, "AO");
    ASSERT_FALSE(accepted.empty());
    EXPECT_NE(headerOf(r, "Set-Cookie").find("Domain=.yahoo.com"), std::string::npos);
    EXPECT_EQ(get("http://groups.yahoo.com/group/Club/messages/", {{"AO", accepted}}).status, 200);
    // A destination off the service is not followed.
    r = get("http://groups.yahoo.com/adultconf?dest=http%3A%2F%2Fevil.example%2F&accept=1");
    EXPECT_EQ(headerOf(r, "Location"), "http://groups.yahoo.com/");
}

TEST_F(GroupsimPages, MembersOnlyMessagesGoThroughTheAuthPage)
{
    const std::string message = "http://groups.yahoo.com/group/Members/message/2?source=1";
    SimResponse r = get(message);
    // Even a public view of a members-only message first redirects to the group's auth page.
    ASSERT_EQ(r.status, 302);
    const std::string auth = headerOf(r, "Location");
    EXPECT_NE(auth.find("Members/auth?"), std::string::npos);

    // Not signed in: the auth page shows the sign-in form.
    EXPECT_TRUE(hasInput(get(auth).body, "password", "passwd"));

    const std::string session = signIn("alice", "wonderland");
    ASSERT_FALSE(session.empty());
    r = get(auth, {{"Y", session}});
    EXPECT_EQ(r.status, 200);
    // For a member, the auth page sets a per-group grant cookie whose value equals the session
    // value.
    const std::string grant = cookieSet(r, GroupSite::authCookieName(group("Members")));
    EXPECT_EQ(grant, session);
    const auto links = linksOf(r.body);
    EXPECT_NE(std::find(links.begin(), links.end(), "/group/Members/message/2"), links.end())
        << "the page links on to the message itself";

    // With both the session cookie and the grant, the source view holds the raw message.
    r = get(message, {{"Y", session}, {GroupSite::authCookieName(group("Members")), grant}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(sourceCellText(r.body), group("Members").message(2)->raw);

    // The redirecting form sends a member straight on.
    const std::string other = "http://groups.yahoo.com/group/Members2/message/1";
    // Members2 uses the redirect auth mode, so its auth page sends a signed-in member straight
    // back to the message with a 302 instead of showing a page.
    r = get(headerOf(get(other), "Location"), {{"Y", session}});
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(headerOf(r, "Location"), other);

    // A signed-in stranger is told so and gets no grant.
    const std::string stranger = signIn("bob", "builder");
    r = get(auth, {{"Y", stranger}});
    EXPECT_NE(r.body.find("not a member"), std::string::npos);
    EXPECT_TRUE(cookieSet(r, GroupSite::authCookieName(group("Members"))).empty());
    EXPECT_NE(get("http://groups.yahoo.com/group/Members/messages/1", {{"Y", stranger}}).body.find("not a member"),
              std::string::npos);
    // A member with only a session cookie, and no grant, can still read the list pages.
    EXPECT_EQ(messageLinks(get("http://groups.yahoo.com/group/Members/messages/1", {{"Y", session}}).body, "Members").front(), 1);
}

TEST_F(GroupsimPages, LoginFormSignInAndSignOut)
{
    const std::string form = get("http://login.yahoo.com/").body;
    EXPECT_TRUE(hasInput(form, "text", "login"));
    EXPECT_TRUE(hasInput(form, "password", "passwd"));
    EXPECT_TRUE(hasInput(form, "checkbox", ".persistent"));
    EXPECT_TRUE(hasInput(form, "submit", ".save", "Sign In"));
    EXPECT_NE(form.find("action=\"http://login.yahoo.com/config/login\""), std::string::npos);

    // A refused password stays on the login form with status 200 and sets no cookie.
    SimResponse r = post("http://login.yahoo.com/config/login", "login=alice&passwd=wrong&.save=Sign+In");
    EXPECT_EQ(r.status, 200) << "a refused sign-in stays on login.yahoo.com/config/login";
    EXPECT_TRUE(hasInput(r.body, "password", "passwd"));
    EXPECT_TRUE(cookieSet(r, "Y").empty());

    // .persistent gives the cookie an Expires attribute, and .done sets the redirect target.
    r = post("http://login.yahoo.com/config/login",
             "login=alice&passwd=wonderland&.persistent=y&.done=" + urlEncode("http://groups.yahoo.com/mygroups"));
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(headerOf(r, "Location"), "http://groups.yahoo.com/mygroups");
    const std::string session = cookieSet(r, "Y");
    ASSERT_FALSE(session.empty());
    EXPECT_NE(headerOf(r, "Set-Cookie").find("Domain=.yahoo.com; Path=/; Expires="), std::string::npos);
    EXPECT_NE(get("http://groups.yahoo.com/", {{"Y", session}}).body.find("Hello, alice"), std::string::npos);

    // The query form of signing in, with its fixed parameters; no "done" goes to the group host.
    r = get("http://login.yahoo.com/config/login?.tries=1&.src=ym&.intl=us&login=alice&passwd=wonderland");
    EXPECT_EQ(headerOf(r, "Location"), "http://groups.yahoo.com/");

    // Logout redirects to .done and clears the cookie with an expiry at the epoch. The old value
    // then no longer counts as a session.
    r = get("http://login.yahoo.com/config/login?logout=1&.intl=us&.src=&.partner=&.direct=1&.done=http%3A//login.yahoo.com/config/login",
            {{"Y", session}});
    EXPECT_EQ(headerOf(r, "Location"), "http://login.yahoo.com/config/login");
    EXPECT_NE(headerOf(r, "Set-Cookie").find("Y=; Domain=.yahoo.com; Path=/; Expires=Thu, 01 Jan 1970"), std::string::npos);
    EXPECT_TRUE(hasInput(get("http://groups.yahoo.com/mygroups", {{"Y", session}}).body, "password", "passwd"))
        << "the old session has ended";
    // Logout without a session answers directly with a signed-out page.
    r = get("http://login.yahoo.com/config/login?logout=1");
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("signed out"), std::string::npos);
}

// Uses its own service so the count of 25 groups is exact. simuser and simpass are the credentials
// the test expects for the generated data's user.
TEST_F(GroupsimPages, MyGroupsPages)
{
    GeneratorRecipe recipe;
    recipe.groups = 25;
    recipe.messages = 1;
    recipe.files = 0;
    SimService many(generate(recipe));
    const std::string session = cookieSet(many.serve(request("http://login.yahoo.com/config/login", {}, "POST",
                                                             "login=simuser&passwd=simpass")).response, "Y");
    const std::string page = many.serve(request("http://groups.yahoo.com/mygroups", {{"Y", session}})).response.body;
    const auto links = linksOf(page);
    // The "/?" suffix picks out group links in the listing and keeps SimGroup1 from matching
    // SimGroup10 and above. Ten groups are expected per page, so 25 groups fill three pages.
    EXPECT_EQ(std::count_if(links.begin(), links.end(), [](const std::string &l) {
                  return l.rfind("/group/SimGroup", 0) == 0 && l.find("/?") != std::string::npos;
              }), 10);
    EXPECT_NE(std::find(links.begin(), links.end(), "/mygroups?sort=n&order=a&page=3"), links.end());
    const std::string third = many.serve(request("http://groups.yahoo.com/mygroups?sort=n&order=a&page=3", {{"Y", session}}))
                                  .response.body;
    EXPECT_NE(third.find("/group/SimGroup25/?"), std::string::npos);
    EXPECT_EQ(third.find("/group/SimGroup1/?"), std::string::npos);
}

// With 12 groups at ten per page, page 2 holds the last two. The generator's pager separator makes
// the page links use ';' instead of '&'.
TEST_F(GroupsimPages, MyGroupsPagerWithSemicolonsListsRegionalAndAdultGroups)
{
    GeneratorRecipe recipe;
    recipe.groups = 12;
    recipe.messages = 1;
    recipe.files = 0;
    recipe.regional = 2;
    recipe.adult = 1;
    recipe.pagerSeparator = ';';
    SimService many(generate(recipe));
    const std::string session = cookieSet(many.serve(request("http://login.yahoo.com/config/login", {}, "POST",
                                                             "login=simuser&passwd=simpass")).response, "Y");
    const auto links = linksOf(many.serve(request("http://groups.yahoo.com/mygroups", {{"Y", session}})).response.body);
    EXPECT_NE(std::find(links.begin(), links.end(), "/mygroups?sort=n;order=a;page=2"), links.end());
    EXPECT_TRUE(std::any_of(links.begin(), links.end(), [](const std::string &l) { return l.rfind("/group/SimGroup1/?", 0) == 0; }))
        << "the regional group is listed like the others";
    const std::string second = many.serve(request("http://groups.yahoo.com/mygroups?sort=n;order=a;page=2", {{"Y", session}}))
                                   .response.body;
    EXPECT_NE(second.find("/group/SimGroup12/?"), std::string::npos) << "the adult group, on page 2";
    EXPECT_EQ(second.find("/group/SimGroup1/?"), std::string::npos);
}

TEST_F(GroupsimPages, EmptyCredentialsAreAskedForAgain)
{
    // An empty login, an empty password and a missing password field all get the prompt again with
    // status 200 and no cookie.
    for (const char *form : {"login=&passwd=wonderland", "login=alice&passwd=", "login=alice"}) {
        const SimResponse r = post("http://login.yahoo.com/config/login", form);
        EXPECT_EQ(r.status, 200) << form;
        EXPECT_NE(r.body.find("Please enter your ID and password."), std::string::npos) << form;
        EXPECT_TRUE(cookieSet(r, "Y").empty()) << form;
    }
}

TEST_F(GroupsimPages, SessionsEndAfterTheirPages)
{
    // Each page a session is used for counts against the limit. Once the limit is passed, the page
    // is served signed out and the session is dropped.
    m_service.sessions().setPageLimit(3);
    const std::string session = signIn("alice", "wonderland");
    const std::string home = "http://groups.yahoo.com/";
    for (int page = 1; page <= 3; ++page)
        EXPECT_NE(get(home, {{"Y", session}}).body.find("Hello, alice"), std::string::npos) << page;
    EXPECT_EQ(get(home, {{"Y", session}}).body.find("Hello, alice"), std::string::npos) << "the fourth page is signed out";
    EXPECT_FALSE(m_service.sessions().userOf(session));

    // A new sign-in gets pages of its own; the login host does not count.
    const std::string again = signIn("alice", "wonderland");
    get("http://login.yahoo.com/", {{"Y", again}});
    EXPECT_NE(get(home, {{"Y", again}}).body.find("Hello, alice"), std::string::npos);

    // The control host can change the limit, and 0 turns it off. A value that is not a number is
    // rejected with 400.
    m_service.serve(request("http://groupsim.control/sessions/limit?pages=0", {}, "POST"));
    for (int page = 0; page < 5; ++page)
        get(home, {{"Y", again}});
    EXPECT_TRUE(m_service.sessions().userOf(again));
    EXPECT_EQ(m_service.serve(request("http://groupsim.control/sessions/limit?pages=x", {}, "POST")).response.status, 400);
}

TEST_F(GroupsimPages, FilesFoldersAndTheFileStore)
{
    const std::string top = get("http://groups.yahoo.com/group/Sample/files/").body;
    const auto links = linksOf(top);
    EXPECT_NE(std::find(links.begin(), links.end(), "/group/Sample/files/Docs/"), links.end());
    // File links point at the file store URL that fileStoreUrl builds, not at the group's files
    // path.
    const std::string readme = fileStoreUrl(group("Sample"), "/readme.txt");
    EXPECT_NE(std::find(links.begin(), links.end(), readme), links.end());
    const std::string sub = get("http://groups.yahoo.com/group/Sample/files/Docs/Old%20%26%20Rare/").body;
    const std::string odd = fileStoreUrl(group("Sample"), "/Docs/Old & Rare/a b?.bin");
    // In file store URLs, a space becomes %20, '&' becomes %26 and '?' becomes %3F. Because '&' is
    // already encoded, the href matches the URL exactly.
    EXPECT_NE(odd.find("/Docs/Old%20%26%20Rare/a%20b%3F.bin"), std::string::npos);
    EXPECT_NE(sub.find("href=\"" + odd + "\""), std::string::npos);
    EXPECT_EQ(get("http://groups.yahoo.com/group/Sample/files/Nope/").status, 404);

    EXPECT_EQ(get(readme).body, "hello");
    const SimResponse bin = get(odd);
    ASSERT_EQ(bin.status, 200);
    // The body is produced from the fixture's size and seed, and read through readBody rather than
    // held as a string.
    ASSERT_EQ(bin.bodySize(), 5000u);
    std::string bytes(5000, '\0'), expected(5000, '\0');
    bin.readBody(0, bytes.data(), 5000);
    fillFileBytes(9, 0, expected.data(), 5000);
    EXPECT_EQ(bytes, expected);
    std::string middle(100, '\0');
    // fillFileBytes depends only on the seed and the offset, so a slice starting at 1234 equals
    // the same slice of the whole file.
    fillFileBytes(9, 1234, middle.data(), 100);
    EXPECT_EQ(middle, expected.substr(1234, 100)) << "any range can be produced on its own";
    EXPECT_EQ(get(fileStoreUrl(group("Sample"), "/missing.txt")).status, 404);
}

TEST_F(GroupsimPages, FaultsChangeTheAnswers)
{
    // Sends a request to the control host in-process and returns only its response.
    auto control = [&](const std::string &method, const std::string &path, const std::string &body = {}) {
        return m_service.serve(request("http://groupsim.control" + path, {}, method, body)).response;
    };
    EXPECT_EQ(control("POST", "/faults", R"([{"match":"*/message/1","status":503,"times":1},
        {"match":"groups.yahoo.com/group/Sample/messages*","loginRequired":true},
        {"match":"*/message/2*","interstitial":true,"times":1},
        {"match":"*/message/3","delayMs":250,"cutAfter":10,"noContentLength":true}])").status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(control("GET", "/faults").body)).array().size(), 4);

    // The first match spends the 503 rule, so the repeat request gets the real page.
    EXPECT_EQ(get("http://groups.yahoo.com/group/Sample/message/1").status, 503);
    EXPECT_EQ(get("http://groups.yahoo.com/group/Sample/message/1").status, 200);

    // loginRequired makes a public group's list page show the sign-in form until a session is
    // present.
    EXPECT_TRUE(hasInput(get("http://groups.yahoo.com/group/Sample/messages/1").body, "password", "passwd"));
    const std::string session = signIn("alice", "wonderland");
    EXPECT_EQ(messageLinks(get("http://groups.yahoo.com/group/Sample/messages/1", {{"Y", session}}).body, "Sample").front(), 1);

    // The interstitial page links on to the message; the second request finds the rule spent and
    // gets the raw message.
    const auto links = linksOf(get("http://groups.yahoo.com/group/Sample/message/2?source=1").body);
    EXPECT_NE(std::find(links.begin(), links.end(), "/group/Sample/message/2"), links.end());
    EXPECT_EQ(sourceCellText(get("http://groups.yahoo.com/group/Sample/message/2?source=1").body),
              group("Sample").message(2)->raw);

    // The delay, cut and missing-length settings are carried back in SimAnswer for a transport to
    // apply. The response itself is still built.
    const SimAnswer slow = m_service.serve(request("http://groups.yahoo.com/group/Sample/message/3"));
    EXPECT_EQ(slow.delayMs, 250);
    EXPECT_EQ(slow.cutAfter, 10);
    EXPECT_TRUE(slow.noContentLength);

    const QJsonArray journal = QJsonDocument::fromJson(QByteArray::fromStdString(control("GET", "/requests").body)).array();
    ASSERT_FALSE(journal.isEmpty());
    // Control-host requests are left out of the journal, so its first entry is the faulted message
    // request with its 503.
    EXPECT_EQ(journal.first().toObject().value("url").toString(), "http://groups.yahoo.com/group/Sample/message/1");
    EXPECT_EQ(journal.first().toObject().value("status").toInt(), 503);
    control("DELETE", "/faults");
    control("POST", "/requests/clear", "");
    EXPECT_EQ(control("GET", "/faults").body, "[]\n");
    EXPECT_EQ(control("GET", "/requests").body, "[]\n");
    // Truncated JSON and unknown rule keys are each rejected with 400.
    EXPECT_EQ(control("POST", "/faults", "{\"match\":").status, 400);
    EXPECT_EQ(control("POST", "/faults", R"({"match":"*","colour":1})").status, 400);
}

TEST_F(GroupsimPages, RedirectFaultsLeadOutOfTheServiceAndTheTargetHostAnswers)
{
    auto addFaults = [&](const std::string &json) {
        return m_service.serve(request("http://groupsim.control/faults", {}, "POST", json)).response.status;
    };
    // Before any redirect rule names it, an outside host answers 502.
    EXPECT_EQ(get("http://www.example.com/x").status, 502) << "unknown hosts stay unanswered";
    // A redirect rule answers with 302 unless it gives its own status, which may be 301. Its
    // target host is then answered by the service.
    ASSERT_EQ(addFaults(R"([{"match":"*/message/1","redirect":"http://www.example.com/x","times":1},
        {"match":"*/message/2","redirect":"file:///etc/hostname","status":301}])"), 200);

    const SimResponse away = get("http://groups.yahoo.com/group/Sample/message/1");
    EXPECT_EQ(away.status, 302);
    EXPECT_EQ(headerOf(away, "Location"), "http://www.example.com/x");
    const SimResponse landed = get("http://www.example.com/x");
    EXPECT_EQ(landed.status, 200);
    EXPECT_NE(landed.body.find("Elsewhere"), std::string::npos);
    // The target host is still answered after its rule has been spent.
    EXPECT_EQ(get("http://www.example.com/x").status, 200) << "the host stays answered when the rule is spent";
    EXPECT_EQ(get("http://groups.yahoo.com/group/Sample/message/1").status, 200);

    const SimResponse local = get("http://groups.yahoo.com/group/Sample/message/2");
    EXPECT_EQ(local.status, 301);
    EXPECT_EQ(headerOf(local, "Location"), "file:///etc/hostname");

    // A redirect with a status that is not a redirect, or with an empty target, is rejected with
    // 400.
    EXPECT_EQ(addFaults(R"({"match":"*","redirect":"http://a.example/","status":404})"), 400);
    EXPECT_EQ(addFaults(R"({"match":"*","redirect":""})"), 400);
}

TEST_F(GroupsimPages, UnknownGroupsHostsAndPages)
{
    // An unknown group gets a 404 whose text names the group as asked.
    const SimResponse noGroup = get("http://groups.yahoo.com/group/nosuchgroup/");
    EXPECT_EQ(noGroup.status, 404);
    EXPECT_NE(noGroup.body.find("There is no group called nosuchgroup"), std::string::npos);
    EXPECT_EQ(get("http://www.example.org/").status, 502);
    // The photo hosts are served; a group whose photos live elsewhere has no page there.
    EXPECT_EQ(get("http://photos.groups.yahoo.com/group/Sample/").status, 404);
    // A message number that is not numeric, and an unknown path, each give 404.
    EXPECT_EQ(get("http://groups.yahoo.com/group/Sample/message/abc").status, 404);
    EXPECT_EQ(get("http://groups.yahoo.com/nothing").status, 404);
    EXPECT_EQ(get("http://groups.yahoo.com/").status, 200);
}
