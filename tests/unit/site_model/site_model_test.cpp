/*
 * Drives GroupSite through FakePageAccess, which serves pages, redirects and clickable forms from
 * maps and records every request and click. The SiteModel fixture installs a log sink and a
 * page-dump writer that collect into lists, and removes both in TearDown because they capture the
 * fixture. The tests cover address and key building, discovery of the message range, including
 * regional redirects and the adult confirmation, prefix detection, parsing of message links,
 * retries when fetching message pages, and link helpers. The free address functions and
 * ServiceScope host filtering are tested without the fixture.
 */
#include "common/log.h"
#include "platform/html/html_page.h"
#include "site/model/regional_prefixes.h"
#include "site/model/service_scope.h"
#include "site/model/site_addresses.h"
#include "site/model/group_site.h"
#include "support/fake_page_access.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brindle;
using brindle::test::FakePageAccess;

namespace {

// Main-site root with no trailing slash. Fake pages are keyed by this root plus a path beginning
// with "/".
const QString kMain = "http://groups.yahoo.com";

// A page whose only content is links to the given targets.
QString linkPage(const QStringList &targets)
{
    // Each anchor sits on its own line, and its href is inserted as given, without escaping.
    QString page = "<html><body>\n";
    for (const QString &target : targets)
        page += "<a href=\"" + target + "\">link</a>\n";
    return page + "</body></html>\n";
}

// The model with access to its protected state, as a section's model has.
class Model : public GroupSite {
public:
    using GroupSite::GroupSite;
    // Sets the protected prefix directly, skipping the redirect-based detection, so address rules
    // can be tested for any prefix.
    void setPrefix(const QString &prefix) { m_prefix = prefix; }
};

class SiteModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every logged line is collected into m_log, so tests can check exactly what was logged.
        setLogSink([this](const QString &text) { m_log << text; });
        // Only "group/file" is recorded. The dumped page text is ignored.
        GroupSite::setPageDumpWriter(
            [this](const QString &group, const QString &file, const QString &) { m_dumps << group + "/" + file; });
    }

    void TearDown() override
    {
        // Both callbacks capture this, so they must be removed before the fixture is destroyed.
        setLogSink(nullptr);
        GroupSite::setPageDumpWriter(nullptr);
    }

    Model makeModel(const QString &group = "foo", bool debug = true)
    {
        // The debug argument decides whether dumpPage calls the writer, as
        // PageDumpsOnlyWithTheDebugFlag shows.
        return Model(&m_service, debug, &m_options, "secret", "user", group);
    }

    // The group's two message list pages on the main site.
    void serveMessageLists(const QStringList &firstPage, const QStringList &lastPage)
    {
        // "messages/1" is the first list page and "messages/" is the last. initMessageRange reads
        // the lowest and highest message numbers from these two pages.
        m_service.pages[kMain + "/group/foo/messages/1"] = linkPage(firstPage);
        m_service.pages[kMain + "/group/foo/messages/"] = linkPage(lastPage);
    }

    FakePageAccess m_service;
    DownloadOptions m_options;
    QStringList m_log;
    QStringList m_dumps;
};

} // namespace

// The home URL stays on the main host whatever the prefix. Message, photo, attachment and file
// addresses move to the prefixed host. Keys drop the scheme and are fully upper-cased, group name
// included. Photo and "ph" keys put the prefix before their own service host.
TEST_F(SiteModel, AddressesAndKeysOnMainAndRegionalSites)
{
    Model model = makeModel("Foo");
    const struct {
        const char *prefix;
        QString (*build)(const Model &);
        const char *expected;
    } cases[] = {
        {"", [](const Model &m) { return m.groupHomeUrl(); }, "http://groups.yahoo.com/group/Foo"},
        {"uk.", [](const Model &m) { return m.groupHomeUrl(); }, "http://groups.yahoo.com/group/Foo"},
        {"", [](const Model &m) { return m.messagesFirstPageUrl(); }, "http://groups.yahoo.com/group/Foo/messages/1"},
        {"uk.", [](const Model &m) { return m.messagesFirstPageUrl(); }, "http://uk.groups.yahoo.com/group/Foo/messages/1"},
        {"uk.", [](const Model &m) { return m.messagesUrl(); }, "http://uk.groups.yahoo.com/group/Foo/messages/"},
        {"", [](const Model &m) { return m.messageUrl(5); }, "http://groups.yahoo.com/group/Foo/message/5"},
        {"uk.", [](const Model &m) { return m.messageUrl(5); }, "http://uk.groups.yahoo.com/group/Foo/message/5"},
        {"uk.", [](const Model &m) { return m.photoAlbumUrl("/0/list"); }, "http://uk.groups.yahoo.com/group/Foo/photos/album/0/list"},
        {"", [](const Model &m) { return m.attachmentsFolderUrl("/0/list"); }, "http://groups.yahoo.com/group/Foo/attachments/folder/0/list"},
        {"uk.", [](const Model &m) { return m.filesUrl("/"); }, "http://uk.groups.yahoo.com/group/Foo/files/"},
        {"uk.", [](const Model &m) { return m.filesKey(); }, "UK.GROUPS.YAHOO.COM/GROUP/FOO/FILES/"},
        {"", [](const Model &m) { return m.groupHostKey(); }, "GROUPS.YAHOO.COM/GROUP/FOO/"},
        {"uk.", [](const Model &m) { return m.groupHostKey(); }, "UK.GROUPS.YAHOO.COM/GROUP/FOO/"},
        {"uk.", [](const Model &m) { return m.photoHostKey(); }, "UK.PHOTOS.GROUPS.YAHOO.COM/GROUP/FOO/"},
        {"uk.", [](const Model &m) { return m.phHostKey(); }, "UK.PH.GROUPS.YAHOO.COM/GROUP/FOO/"},
    };
    for (const auto &c : cases) {
        // One model serves every case. Only the prefix changes, and the group name stays "Foo".
        model.setPrefix(c.prefix);
        EXPECT_EQ(c.build(model), c.expected) << "prefix '" << c.prefix << "'";
    }
}

// noViewer is copied from the options at construction. Both message numbers stay -1 until a range
// is found or set.
TEST_F(SiteModel, CreationTakesTheViewerSwitchAndStartsWithoutRange)
{
    m_options.ignoreViewer = true;
    Model model = makeModel();
    EXPECT_TRUE(model.noViewer);
    EXPECT_EQ(model.host(), "groups.yahoo.com");
    EXPECT_EQ(model.prefix(), "");
    EXPECT_EQ(model.firstMessage(), -1);
    EXPECT_EQ(model.lastMessage(), -1);
    EXPECT_EQ(model.fileResult.statusCode, 0);
    model.setLastMessage(9);
    EXPECT_EQ(model.lastMessage(), 9);

    // A bare model fetches nothing but still reads pages.
    GroupSite bare;
    QStringList lines{"old"};
    EXPECT_EQ(bare.fetchPage(kMain, lines), DownloadStatus::Error);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(bare.checkAdultPage(lines));
    // getSourceUser is static and works on HTML alone, so it needs no service.
    EXPECT_EQ(GroupSite::getSourceUser("<table><tr><td class=\"source user\">x</td></tr></table>"), "x");
}

// The first number is the lowest message link on the first page, and the query is ignored, so
// "2?l=1" counts as 2. The last number is the highest link on the last page, absolute main-site
// links included. The main site logs nothing and leaves the prefix empty.
TEST_F(SiteModel, MessageRangeOnTheMainSite)
{
    serveMessageLists({"/group/foo/message/4", "/group/foo/message/2?l=1", "/group/foo/message/3"},
                      {"/group/foo/message/17", "http://groups.yahoo.com/group/foo/message/19", "/"});
    Model model = makeModel();
    ASSERT_EQ(model.initMessageRange(), DownloadStatus::Ok);
    EXPECT_EQ(model.prefix(), "");
    EXPECT_EQ(model.firstMessage(), 2);
    EXPECT_EQ(model.lastMessage(), 19);
    EXPECT_EQ(model.messageUrl(5), "http://groups.yahoo.com/group/foo/message/5");
    // The first list page is requested twice before the last one. With debug on, the two pages are
    // dumped as FirstReq.html and LastReq.html.
    EXPECT_EQ(m_service.requests, (QStringList{kMain + "/group/foo/messages/1", kMain + "/group/foo/messages/1",
                                             kMain + "/group/foo/messages/"}));
    EXPECT_EQ(m_dumps, (QStringList{"foo/FirstReq.html", "foo/LastReq.html"}));
    EXPECT_TRUE(m_log.isEmpty());
}

// The redirect from the main first page to espanol.groups... sets the prefix "espanol.", and the
// later request goes straight to the regional host. Both relative links and regional absolute
// links count, so 6 beats 7. The detected prefix is logged as "prefix - group".
TEST_F(SiteModel, MessageRangeOfARegionalGroupFollowsTheRedirect)
{
    const QString regional = "http://espanol.groups.yahoo.com/group/foo/";
    m_service.redirects[kMain + "/group/foo/messages/1"] = regional + "messages/1";
    m_service.pages[regional + "messages/1"] = linkPage({"/group/foo/message/7", "http://espanol.groups.yahoo.com/group/foo/message/6"});
    m_service.pages[regional + "messages/"] = linkPage({"/group/foo/message/30"});
    Model model = makeModel();
    ASSERT_EQ(model.initMessageRange(), DownloadStatus::Ok);
    EXPECT_EQ(model.prefix(), "espanol.");
    EXPECT_EQ(m_service.requests, (QStringList{kMain + "/group/foo/messages/1", regional + "messages/1", regional + "messages/"}));
    EXPECT_EQ(model.firstMessage(), 6);
    EXPECT_EQ(model.lastMessage(), 30);
    EXPECT_EQ(m_log, QStringList{"espanol. - foo"});
    EXPECT_TRUE(model.isRegional());
}

// With no pages served, the first fetch fails and no further request is made.
TEST_F(SiteModel, MessageRangeFailuresAndMissingLinks)
{
    Model unreachable = makeModel();
    EXPECT_EQ(unreachable.initMessageRange(), DownloadStatus::Error);
    EXPECT_EQ(m_service.requests.size(), 1);

    // Message pages without message links leave both numbers unknown; that is not a failure.
    serveMessageLists({"/group/foo/files/", "/group/other/message/3"}, {});
    Model empty = makeModel();
    EXPECT_EQ(empty.initMessageRange(), DownloadStatus::Ok);
    EXPECT_EQ(empty.firstMessage(), -1);
    EXPECT_EQ(empty.lastMessage(), -1);

    // The last page cannot be fetched.
    m_service.pages.remove(kMain + "/group/foo/messages/");
    Model noLast = makeModel();
    EXPECT_EQ(noLast.initMessageRange(), DownloadStatus::Error);
}

// Each list request is redirected to the confirmation page. The forms entry names the element to
// click and the page that click leads to. The first number, 1, comes from the page reached after
// the click.
TEST_F(SiteModel, MessageRangeBehindAnAdultConfirmation)
{
    const QString confirm = "http://groups.yahoo.com/adultconf?done=foo";
    m_service.redirects[kMain + "/group/foo/messages/1"] = confirm;
    m_service.pages[confirm] = "<form><input type=submit name=accept value=\"I Accept\"></form>";
    m_service.pages[kMain + "/group/foo/messages/"] = linkPage({"/group/foo/message/8"});
    m_service.pages[kMain + "/group/foo/messages/1?ok"] = linkPage({"/group/foo/message/1"});
    m_service.forms[confirm] = {"accept", kMain + "/group/foo/messages/1?ok"};

    // Every request lands on the confirmation; clicking passes it each time.
    Model model = makeModel();
    EXPECT_EQ(model.initMessageRange(), DownloadStatus::Ok);
    EXPECT_EQ(model.firstMessage(), 1);
    // One click per list page: the first page and the last page each land on the confirmation.
    EXPECT_EQ(m_service.clicks, (QStringList{"accept|", "accept|"}));
    EXPECT_TRUE(m_dumps.contains("foo/AdultPage.html"));

    // A confirmation without the element fails after two tries.
    m_service.forms.clear();
    m_service.clicks.clear();
    Model refused = makeModel();
    EXPECT_EQ(refused.initMessageRange(), DownloadStatus::Error);
    EXPECT_EQ(m_service.clicks, (QStringList{"accept|", "accept|"}));
}

// When the browser is not on a confirmation address, checkAdultPage passes without clicking and
// leaves the lines as they were.
TEST_F(SiteModel, CheckAdultPageOnlyActsOnTheConfirmation)
{
    Model model = makeModel();
    QStringList lines{"page"};
    m_service.location = kMain + "/group/foo/";
    EXPECT_TRUE(model.checkAdultPage(lines));
    EXPECT_TRUE(m_service.clicks.isEmpty());
    EXPECT_EQ(lines, QStringList{"page"});

    // The second click succeeds.
    int clicksSeen = 0;
    // The confirmation address is recognised in mixed case ("AdultConf").
    m_service.location = "http://groups.yahoo.com/AdultConf?x";
    // A stub service whose first click fails and second succeeds. It shows that checkAdultPage
    // retries a failed click and then passes.
    struct Flaky : FakePageAccess {
        int *count;
        PageResult click(const QString &, const QString &) override
        {
            return ++*count == 2 ? PageResult::loaded({}) : PageResult::failed(QStringLiteral("not yet"));
        }
    } flaky;
    flaky.count = &clicksSeen;
    flaky.location = m_service.location;
    // A model with debug off and empty strings is enough for the adult check.
    Model second(&flaky, false, &m_options, "", "", "foo");
    EXPECT_TRUE(second.checkAdultPage(lines));
    EXPECT_EQ(clicksSeen, 2);
}

// The prefix comes from the host of the browser's current address only. Surrounding spaces, case,
// scheme (http or https) and port are ignored. A groups host named only inside the query, an
// unrelated host, or an empty address gives no prefix.
TEST_F(SiteModel, PrefixFromTheBrowsersAddress)
{
    const struct {
        const char *location;
        const char *prefix;
    } cases[] = {
        {"http://groups.yahoo.com/group/foo/messages/1", ""},
        {"http://uk.groups.yahoo.com/group/foo/messages/1", "uk."},
        {"  HTTP://ES.Groups.Yahoo.COM/group/foo  ", "es."},
        {"http://espanol.groups.yahoo.com", "espanol."},
        {"https://de.groups.yahoo.com/group/foo", "de."},
        {"http://fr.groups.yahoo.com:8080/group/foo", "fr."},
        {"http://groups.yahoo.com", ""},
        // the group host in a sign-in page's query is no regional host
        {"http://login.yahoo.com/config/login?.done=http://uk.groups.yahoo.com/group/foo", ""},
        {"http://www.example.com/", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        m_service.location = c.location;
        Model model = makeModel();
        // A stale prefix is set first to show that detection always replaces it, including with
        // "".
        model.setPrefix("stale.");
        model.detectPrefix();
        EXPECT_EQ(model.prefix(), c.prefix) << c.location;
    }
}

TEST_F(SiteModel, RegionalPrefixes)
{
    const struct {
        const char *prefix;
        bool regional;
    } cases[] = {
        {"uk.", true}, {"UK.", true}, {"espanol.", true}, {"ct.", true}, {"asia.", true},
        {"", false}, {"xx.", false}, {"k.", false}, {"uk", false}, {"www.", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isRegionalPrefix(c.prefix), c.regional) << c.prefix;
    // kRegionalPrefixes is a semicolon-separated list, and this pins its separator count at 24.
    EXPECT_EQ(QString(kRegionalPrefixes).count(';'), 24);
}

// A message link is /group/<group>/message/<digits>, optionally followed by a query. The group is
// matched without regard to case, and the leading slash is optional in relative links. Absolute
// links count only on the model's own host. Plural "messages", another group, an empty or
// non-numeric number, a trailing slash, and a number too large for an int are all rejected. With
// prefix "uk.", a main-site absolute link is not counted, so 1 is skipped.
TEST_F(SiteModel, FirstAndLastMessageLinks)
{
    const struct {
        const char *prefix;
        QStringList links;
        int first;
        int last;
    } cases[] = {
        {"", {"/group/Foo/message/12?l=1", "/group/Foo/message/3"}, 3, 12},
        {"", {"group/foo/message/5", "http://groups.yahoo.com/group/FOO/message/9", "https://groups.yahoo.com/group/foo/message/1"}, 1, 9},
        // not message links of this group on this site
        {"", {"/group/foo/messages/5", "/group/foobar/message/6", "http://uk.groups.yahoo.com/group/foo/message/7",
              "/group/foo/message/", "/group/foo/message/8/", "/group/foo/message/x9", "/group/foo/message/99999999999999",
              "/", "mailto:foo@yahoogroups.com"}, -1, -1},
        {"uk.", {"/group/foo/message/7", "http://uk.groups.yahoo.com/group/foo/message/2", "http://groups.yahoo.com/group/foo/message/1"}, 2, 7},
        {"", {}, -1, -1},
    };
    for (const auto &c : cases) {
        Model model = makeModel();
        model.setPrefix(c.prefix);
        // Both finders read the same page, so first and last are its lowest and highest valid
        // links.
        model.findFirstMessage(linkPage(c.links));
        model.findLastMessage(linkPage(c.links));
        EXPECT_EQ(model.firstMessage(), c.first) << c.links.join(' ').toStdString();
        EXPECT_EQ(model.lastMessage(), c.last) << c.links.join(' ').toStdString();
    }
}

// The name takes the spelling of the first message link whose group differs only in case.
// Non-message links such as files/ are skipped, "FOObar" is another group, and with no links the
// name stays as it was.
TEST_F(SiteModel, GroupNameTakesTheSpellingOfTheFirstDifferingMessageLink)
{
    const struct {
        const char *prefix;
        const char *group;
        QStringList links;
        const char *spelled;
    } cases[] = {
        {"", "foo", {"/group/Foo/message/12?l=1", "/group/Foo/message/3"}, "Foo"},
        {"", "foo", {"/group/foo/message/1", "/group/FOO/files/", "/group/FoO/message/2", "/group/FOO/message/3"}, "FoO"},
        {"uk.", "foo", {"http://uk.groups.yahoo.com/group/fOO/message/1"}, "fOO"},
        {"", "foo", {"/group/FOObar/message/1", "/group/other/message/2"}, "foo"},
        {"", "Foo", {}, "Foo"},
    };
    for (const auto &c : cases) {
        Model model = makeModel(c.group);
        model.setPrefix(c.prefix);
        model.fixGroupNameCase(linkPage(c.links));
        EXPECT_EQ(model.groupName(), c.spelled) << c.links.join(' ').toStdString();
    }
}

// On a later pass the current number always comes back. On the first pass, the smallest linked
// number above the current one wins, as 5, 7, 9 gives 9. Links only at or below it give the number
// back when a lower one exists (5, 7 gives 7), and -1 when the page links only to the number
// itself. "11\" is rejected, so the answer is 10.
TEST_F(SiteModel, NextMessageNumber)
{
    const struct {
        bool firstPass;
        int number;
        QStringList links;
        int next;
    } cases[] = {
        {true, 7, {"/group/foo/message/7"}, -1},
        {false, 7, {"/group/foo/message/7"}, 7},
        {true, 7, {"/group/foo/message/5", "/group/foo/message/7", "/group/foo/message/9"}, 9},
        {true, 7, {"/group/foo/message/5", "/group/foo/message/7"}, 7},
        {false, 7, {}, 7},
        {true, 7, {"/group/foo/message/9", "/group/foo/message/12", "/group/foo/message/5"}, 9},
        {true, 7, {"/group/foo/message/10?var=1", "/group/foo/message/11\\"}, 10},
        {true, 7, {"/group/bar/message/8", "/group/foo/messages/8"}, -1},
    };
    Model model = makeModel();
    for (const auto &c : cases)
        EXPECT_EQ(model.nextMessageNumber(c.firstPass, c.number, linkPage(c.links)), c.next) << c.links.join(' ').toStdString();
    EXPECT_EQ(model.nextMessageNumber(true, 7, ""), -1);

    // Only the next call's log lines are checked.
    m_log.clear();
    // A later pass logs the absolute main-site address of the linked message, without its query.
    model.nextMessageNumber(false, 1, linkPage({"/group/foo/message/2?x", "/"}));
    EXPECT_EQ(m_log, QStringList{"http://groups.yahoo.com/group/foo/message/2"});
}

// Message pages are always fetched from the main host, even with a regional prefix. The source
// form appends "?source=1". Line breaks become CRLF, and one CRLF is added at the end.
TEST_F(SiteModel, MessagePageWithoutPrefixAndWithSourceForm)
{
    m_service.pages[kMain + "/group/foo/message/5?source=1"] = "<html>source</html>";
    m_service.pages[kMain + "/group/foo/message/6"] = "<html>line 1\nline 2</html>";
    Model model = makeModel();
    model.setPrefix("uk.");
    QString html;
    EXPECT_TRUE(model.getMessagePage(true, 5, html));
    EXPECT_EQ(html, "<html>source</html>\r\n");
    EXPECT_TRUE(model.getMessagePage(false, 6, html));
    EXPECT_EQ(html, "<html>line 1\r\nline 2</html>\r\n");
    EXPECT_EQ(m_service.requests, (QStringList{kMain + "/group/foo/message/5?source=1", kMain + "/group/foo/message/6"}));

    // A page that cannot be fetched gives false and leaves the output empty.
    EXPECT_FALSE(model.getMessagePage(false, 404, html));
    EXPECT_TRUE(html.isEmpty());
}

// The source request is redirected to a sign-in page that links to the plain message. The model
// loads the plain page and then requests the source again. onFetch drops the redirect once the
// plain page is loaded, so the second source request succeeds.
TEST_F(SiteModel, MessagePageBehindTheSignInRedirect)
{
    const QString source = kMain + "/group/foo/message/5?source=1";
    const QString plain = kMain + "/group/foo/message/5";
    const QString auth = kMain + "/group/foo/auth?done=message5";
    m_service.redirects[source] = auth;
    m_service.pages[auth] = linkPage({"/group/foo/message/5"});
    m_service.pages[plain] = "<html>message</html>";
    m_service.pages[source] = "<html>source of 5</html>";
    // Loading the plain message page signs the browser in.
    m_service.onFetch = [&](const QString &address) {
        if (address == plain)
            m_service.redirects.remove(source);
    };
    Model model = makeModel();
    QString html;
    EXPECT_TRUE(model.getMessagePage(true, 5, html));
    EXPECT_EQ(html, "<html>source of 5</html>\r\n");
    EXPECT_EQ(m_service.requests, (QStringList{source, plain, source}));
}

// A page that links to its own message is fetched again, three times in all, and is then accepted
// as the result.
TEST_F(SiteModel, MessagePageRetriesEndAfterThreeFetches)
{
    const QString self = kMain + "/group/foo/message/7";
    m_service.pages[self] = linkPage({"/group/foo/message/6", "/group/foo/message/7"});
    Model model = makeModel();
    QString html;
    EXPECT_TRUE(model.getMessagePage(false, 7, html));
    EXPECT_EQ(m_service.requests, (QStringList{self, self, self}));

    // The sign-in redirect that cannot be resolved: the plain message page fails too.
    m_service.requests.clear();
    m_service.redirects[kMain + "/group/foo/message/8?source=1"] = kMain + "/group/foo/auth?x";
    m_service.pages[kMain + "/group/foo/auth?x"] = "<html>sign in</html>";
    EXPECT_FALSE(model.getMessagePage(true, 8, html));
    EXPECT_EQ(html, "<html>sign in</html>\r\n");
    EXPECT_EQ(m_service.requests.size(), 2);
}

// Relative links resolve against the prefixed groups host, and an empty href becomes that host's
// root. A bare "/" is kept as it is. Absolute http and https links keep their spelling.
TEST_F(SiteModel, AbsoluteLinks)
{
    const QString page = linkPage({"/group/foo/photos/", "pic.jpg", "/", "http://x.example/a", "HTTPS://y.example/b", ""});
    Model model = makeModel();
    model.setPrefix("uk.");
    EXPECT_EQ(model.absoluteLinks(page, "", ""),
              (QStringList{"http://uk.groups.yahoo.com/group/foo/photos/", "http://uk.groups.yahoo.com/pic.jpg", "/",
                           "http://x.example/a", "HTTPS://y.example/b", "http://uk.groups.yahoo.com/"}));
    // The second argument is a path inserted after the host. The third is a base address: it is
    // trimmed, its host is lower-cased and its port dropped, and its host replaces the groups
    // host.
    EXPECT_EQ(model.absoluteLinks(page, "/t", "  http://PHOTOS.groups.yahoo.com:81/group/foo/lst?x=1 ").mid(0, 2),
              (QStringList{"http://photos.groups.yahoo.com/t/group/foo/photos/", "http://photos.groups.yahoo.com/t/pic.jpg"}));
    // The message link must match the number exactly and carry no query. Letter case does not
    // matter.
    EXPECT_TRUE(model.pageLinksToMessage(3, linkPage({"/GROUP/FOO/MESSAGE/3"})));
    EXPECT_FALSE(model.pageLinksToMessage(3, linkPage({"/group/foo/message/3?source=1", "/group/foo/message/33"})));
}

// The result is the inner HTML of the last td whose class, trimmed and compared without case, is
// "source user". Line breaks, tags and entities are kept as they are. An unclosed cell runs to the
// end of the text, and a div with that class is not a cell.
TEST_F(SiteModel, SourceUserCell)
{
    const struct {
        const char *html;
        const char *source;
    } cases[] = {
        {"<table><tr><td class=\"source user\">From: a@b\r\n<br>Body &amp; more</td></tr></table>",
         "From: a@b\r\n<br>Body &amp; more"},
        {"<table><tr><TD CLASS=' Source User '>x</TD><td class=\"source\">y</td></tr></table>", "x"},
        {"<table><tr><td class=\"source user\">first</td></tr><tr><td class=\"source user\">last</td></tr></table>", "last"},
        {"<table><tr><td class=\"source user\">unclosed <b>bold", "unclosed <b>bold"},
        {"<table><tr><td class=\"sourceuser\">no</td><td>none</td></tr></table>", ""},
        {"<div class=\"source user\">not a cell</div>", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GroupSite::getSourceUser(QString::fromUtf8(c.html)), QString::fromUtf8(c.source)) << c.html;
}

TEST_F(SiteModel, LinkTextOf)
{
    // One parsed page serves every case below. The anchors cover nested tags with an entity, a
    // percent-encoded path with a leading line break and a wbr tag, an empty anchor, and an
    // absolute href.
    const QList<HtmlItem> page = HtmlPage(
        "<p>before</p>"
        "<a href=\"/group/foo/photos/album/1/pic/list?mode=x\"><b>Album &amp; One</b></a> after"
        "<a href=\"/group/foo/photos/My%20Album/pic/2/view\">\n  <wbr>Second</a>"
        "<a href=\"/group/foo/empty\"></a> stray text"
        "<a href=\"http://groups.yahoo.com/group/foo/full\">Full</a>").items();
    // A match gives the anchor's text with tags removed, entities decoded and whitespace trimmed.
    // Comparison ignores case, treats %20, a space and "+" alike, and accepts a relative address.
    // With stripQuery, a different query and the regional host both still match. An anchor with no
    // text counts as not found, and text is changed only on a match.
    const struct {
        const char *address;
        bool stripQuery;
        bool found;
        const char *text;
    } cases[] = {
        {"http://groups.yahoo.com/group/foo/photos/album/1/pic/list?mode=x", false, true, "Album & One"},
        {"http://uk.groups.yahoo.com/group/foo/photos/album/1/pic/list?other", true, true, "Album & One"},
        {"http://groups.yahoo.com/group/foo/photos/album/1/pic/list", false, false, "unchanged"},
        {"/GROUP/FOO/PHOTOS/MY ALBUM/PIC/2/VIEW", false, true, "Second"},
        {"http://groups.yahoo.com/group/foo/photos/My+Album/pic/2/view", false, true, "Second"},
        {"http://groups.yahoo.com/group/foo/empty", false, false, "unchanged"},
        {"http://groups.yahoo.com/group/foo/full", false, true, "Full"},
        {"http://elsewhere.example/", false, false, "unchanged"},
    };
    for (const auto &c : cases) {
        QString text = "unchanged";
        EXPECT_EQ(GroupSite::linkTextOf(page, c.address, c.stripQuery, text), c.found) << c.address;
        EXPECT_EQ(text, c.text) << c.address;
    }
}

// startSection first finds the message range. With a regional prefix it fetches the address
// returned by the callback, which runs after the prefix is known. Otherwise it fetches the given
// normal address. The fetched page ends up in pageLines.
TEST_F(SiteModel, SectionStartChoosesTheRegionalOrNormalPage)
{
    const QString regional = "http://uk.groups.yahoo.com/group/foo/";
    m_service.redirects[kMain + "/group/foo/messages/1"] = regional + "messages/1";
    m_service.pages[regional + "messages/1"] = linkPage({"/group/foo/message/1"});
    m_service.pages[regional + "messages/"] = linkPage({"/group/foo/message/2"});
    m_service.pages[regional + "photos/album/0/list"] = "<html>albums</html>";
    Model model = makeModel();
    EXPECT_EQ(model.startSection([&] { return model.photoAlbumUrl("/0/list"); }, "http://photos.groups.yahoo.com/group/foo/lst"),
              DownloadStatus::Ok);
    EXPECT_EQ(m_service.requests.last(), regional + "photos/album/0/list");
    EXPECT_EQ(model.pageLines, QStringList{"<html>albums</html>"});

    // Not regional: the normal form, which is missing here.
    m_service.redirects[kMain + "/group/foo/messages/1"] = "http://xx.groups.yahoo.com/group/foo/messages/1";
    m_service.pages["http://xx.groups.yahoo.com/group/foo/messages/1"] = linkPage({});
    m_service.pages["http://xx.groups.yahoo.com/group/foo/messages/"] = linkPage({});
    Model other = makeModel();
    EXPECT_EQ(other.startSection([] { return QString("http://unused/"); }, "http://photos.groups.yahoo.com/group/foo/lst"), DownloadStatus::Error);
    EXPECT_EQ(m_service.requests.last(), "http://photos.groups.yahoo.com/group/foo/lst");

    // A failed range is handed back as it is.
    m_service.pages.clear();
    Model failed = makeModel();
    EXPECT_EQ(failed.startSection([] { return QString("http://a/"); }, "http://b/"), DownloadStatus::Error);
}

// Dumps reach the writer only when the model was created with debug on. The dump is recorded under
// the group's name.
TEST_F(SiteModel, PageDumpsOnlyWithTheDebugFlag)
{
    Model quiet = makeModel("foo", false);
    quiet.dumpPage("text", "x.html");
    EXPECT_TRUE(m_dumps.isEmpty());
    Model debug = makeModel("foo", true);
    debug.dumpPage("text", "x.html");
    EXPECT_EQ(m_dumps, QStringList{"foo/x.html"});
    GroupSite::setPageDumpWriter(nullptr);
    // With the writer removed, dumping is a no-op even in debug mode.
    debug.dumpPage("text", "y.html"); // no writer installed: nothing happens
}

TEST(SiteAddresses, TextRules)
{
    // The query is cut at the first "?".
    EXPECT_EQ(cutQuery("http://h/a?b=1?c"), "http://h/a");
    EXPECT_EQ(cutQuery("http://h/a"), "http://h/a");
    // parentSegment gives the path segment before the last one. It ignores the query and a
    // trailing slash, and gives "" when the text has no slash.
    const struct {
        const char *address;
        const char *parent;
    } parents[] = {
        {"http://h/group/foo/photos/album/1/pic/123/view?picmode=x", "123"},
        {"http://h/group/foo/attachments/folder/42/item/7/", "item"},
        {"a/b", "a"},
        {"nosegments", ""},
    };
    for (const auto &c : parents)
        EXPECT_EQ(parentSegment(c.address), c.parent) << c.address;

    // The album is the segment after "photos/browse/", matched without regard to case. number is
    // the numeric b= value when an album is present, and queryNumber is the b= value when there is
    // none. Stripping drops the whole query after an album, but keeps only b= when there is no
    // album. A b without a value or a non-numeric value gives 0.
    const struct {
        const char *address;
        const char *album;
        int number;
        int queryNumber;
        const char *stripped;
    } photos[] = {
        {"http://h/group/foo/photos/browse/a1b2?b=17&m=t", "a1b2", 17, 0, "http://h/group/foo/photos/browse/a1b2"},
        {"http://h/group/foo/PHOTOS/BROWSE/a1b2?b=x&m=t", "a1b2", 0, 0, "http://h/group/foo/PHOTOS/BROWSE/a1b2"},
        {"http://h/group/foo/photos/browse/?b=3", "", 0, 0, "http://h/group/foo/photos/browse/"},
        {"http://h/group/foo/photos/browse?b=33&o=1", "", 0, 33, "http://h/group/foo/photos/browse?b=33"},
        {"http://h/group/foo/photos/browse?b", "", 0, 0, "http://h/group/foo/photos/browse?b"},
        {"http://h/group/foo/photos/album/1", "", 0, 0, "http://h/group/foo/photos/album/1"},
    };
    for (const auto &c : photos) {
        EXPECT_EQ(photoBrowseAlbum(c.address), c.album) << c.address;
        EXPECT_EQ(photoBrowseNumber(c.address), c.number) << c.address;
        EXPECT_EQ(photoBrowseQueryNumber(c.address), c.queryNumber) << c.address;
        EXPECT_EQ(stripPhotoBrowseQuery(c.address), c.stripped) << c.address;
    }

    // hostOf trims the address, lower-cases the host and drops the port. Text that is not an
    // address gives "".
    EXPECT_EQ(hostOf(" http://UK.Groups.Yahoo.com:80/group/x "), "uk.groups.yahoo.com");
    EXPECT_EQ(hostOf("not an address"), "");
    // The prefix is whatever comes before "." plus the host. An equal host or a different host
    // gives "".
    EXPECT_EQ(prefixBeforeHost("xx.photos.groups.yahoo.com", "photos.groups.yahoo.com"), "xx.");
    EXPECT_EQ(prefixBeforeHost("photos.groups.yahoo.com", "photos.groups.yahoo.com"), "");
    EXPECT_EQ(prefixBeforeHost("ph.groups.yahoo.com", "photos.groups.yahoo.com"), "");
    // Only ASCII letters are upper-cased, so ß stays as it is.
    EXPECT_EQ(asciiUpper(QString::fromUtf8("stra\xC3\x9F" "e")), QString::fromUtf8("STRA\xC3\x9F" "E"));
}

// Runs without the fixture. Parent folders, including one with a space in its name, are created,
// and a second call on existing folders still succeeds.
TEST(SiteModelFiles, ForceFileDirCreatesTheFolders)
{
    const QString file = brindle::test::temporaryHome() + "archive/Files/foo/sub dir/file.txt";
    EXPECT_TRUE(GroupSite::forceFileDir(file));
    EXPECT_TRUE(QFileInfo(QFileInfo(file).path()).isDir());
    EXPECT_TRUE(GroupSite::forceFileDir(file)); // already there
}

// Each section accepts only its own service hosts over http or https. The main and regional groups
// hosts, the adult confirmation and the sign-in host are shared by all four sections. The files
// host serves Files and Photos, the image host serves Photos and Attachments, and photos.* and
// ph.* serve Photos only. Unknown regional prefixes, hosts that merely contain or extend a known
// host, user-info before "@", a prefixed login host, other schemes and empty text are refused.
TEST(ServiceScopeTest, EachSectionAcceptsItsServiceHostsOnly)
{
    using S = Section;
    const struct Case {
        const char *address;
        QList<Section> acceptedBy;
    } cases[] = {
        {"http://groups.yahoo.com/group/foo/message/1", {S::Messages, S::Files, S::Photos, S::Attachments}},
        {"HTTP://Groups.Yahoo.COM/group/foo/", {S::Messages, S::Files, S::Photos, S::Attachments}},
        {"http://uk.groups.yahoo.com/group/foo/messages", {S::Messages, S::Files, S::Photos, S::Attachments}},
        {"http://espanol.groups.yahoo.com/group/foo/", {S::Messages, S::Files, S::Photos, S::Attachments}},
        {"http://groups.yahoo.com/adultconf?dest=x", {S::Messages, S::Files, S::Photos, S::Attachments}},
        {"https://groups.yahoo.com/group/foo/", {S::Messages, S::Files, S::Photos, S::Attachments}},
        {"http://login.yahoo.com/config/login", {S::Messages, S::Files, S::Photos, S::Attachments}},
        {"https://login.yahoo.com/config/login?.done=x", {S::Messages, S::Files, S::Photos, S::Attachments}},
        {"http://groups.yahoo.com/group/foo/files/Old %26 Rare/", {S::Messages, S::Files, S::Photos, S::Attachments}},
        {"http://f1.grp.yahoofs.com/v1/x/foo/a.txt", {S::Files, S::Photos}},
        {"http://xa.yimg.com/kq/groups/1/a.jpg", {S::Photos, S::Attachments}},
        {"http://photos.groups.yahoo.com/group/foo/lst", {S::Photos}},
        {"http://uk.photos.groups.yahoo.com/group/foo/lst", {S::Photos}},
        {"http://ph.groups.yahoo.com/group/foo/photos", {S::Photos}},
        {"http://de.ph.groups.yahoo.com/group/foo/photos", {S::Photos}},
        // Lookalikes, other schemes and hosts of nobody's section.
        {"http://zz.groups.yahoo.com/group/foo/", {}},
        {"http://groups.yahoo.com.evil.example/group/foo/", {}},
        {"http://evilgroups.yahoo.com/group/foo/", {}},
        {"http://groups.yahoo.com@evil.example/", {}},
        {"http://uk.login.yahoo.com/", {}},
        {"http://www.example.com/x", {}},
        {"ftp://groups.yahoo.com/", {}},
        {"file:///etc/hostname", {}},
        {"about:blank", {}},
        {"", {}},
    };
    // Every address is checked against all four sections, so any extra acceptance fails as well as
    // a missing one.
    for (const Case &c : cases) {
        for (Section section : {S::Messages, S::Files, S::Photos, S::Attachments}) {
            EXPECT_EQ(ServiceScope::forSection(section).allows(QString::fromLatin1(c.address)),
                      c.acceptedBy.contains(section))
                << c.address << " in " << sectionFolderName(section).toStdString();
        }
    }
    // ofHosts builds a scope from an explicit host list, and a port on the address does not stop
    // the match.
    EXPECT_TRUE(ServiceScope::ofHosts({"127.0.0.1"}).allows(QStringLiteral("http://127.0.0.1:8080/page")));
}
