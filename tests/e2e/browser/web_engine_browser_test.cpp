/*
 * Exercises WebEngineBrowser directly against the shared TestSite. The tests cover its event order
 * and ready state, history commands, redirects, refresh tags by download mode, form reading and
 * submitting, disabled page scripts, script errors, new windows, cookies shared with HttpClient,
 * the default start page and the busy limit. Every test gets a fresh browser built with an empty
 * start address. SetUp clears the site's request record, so request counts belong to one test.
 * Helpers wait for a load to finish, read the document's HTML and run scripts in the application's
 * own world.
 */
#include "browser_test_support.h"
#include "platform/browser/web_engine_browser.h"
#include "platform/http/http_client.h"
#include "test_site.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace brindle;
using namespace brindle::test;

namespace {

class WebEngineBrowserTest : public ::testing::Test {
protected:
    // The site comes first, so http_proxy is set before any browser exists.
    static void SetUpTestSuite()
    {
        TestSite::shared();
        useTestPacing();
    }
    void SetUp() override { m_site.clearRequests(); }

    // Navigates and waits until the document is complete and the browser rests.
    bool load(const QString &address)
    {
        // Connects before navigating so a fast documentComplete is not missed; the connection is
        // removed before complete leaves scope.
        bool complete = false;
        const auto c = QObject::connect(&m_browser, &Browser::documentComplete, [&] { complete = true; });
        m_browser.navigate(address);
        const bool ok = waitUntil([&] { return complete && !m_browser.busy(); });
        QObject::disconnect(c);
        return ok;
    }

    QString html()
    {
        // Empty when there is no document.
        return m_browser.documentHtml().value_or(QString());
    }

    // Runs a script of the program's own in the page and returns its result.
    QVariant run(const QString &script)
    {
        QVariant result;
        bool done = false;
        // ApplicationWorld runs apart from the page's own scripts, so these calls work even though
        // page scripts are off.
        m_browser.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        // A wait that runs out is reported and returns an empty QVariant.
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return result;
    }

    TestSite &m_site = TestSite::shared();
    WebEngineBrowser m_browser{QString()};
};

} // namespace

TEST_F(WebEngineBrowserTest, LoadsAPageWithoutItsPicturesAndReportsItsState)
{
    // A browser built with an empty address has no document, an uninitialized ready state and no
    // location.
    EXPECT_FALSE(m_browser.hasDocument());
    EXPECT_EQ(m_browser.readyState(), Browser::ReadyStateUninitialized);
    EXPECT_TRUE(m_browser.locationUrl().isEmpty());
    EXPECT_FALSE(m_browser.documentHtml().has_value());

    QList<int> events;
    QObject::connect(&m_browser, &Browser::downloadBegin, [&] { events.append(1); });
    QObject::connect(&m_browser, &Browser::navigateComplete, [&] { events.append(2); });
    QObject::connect(&m_browser, &Browser::downloadComplete, [&] { events.append(3); });
    QObject::connect(&m_browser, &Browser::documentComplete, [&] { events.append(4); });

    // Busy and loading straight after navigate, before any event has arrived.
    m_browser.navigate(m_site.url(QStringLiteral("/pictures")));
    EXPECT_TRUE(m_browser.busy());
    EXPECT_EQ(m_browser.readyState(), Browser::ReadyStateLoading);
    ASSERT_TRUE(waitUntil([&] { return events.contains(4) && !m_browser.busy(); }));

    // The events come in a fixed order: download begins, navigation completes, the download
    // completes, then the document completes.
    EXPECT_EQ(events, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(m_browser.readyState(), Browser::ReadyStateComplete);
    EXPECT_EQ(m_browser.locationUrl(), m_site.url(QStringLiteral("/pictures")));
    EXPECT_TRUE(html().contains(QLatin1String("<p>text</p>")));
    EXPECT_EQ(m_browser.formCount(), 0);
    // The page's image was never requested, so pictures are not loaded.
    EXPECT_TRUE(m_site.requests("/pic.png").empty());
}

TEST_F(WebEngineBrowserTest, BackAndForwardFollowTheHistoryAndAnnounceTheirState)
{
    QList<QPair<Browser::Command, bool>> states;
    QObject::connect(&m_browser, &Browser::commandStateChange,
                     [&](Browser::Command command, bool enabled) { states.append({command, enabled}); });
    const QString first = m_site.url(QStringLiteral("/page?n=1"));
    const QString second = m_site.url(QStringLiteral("/page?n=2"));
    ASSERT_TRUE(load(first));
    ASSERT_TRUE(load(second));
    // After two loads only NavigateBack has been turned on, once.
    EXPECT_EQ(states, (QList<QPair<Browser::Command, bool>>{{Browser::Command::NavigateBack, true}}));

    m_browser.goBack();
    ASSERT_TRUE(waitUntil([&] { return m_browser.locationUrl() == first && !m_browser.busy(); }));
    m_browser.goBack(); // nothing before the first page: nothing happens
    EXPECT_FALSE(m_browser.busy());
    m_browser.goForward();
    ASSERT_TRUE(waitUntil([&] { return m_browser.locationUrl() == second && !m_browser.busy(); }));
    EXPECT_TRUE(states.contains({Browser::Command::NavigateForward, true}));
    // Going forward to the newest page turns NavigateForward off again.
    EXPECT_EQ(states.last(), qMakePair(Browser::Command::NavigateForward, false));
}

TEST_F(WebEngineBrowserTest, ServerRedirectsAreFollowedInBothModes)
{
    // A 302 is followed in both download modes.
    for (DownloadControl mode : {DownloadControl::LoginMode, DownloadControl::BrowseMode}) {
        m_browser.setDownloadControl(mode);
        ASSERT_TRUE(load(m_site.url(QStringLiteral("/redirect"))));
        EXPECT_EQ(m_browser.locationUrl(), m_site.url(QStringLiteral("/page?from=redirect"))) << int(mode);
        EXPECT_TRUE(html().contains(QLatin1String("query from=redirect"))) << int(mode);
    }
}

TEST_F(WebEngineBrowserTest, RefreshMetaTagIsFollowedOnlyOnPagesLoadedInLoginMode)
{
    // Whether the refresh is followed depends on the mode the page was loaded in, not the mode set
    // while it waits. Case 3, for example, loads in LoginMode with a delay of 1, switches to
    // BrowseMode, and is still followed.
    const struct Case {
        DownloadControl loadedIn;
        DownloadControl afterwards; // set while the page waits to refresh itself
        int delay;
        bool followed;
    } cases[] = {
        {DownloadControl::LoginMode, DownloadControl::LoginMode, 0, true},
        {DownloadControl::BrowseMode, DownloadControl::BrowseMode, 0, false},
        {DownloadControl::LoginMode, DownloadControl::BrowseMode, 1, true},
        {DownloadControl::BrowseMode, DownloadControl::LoginMode, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        m_site.clearRequests();
        m_browser.setDownloadControl(c.loadedIn);
        ASSERT_TRUE(load(m_site.url(QStringLiteral("/refresh?delay=%1").arg(c.delay))));
        m_browser.setDownloadControl(c.afterwards);
        const QString target = m_site.url(QStringLiteral("/page?from=refresh"));
        // Where no refresh is expected, the wait lasts the delay plus 1500 ms (2500 ms for a delay
        // of 1), long enough for a refresh that wrongly happens.
        const bool arrived = waitUntil([&] { return m_browser.locationUrl() == target && !m_browser.busy(); },
                                       c.followed ? 10000 : 1000 * c.delay + 1500);
        EXPECT_EQ(arrived, c.followed);
        EXPECT_EQ(m_site.requests("/page").size(), c.followed ? 1u : 0u);
    }
}

TEST_F(WebEngineBrowserTest, FormsAreReadFilledAndSubmittedWhilePageScriptsAreOff)
{
    ASSERT_TRUE(load(m_site.url(QStringLiteral("/signin"))));
    EXPECT_EQ(m_browser.formCount(), 1);
    // Elements come in document order with their index inside form 0, the image input included.
    const QList<FormElement> elements = m_browser.formElements();
    ASSERT_EQ(elements.size(), 5);
    const QStringList names{"login", "persistent", "pic", "go", ".save"};
    for (int i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(elements[i].form, 0);
        EXPECT_EQ(elements[i].index, i);
        EXPECT_EQ(elements[i].name, names[i]);
        EXPECT_EQ(elements[i].tagName, QStringLiteral("INPUT"));
    }
    EXPECT_TRUE(elements[1].checked);
    EXPECT_EQ(elements[3].value, QStringLiteral(" Sign In "));

    // Quotes, angle brackets, a backslash and a semicolon must reach the server unchanged.
    const QString awkward = QStringLiteral("ann \"x\" <y> \\ ';");
    EXPECT_TRUE(m_browser.setElementValue(0, 0, awkward));
    // An unchecked checkbox is not sent, as the request check below shows.
    EXPECT_TRUE(m_browser.setElementChecked(0, 1, false));
    // Element 9 and form 3 do not exist, so both clicks fail without navigating.
    EXPECT_FALSE(m_browser.clickElement(0, 9));
    EXPECT_FALSE(m_browser.clickElement(3, 0));
    EXPECT_TRUE(m_browser.clickElement(0, 3));
    ASSERT_TRUE(waitUntil([&] { return m_browser.locationUrl().contains(QLatin1String("/welcome")) && !m_browser.busy(); }));

    const auto sent = m_site.requests("/welcome");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(QString::fromStdString(sent[0].params.at("login")), awkward);
    EXPECT_EQ(sent[0].params.count("persistent"), 0u);
    // Only the clicked submit button is sent, with its spaces kept.
    EXPECT_EQ(sent[0].params.at("go"), " Sign In ");
    EXPECT_EQ(sent[0].params.count(".save"), 0u);
}

TEST_F(WebEngineBrowserTest, PageScriptsDoNotRunAndScriptDialogsAreNeverShown)
{
    ASSERT_TRUE(load(m_site.url(QStringLiteral("/script"))));
    // "static" is present and "scripted" absent, so the page's own script never ran.
    const QString text = run(QStringLiteral("document.body.innerText")).toString();
    EXPECT_TRUE(text.contains(QLatin1String("static")));
    EXPECT_FALSE(text.contains(QLatin1String("scripted")));

    // Were a dialog shown, these calls would wait for it forever.
    const QVariantList answers = run(QStringLiteral("[alert('a'), confirm('b'), prompt('c', 'd')]")).toList();
    ASSERT_EQ(answers.size(), 3);
    // Without dialogs, confirm answers false and prompt answers null.
    EXPECT_FALSE(answers[1].toBool());
    EXPECT_TRUE(answers[2].isNull());
    // No dialog widget may exist among the top-level windows.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QDialog *>(w), nullptr);
}

TEST_F(WebEngineBrowserTest, ScriptErrorsAreLogged)
{
    LogCapture log;
    QStringList reported;
    QObject::connect(&m_browser, &Browser::scriptError, [&](const QString &, const QString &message) {
        reported.append(message);
    });
    ASSERT_TRUE(load(m_site.url(QStringLiteral("/page"))));
    // An error thrown in the application's world is still reported through scriptError.
    run(QStringLiteral("throw new Error('boom')"));
    ASSERT_TRUE(waitUntil([&] { return !reported.isEmpty(); }));
    EXPECT_TRUE(reported[0].contains(QLatin1String("boom")));
    const QStringList lines = log.lines();
    ASSERT_FALSE(lines.isEmpty());
    // The browser logs the error as its last log line, with the message included.
    EXPECT_TRUE(lines.last().startsWith(QLatin1String(" Error In Script : ")));
    EXPECT_TRUE(lines.last().contains(QLatin1String("boom")));
}

TEST_F(WebEngineBrowserTest, NewWindowsArePermittedAndLogged)
{
    LogCapture log;
    int opened = 0;
    QObject::connect(&m_browser, &Browser::newWindow, [&] { ++opened; });
    ASSERT_TRUE(load(m_site.url(QStringLiteral("/popup"))));
    // The form targets _blank, so submitting it opens a new window.
    ASSERT_TRUE(m_browser.clickElement(0, 0));
    ASSERT_TRUE(waitUntil([&] { return opened == 1 && !m_site.requests("/page").empty(); }));
    EXPECT_EQ(log.count(QStringLiteral("In new Windows2 procedure")), 1);
    ASSERT_EQ(m_browser.newWindows().size(), 1);
    m_browser.closeNewWindows();
    EXPECT_TRUE(m_browser.newWindows().isEmpty());
    // The main browser stays on /popup; only the new window loaded /page.
    EXPECT_EQ(m_browser.locationUrl(), m_site.url(QStringLiteral("/popup")));
}

// A window the pages opened is closed when it has the focus, and only then; a window
// that is not the browser's (another program's, say) is never closed.
TEST_F(WebEngineBrowserTest, OnlyAFocusedPopUpWindowOfThePagesIsClosed)
{
    int opened = 0;
    QObject::connect(&m_browser, &Browser::newWindow, [&] { ++opened; });
    ASSERT_TRUE(load(m_site.url(QStringLiteral("/popup"))));
    ASSERT_TRUE(m_browser.clickElement(0, 0));
    ASSERT_TRUE(waitUntil([&] { return opened == 1; }));
    QWidget *popUp = m_browser.newWindows().value(0);
    ASSERT_NE(popUp, nullptr);

    // A window that is not the browser's takes the focus first; closing must then fail and leave
    // it open.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(m_browser.closeFocusedNewWindow()) << "the pop-up does not have the focus";
    EXPECT_TRUE(other.isVisible());

    popUp->show();
    popUp->raise();
    // Only after the pop-up is the active window does closing succeed.
    QApplication::setActiveWindow(popUp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == popUp; }, 5000));
    EXPECT_TRUE(m_browser.closeFocusedNewWindow());
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_TRUE(other.isVisible());
}

TEST_F(WebEngineBrowserTest, CookiesAreSharedWithFileTransfersAndDroppedBySessionEndAndCacheClearing)
{
    ASSERT_TRUE(load(m_site.url(QStringLiteral("/cookies"))));
    using Cookies = std::set<std::string>;
    // Splits a Cookie header on "; ": "keep=k1; session=s1" gives {"keep=k1", "session=s1"}; an
    // empty header gives an empty set.
    const auto parse = [](const std::string &header) {
        Cookies cookies;
        for (size_t from = 0; from < header.size();) {
            const size_t end = std::min(header.find("; ", from), header.size());
            cookies.insert(header.substr(from, end - from));
            from = end + 2;
        }
        return cookies;
    };
    const auto browserSends = [&] {
        m_site.clearRequests();
        EXPECT_TRUE(load(m_site.url(QStringLiteral("/page"))));
        const auto r = m_site.requests("/page");
        // "(none)" marks a request that never arrived, so it cannot pass for an empty cookie set.
        return r.empty() ? Cookies{"(none)"} : parse(r.back().cookie);
    };
    const auto transferSends = [&] {
        m_site.clearRequests();
        HttpClient client;
        EXPECT_TRUE(client.get(m_site.url(QStringLiteral("/welcome"))));
        const auto r = m_site.requests("/welcome");
        return r.empty() ? Cookies{"(none)"} : parse(r.back().cookie);
    };
    const Cookies both{"keep=k1", "session=s1"};

    EXPECT_EQ(browserSends(), both);
    // The browser's store reports its cookies a moment later; the transfers follow then.
    EXPECT_TRUE(waitUntil([&] { return transferSends() == both; }));

    // Ending the session drops "session" and keeps "keep", which has a Max-Age.
    m_browser.endSession();
    EXPECT_EQ(browserSends(), Cookies{"keep=k1"});
    EXPECT_EQ(transferSends(), Cookies{"keep=k1"});

    // Clearing the cache drops every cookie, for the browser and for HttpClient alike.
    m_browser.clearCache();
    EXPECT_EQ(browserSends(), Cookies{});
    EXPECT_EQ(transferSends(), Cookies{});
}

TEST_F(WebEngineBrowserTest, FirstPageIsTheGroupSiteReachedThroughTheEnvironmentsProxy)
{
    // A browser built with the default address starts in LoginMode and loads the group site's home
    // page, which reaches this site through http_proxy under that host name.
    WebEngineBrowser fresh;
    EXPECT_EQ(fresh.currentDownloadControl(), DownloadControl::LoginMode);
    ASSERT_TRUE(waitUntil([&] { return fresh.hasDocument() && !fresh.busy(); }));
    EXPECT_EQ(fresh.locationUrl(), QStringLiteral("http://groups.yahoo.com/"));
    const auto seen = m_site.requests("/");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].host, "groups.yahoo.com");
    EXPECT_TRUE(fresh.documentHtml().value_or(QString()).contains(QLatin1String("host groups.yahoo.com")));
}

TEST_F(WebEngineBrowserTest, NavigationThatNeverStartsStopsCountingAsBusy)
{
    const auto saved = currentPacing().navigationStartLimit;
    currentPacing().navigationStartLimit = std::chrono::milliseconds(300);
    m_browser.navigate(QStringLiteral("http://"));
    EXPECT_TRUE(m_browser.busy());
    EXPECT_TRUE(waitUntil([&] { return !m_browser.busy(); }, 5000));
    // EXPECT rather than ASSERT above, so the saved limit is always put back.
    currentPacing().navigationStartLimit = saved;
}
