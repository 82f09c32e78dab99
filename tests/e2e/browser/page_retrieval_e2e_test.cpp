/*
 * Drives PageRetrieval over a real WebEngineBrowser against the shared local TestSite and checks
 * what openUrl, clickAndWait, clickFormButton and navigateAndRead return, log and request. Every
 * test gets a fresh browser, retrieval and log capture. SetUp clears the site's request record, so
 * request counts belong to one test. Several checks compare exact log texts and counts, which ties
 * them to the retrieval's log wording. The last test drives BrowserPageAccess from a worker thread
 * while the main thread keeps running its event loop and timers.
 */
#include "browser_test_support.h"
#include "platform/browser/web_engine_browser.h"
#include "platform/dispatcher/dispatcher.h"
#include "site/retrieval/browser_page_access.h"
#include "site/retrieval/page_retrieval.h"
#include "test_site.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace brindle;
using namespace brindle::test;

namespace {

class PageRetrievalE2eTest : public ::testing::Test {
protected:
    // The first call to shared() starts the site and sets http_proxy before any browser exists.
    static void SetUpTestSuite() { TestSite::shared(); }
    void SetUp() override
    {
        useTestPacing();
        // Requests from earlier tests would otherwise be counted by requests().
        m_site.clearRequests();
    }

    // Turns a site path into the full loopback address.
    bool open(const QString &path, QStringList &lines) { return m_retrieval.openUrl(m_site.url(path), lines); }

    // Joins the lines so that text spanning a line break is also found.
    static bool has(const QStringList &lines, const char *text)
    {
        return lines.join(QLatin1Char('\n')).contains(QLatin1String(text));
    }

    TestSite &m_site = TestSite::shared();
    WebEngineBrowser m_browser{QString()};
    PageRetrieval m_retrieval{m_browser};
    // Captures log lines from the fixture's construction to its end.
    LogCapture m_log;
};

} // namespace

TEST_F(PageRetrievalE2eTest, OpenURLCopiesTheLoadedPageIntoLines)
{
    QStringList lines;
    ASSERT_TRUE(open(QStringLiteral("/page?n=1"), lines));
    EXPECT_TRUE(lines.contains(QStringLiteral("<p>path /page</p>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<p>query n=1</p>")));
    const QString address = m_site.url(QStringLiteral("/page?n=1"));
    // The first four log lines of an OpenURL, in order; the delay value -1 is written into the
    // expected texts.
    EXPECT_EQ(m_log.lines().mid(0, 4), (QStringList{"Entering frmMain.OpenURL= " + address, "Entering Delay -1",
                                                  "Exiting Delay -1", "Before READYSTATE_COMPLETE"}));
    EXPECT_EQ(m_log.count(QStringLiteral("Ready State is still not in ready state")), 0);
    EXPECT_EQ(m_log.count(QStringLiteral("In Last Retry Ready State is still not in ready state")), 0);
}

TEST_F(PageRetrievalE2eTest, OpenURLOfTheAddressAlreadyShownLoadsItOnce)
{
    QStringList lines;
    ASSERT_TRUE(open(QStringLiteral("/page?n=2"), lines));
    // Clears the record so only the second open's requests count; opening the shown address again
    // requests /page once.
    m_site.clearRequests();
    lines.clear();
    EXPECT_TRUE(open(QStringLiteral("/page?n=2"), lines));
    EXPECT_TRUE(has(lines, "query n=2"));
    EXPECT_EQ(m_site.requests("/page").size(), 1u);
    EXPECT_EQ(m_log.count(QStringLiteral("Tries Exceeded...")), 0);
}

// /nocontent answers 204, so the browser never leaves /page; the retrieval requests it 7 times,
// logs "Tries Exceeded..." once, and stays on the old address.
TEST_F(PageRetrievalE2eTest, NavigationThatNeverLeavesTheOldAddressGivesUpAfterSevenTries)
{
    QStringList lines;
    ASSERT_TRUE(open(QStringLiteral("/page"), lines));
    EXPECT_FALSE(open(QStringLiteral("/nocontent"), lines));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(m_site.requests("/nocontent").size(), 7u);
    EXPECT_EQ(m_log.count(QStringLiteral("Tries Exceeded...")), 1);
    EXPECT_EQ(m_browser.locationUrl(), m_site.url(QStringLiteral("/page")));
}

TEST_F(PageRetrievalE2eTest, ClickAndWaitFindsTheButtonByCaptionOrNameAndReadsTheResult)
{
    // The button earlier in the form wins: caption-first sends "go" and name-first sends ".save".
    // Matching ignores case and surrounding spaces, so "  sign in" finds " Sign In " and " .SAVE "
    // finds ".save".
    const struct Case {
        const char *order;
        const char *name;
        const char *caption;
        const char *sent; // the button that went with the form, empty: none clicked
    } cases[] = {
        {"caption-first", ".save", "Sign In", "go"},
        {"name-first", ".save", "Sign In", ".save"},
        {"caption-first", "nothing", "  sign in", "go"},
        {"caption-first", " .SAVE ", "", ".save"},
        {"caption-first", "nothing", "nothing", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.order << " " << c.name << " / " << c.caption);
        QStringList lines;
        ASSERT_TRUE(open(QStringLiteral("/signin?order=%1").arg(QLatin1String(c.order)), lines));
        m_site.clearRequests();
        const bool clicked = m_retrieval.clickAndWait(QString::fromLatin1(c.name), QString::fromLatin1(c.caption), lines);
        const auto sent = m_site.requests("/welcome");
        // An empty sent means no button should match; the click fails and the form page stays in
        // lines.
        if (*c.sent) {
            EXPECT_TRUE(clicked);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].params.count(c.sent), 1u);
            EXPECT_TRUE(has(lines, "path /welcome"));
        } else {
            EXPECT_FALSE(clicked);
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(has(lines, "login_form"));
        }
    }
    // Each of the five clickAndWait calls logs "After step -9 " once.
    EXPECT_EQ(m_log.count(QStringLiteral("After step -9 ")), 5);
}

TEST_F(PageRetrievalE2eTest, PageWithoutAFormMakesTheClickFalse)
{
    QStringList lines;
    ASSERT_TRUE(open(QStringLiteral("/noform"), lines));
    // Without a form both the plain click and the waiting click fail, and lines still hold the
    // page.
    EXPECT_FALSE(m_retrieval.clickFormButton(QStringLiteral(".save"), QStringLiteral("Sign In")));
    EXPECT_FALSE(m_retrieval.clickAndWait(QStringLiteral(".save"), QStringLiteral("Sign In"), lines));
    EXPECT_TRUE(has(lines, "nothing to click"));
}

// What has arrived of a page that is still loading at the limit is no page.
TEST_F(PageRetrievalE2eTest, DocumentThatNeverCompletesIsStoppedAndIsAFailedLoad)
{
    QStringList lines;
    ASSERT_TRUE(open(QStringLiteral("/page?n=3"), lines));
    // A limit of 400 ms against a page that answers after 2500 ms; the reason must say "0.4 s".
    currentPacing().pageWaitLimit = std::chrono::milliseconds(400);
    EXPECT_FALSE(open(QStringLiteral("/slow?ms=2500"), lines));
    EXPECT_EQ(m_log.count(QStringLiteral("In Last Retry Ready State is still not in ready state")), 2);
    // The load was stopped, so the browser is no longer busy when openUrl returns.
    EXPECT_FALSE(m_browser.busy());
    EXPECT_TRUE(lines.isEmpty());
    const QString reason = QStringLiteral("page still loading after 0.4 s: ") + m_site.url(QStringLiteral("/slow?ms=2500"));
    EXPECT_EQ(m_retrieval.lastError(), reason);
    EXPECT_EQ(m_log.count(reason), 1);
}

TEST_F(PageRetrievalE2eTest, PageLargerThanTheLimitIsAFailedLoad)
{
    QStringList lines;
    // A limit of 20 * 1024 bytes: a page of about 100 KB fails with "20 KB" in its reason, and one
    // of about 10 KB passes.
    m_retrieval.setPageSizeLimit(20 * 1024);
    EXPECT_FALSE(open(QStringLiteral("/big?kb=100"), lines));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(m_retrieval.lastError(),
              QStringLiteral("page larger than 20 KB: ") + m_site.url(QStringLiteral("/big?kb=100")));
    EXPECT_TRUE(open(QStringLiteral("/big?kb=10"), lines));
}

TEST_F(PageRetrievalE2eTest, RefreshMetaTagIsFollowedAfterALoginOnly)
{
    QStringList lines;
    // In browse mode the refresh tag is not followed, so the page read is the one with
    // "refreshing".
    m_retrieval.browseMode();
    ASSERT_TRUE(open(QStringLiteral("/refresh"), lines));
    EXPECT_TRUE(has(lines, "refreshing"));
    m_retrieval.loginMode();
    ASSERT_TRUE(m_retrieval.navigateAndRead(m_site.url(QStringLiteral("/refresh")), lines));
    EXPECT_TRUE(waitUntil([&] { return m_browser.locationUrl().endsWith(QLatin1String("/page?from=refresh")); }));
    // Restored so the fixture's browser ends in browse mode.
    m_retrieval.browseMode();
}

TEST_F(PageRetrievalE2eTest, WorkerFetchesPagesWhileTheMainThreadKeepsProcessingEvents)
{
    QtDispatcher dispatcher;
    BrowserPageAccess access(m_retrieval, dispatcher, ServiceScope::ofHosts({QStringLiteral("127.0.0.1")}));
    QList<DownloadControl> modesDuringCheck;
    // Records the download control at each check; four fetches are expected, all in LoginMode.
    m_retrieval.setLoginCheck([&](const QStringList &) {
        modesDuringCheck.append(m_browser.currentDownloadControl());
        return PageRetrieval::LoginCheckResult::NotAsked;
    });

    std::atomic<bool> done{false};
    bool fetched[3] = {};
    QStringList pages[3];
    bool clicked = false;
    QStringList afterClick;
    QString location;
    // All browser work goes through access from this thread.
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            PageResult page = access.fetchPage(m_site.url(QStringLiteral("/page?n=%1").arg(10 + i)));
            fetched[i] = page.ok;
            pages[i] = page.lines;
        }
        access.fetchPage(m_site.url(QStringLiteral("/signin")));
        const PageResult page = access.click(QStringLiteral(".save"), QStringLiteral("Sign In"));
        clicked = page.ok;
        afterClick = page.lines;
        location = access.locationUrl();
        done = true;
    });
    int ticks = 0;
    // Ticks every 20 ms; more than 5 ticks shows the main loop ran while the worker waited.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    // The main thread waits here with a limit of 60000 while it handles events.
    const bool finished = waitUntil([&] { return done.load(); }, 60000);
    worker.join();
    ASSERT_TRUE(finished);

    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(fetched[i]);
        EXPECT_TRUE(pages[i].contains(QStringLiteral("<p>query n=%1</p>").arg(10 + i)));
    }
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(has(afterClick, "path /welcome"));
    EXPECT_TRUE(location.contains(QLatin1String("/welcome?")));
    EXPECT_EQ(modesDuringCheck, QList<DownloadControl>(4, DownloadControl::LoginMode));
    EXPECT_EQ(m_browser.currentDownloadControl(), DownloadControl::BrowseMode);
    EXPECT_GT(ticks, 5); // the main thread's timers kept running during the fetches
}
