/*
 * Tests PageRetrieval and BrowserPageAccess against FakeBrowser. The fixture captures every log
 * line, so tests can pin messages and their order. The tests cover splitting a document into
 * lines, retries on refused navigation, which loads count as a real page of the allowed hosts, the
 * size limit, and matching form buttons by name or caption. They also cover the download mode
 * during login checks, reading a page again after signing in, and handing calls to the main thread
 * through QtDispatcher. The fake completes loads only when the event loop turns, so every fetch
 * here depends on events being processed while it waits.
 */
#include "common/log.h"
#include "common/pacing.h"
#include "fake_browser.h"
#include "platform/dispatcher/dispatcher.h"
#include "site/retrieval/browser_page_access.h"
#include "site/retrieval/page_retrieval.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace brindle;
using brindle::test::FakeBrowser;

namespace {

class RetrievalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sets the shared pacing to a scale of 0.01 for each test; TearDown does not restore it.
        currentPacing() = Pacing::scaled(0.01);
        // The sink captures `this`, so TearDown must clear it before the fixture is destroyed.
        setLogSink([this](const QString &text) { m_log.append(text); });
        // Mixes \r\n and \n line ends and ends in a newline; the first test expects three lines,
        // so both ends split and no empty last line is kept.
        m_browser.pages.insert(QStringLiteral("http://a/"), QStringLiteral("<html>\r\n<p>a</p>\n</html>\n"));
        // A single-line page, for tests that expect the document back as one line.
        m_browser.pages.insert(QStringLiteral("http://b/"), QStringLiteral("<html><p>b</p></html>"));
    }
    void TearDown() override { setLogSink({}); }

    FakeBrowser m_browser;
    // Declared after m_browser, so the browser is constructed before the retrieval is given it.
    PageRetrieval m_retrieval{m_browser};
    QStringList m_log;
};

// Builds an INPUT element of the given form and index from Latin-1 name and value strings.
FormElement element(int form, int index, const char *name, const char *value)
{
    return FormElement{form, index, QString::fromLatin1(name), QString::fromLatin1(value), false,
                       QStringLiteral("INPUT")};
}

} // namespace

TEST_F(RetrievalTest, OpenURLCopiesTheDocumentLineByLine)
{
    // The stale entry must be gone afterwards, so openUrl replaces the list rather than appending
    // to it.
    QStringList lines{QStringLiteral("stale")};
    EXPECT_TRUE(m_retrieval.openUrl(QStringLiteral("  http://a/ \n"), lines));
    EXPECT_EQ(lines, (QStringList{"<html>", "<p>a</p>", "</html>"}));
    EXPECT_EQ(m_browser.navigations, QStringList{"http://a/"});
    // Pins only the first four log lines.
    EXPECT_EQ(m_log.mid(0, 4), (QStringList{"Entering frmMain.OpenURL= http://a/", "Entering Delay -1",
                                          "Exiting Delay -1", "Before READYSTATE_COMPLETE"}));
}

TEST_F(RetrievalTest, RefusedNavigationIsTriedSevenTimesThenGivesUpWithoutLines)
{
    QStringList lines;
    // Gives the browser a current page first, so the refusal happens while another page is shown.
    ASSERT_TRUE(m_retrieval.openUrl(QStringLiteral("http://a/"), lines));
    m_browser.navigations.clear();

    EXPECT_FALSE(m_retrieval.openUrl(QStringLiteral("http://nowhere/"), lines));
    EXPECT_TRUE(lines.isEmpty());
    // Seven navigations in all: the first try and six more, after which "Tries Exceeded..." is
    // logged once.
    EXPECT_EQ(m_browser.navigations.size(), 7);
    EXPECT_EQ(m_log.count(QStringLiteral("Tries Exceeded...")), 1);
}

// The browser still shows the page, but nothing was loaded for this request: the old
// copy is not handed out as a fresh one.
TEST_F(RetrievalTest, RefusedNavigationToTheShownAddressIsNotRetriedAndGivesNoPage)
{
    QStringList lines;
    ASSERT_TRUE(m_retrieval.openUrl(QStringLiteral("http://a/"), lines));
    m_browser.pages.remove(QStringLiteral("http://a/"));
    m_browser.navigations.clear();

    // Only one navigation and no "Tries Exceeded..." for an upper-case form of the shown address.
    // The error keeps the address as it was given.
    EXPECT_FALSE(m_retrieval.openUrl(QStringLiteral("HTTP://A/"), lines));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(m_retrieval.lastError(), QStringLiteral("no page loaded for HTTP://A/"));
    EXPECT_EQ(m_browser.navigations.size(), 1);
    EXPECT_EQ(m_log.count(QStringLiteral("Tries Exceeded...")), 0);
}

TEST_F(RetrievalTest, PageIsAcceptedOnlyWhenItReallyLoadedFromTheRunsHosts)
{
    InlineDispatcher dispatcher;
    // Only hosts a and b are in scope, so evil.example and a file: address fall outside it.
    BrowserPageAccess access(m_retrieval, dispatcher, ServiceScope::ofHosts({"a", "b"}));
    int loginChecks = 0;
    // Counts the login checks per case; NotAsked means no sign-in was needed.
    m_retrieval.setLoginCheck([&](const QStringList &) {
        ++loginChecks;
        return PageRetrieval::LoginCheckResult::NotAsked;
    });
    // Every case serves this same one-line page, so an accepted result must be exactly {page}.
    const QString page = QStringLiteral("<p>some page</p>");
    using State = PageLoad::State;
    // Succeeded alone does not mean accepted: status 403 is refused, while status 0 is accepted.
    // The row whose third load field is true gets the "browser's error page" message. Loads that
    // land outside the scope are refused before any login check.
    const struct Case {
        const char *address;
        const char *landsOn; // after the service's redirects
        PageLoad load;
        const char *reason;  // empty: accepted
        bool loginCheck;
    } cases[] = {
        {"http://a/ok", "http://a/ok", {State::Succeeded, 200, false, {}, {}}, "", true},
        {"http://a/plain", "http://a/plain", {State::Succeeded, 0, false, {}, {}}, "", true},
        {"http://a/gone", "http://a/gone", {State::Failed, 404, false, {}, {}}, "HTTP 404 for http://a/gone", true},
        {"http://a/no", "http://a/no", {State::Succeeded, 403, false, {}, {}}, "HTTP 403 for http://a/no", true},
        {"http://a/err", "http://a/err", {State::Failed, 500, false, {}, {}}, "HTTP 500 for http://a/err", true},
        {"http://a/cut", "http://a/cut", {State::Failed, 0, false, "net::ERR_CONTENT_LENGTH_MISMATCH", {}},
         "load failed for http://a/cut (net::ERR_CONTENT_LENGTH_MISMATCH)", true},
        {"http://a/own", "http://a/own", {State::Failed, 0, true, "net::ERR_EMPTY_RESPONSE", {}},
         "the browser's error page for http://a/own (net::ERR_EMPTY_RESPONSE)", true},
        {"http://a/stopped", "http://a/stopped", {State::Stopped, 0, false, {}, {}},
         "load stopped before the end: http://a/stopped", true},
        {"http://a/away", "http://evil.example/x", {State::Succeeded, 200, false, {}, {}},
         "left the service: http://evil.example/x", false},
        {"http://a/local", "file:///etc/hostname", {State::Succeeded, 0, false, {}, {}},
         "left the service: file:///etc/hostname", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromLatin1(c.address);
        const QString landsOn = QString::fromLatin1(c.landsOn);
        // Page and load are keyed by the landing address, because the fake looks both up after
        // following the redirect.
        m_browser.pages.insert(landsOn, page);
        m_browser.loads.insert(landsOn, c.load);
        if (address != landsOn)
            m_browser.redirects.insert(address, landsOn);
        // Only the counters and log are reset; the tables keep entries from earlier cases, which
        // use other addresses.
        loginChecks = 0;
        m_log.clear();

        const PageResult result = access.fetchPage(address);
        const bool accepted = result.ok;
        const QStringList &lines = result.lines;
        EXPECT_EQ(result.error, QString::fromLatin1(c.reason));
        // True for a non-empty reason, which marks a case that must be refused.
        if (*c.reason) {
            EXPECT_FALSE(accepted);
            EXPECT_TRUE(lines.isEmpty());
            // Each refusal reason must appear in the log exactly once; on failure the whole log is
            // printed.
            EXPECT_EQ(m_log.count(QString::fromLatin1(c.reason)), 1) << m_log.join('\n').toStdString();
        } else {
            EXPECT_TRUE(accepted);
            EXPECT_EQ(lines, QStringList{page});
        }
        // The password never goes to a sign-in form outside the service.
        EXPECT_EQ(loginChecks, c.loginCheck ? 1 : 0);
    }
}

TEST_F(RetrievalTest, ClickLeadingToAFailedOrForeignPageIsAFailedClick)
{
    InlineDispatcher dispatcher;
    BrowserPageAccess access(m_retrieval, dispatcher, ServiceScope::ofHosts({"a", "b"}));
    // One form holding a ".save" element, so the first click finds its target.
    m_browser.forms = 1;
    m_browser.elements = {element(0, 0, ".save", "Sign In")};
    ASSERT_TRUE(access.fetchPage(QStringLiteral("http://a/")).ok);

    PageResult clicked = access.click(QStringLiteral(".save"), QString());
    EXPECT_TRUE(clicked.ok);
    EXPECT_EQ(clicked.error, QString());
    EXPECT_FALSE(clicked.lines.isEmpty());

    // Neither name nor caption matches. The error joins them with '|', yet the current page is
    // still returned.
    clicked = access.click(QStringLiteral("none"), QStringLiteral("none"));
    EXPECT_FALSE(clicked.ok);
    EXPECT_EQ(clicked.error, QStringLiteral("nothing to click: none|none"));
    EXPECT_FALSE(clicked.lines.isEmpty()) << "the page is read whether or not the click found its element";

    m_browser.pages.insert(QStringLiteral("http://elsewhere/"), QStringLiteral("<p>elsewhere</p>"));
    // Moves the fake straight to a host outside the scope, bypassing access.
    m_browser.navigate(QStringLiteral("http://elsewhere/")); // as if the click had led there
    clicked = access.click(QStringLiteral(".save"), QString());
    EXPECT_FALSE(clicked.ok);
    // The click itself succeeds on the fake, but the landed address fails the scope check and the
    // lines are withheld.
    EXPECT_EQ(clicked.error, QStringLiteral("left the service: http://elsewhere/"));
    EXPECT_TRUE(clicked.lines.isEmpty());
}

TEST_F(RetrievalTest, PageLargerThanTheLimitIsNotRead)
{
    // 2000 characters against the limit of 1000 set below.
    m_browser.pages.insert(QStringLiteral("http://a/big"), QString(2000, QLatin1Char('x')));
    m_retrieval.setPageSizeLimit(1000);
    QStringList lines;
    EXPECT_FALSE(m_retrieval.openUrl(QStringLiteral("http://a/big"), lines));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(m_retrieval.lastError(), QStringLiteral("page larger than 1000 characters: http://a/big"));
    // A later fetch within the limit succeeds and clears lastError.
    EXPECT_TRUE(m_retrieval.openUrl(QStringLiteral("http://a/"), lines));
    EXPECT_EQ(m_retrieval.lastError(), QString());
}

TEST_F(RetrievalTest, FormClickMatchesCaptionOrNameInDocumentOrder)
{
    m_browser.forms = 2;
    // Form 0 holds login and .save ("Save"). Form 1 holds go (" Sign In ") and other ("Sign In").
    // In the first row, .save at (0,1) comes before go at (1,0), so document order decides. In the
    // second row, "sign in" matches " Sign In " at (1,0) before (1,1).
    m_browser.elements = {element(0, 0, "login", ""), element(0, 1, ".save", "Save"), element(1, 0, "go", " Sign In "),
                        element(1, 1, "other", "Sign In")};
    struct Case {
        const char *name;
        const char *caption;
        bool clicked;
        QPair<int, int> element;
    } cases[] = {
        {".save", "Sign In", true, {0, 1}},  // the name matches first in document order
        {"nothing", "sign in", true, {1, 0}}, // caption trimmed, any case
        {"  .SAVE ", "", true, {0, 1}},       // name trimmed, any case
        {"", "", false, {}},                  // nothing asked for, nothing clicked
        {"x", "y", false, {}},
    };
    for (const Case &c : cases) {
        m_browser.clicks.clear();
        // The result says whether anything was clicked; when it was, `clicks` holds exactly that
        // one element.
        EXPECT_EQ(m_retrieval.clickFormButton(QString::fromLatin1(c.name), QString::fromLatin1(c.caption)), c.clicked)
            << c.name << "/" << c.caption;
        if (c.clicked)
            EXPECT_EQ(m_browser.clicks, (QList<QPair<int, int>>{c.element})) << c.name << "/" << c.caption;
        else
            EXPECT_TRUE(m_browser.clicks.isEmpty());
    }
}

TEST_F(RetrievalTest, FormClickIsFalseWithoutForms)
{
    // A matching element is listed, but a form count of 0 still means no click.
    m_browser.elements = {element(0, 0, ".save", "Sign In")};
    m_browser.forms = 0;
    EXPECT_FALSE(m_retrieval.clickFormButton(QStringLiteral(".save"), QStringLiteral("Sign In")));
    EXPECT_TRUE(m_browser.clicks.isEmpty());
}

TEST_F(RetrievalTest, ClickAndWaitReadsTheDocumentEvenWhenNothingWasClicked)
{
    QStringList lines;
    ASSERT_TRUE(m_retrieval.openUrl(QStringLiteral("http://b/"), lines));
    // Seeded with a stale line to show the document read after the click replaces the list.
    lines = QStringList{QStringLiteral("stale")};
    // The fixture leaves `forms` at 0, so nothing is clicked and the result is false, yet the page
    // is still read.
    EXPECT_FALSE(m_retrieval.clickAndWait(QStringLiteral(".save"), QStringLiteral("Sign In"), lines));
    EXPECT_EQ(lines, QStringList{"<html><p>b</p></html>"});
    // Every log line after the click marker is pinned exactly, including the step numbers that are
    // skipped.
    const int click = int(m_log.indexOf(QStringLiteral("After Button Click")));
    ASSERT_GE(click, 0);
    EXPECT_EQ(m_log.mid(click + 1),
              (QStringList{"Breaking on Busy", "After step -1 ", "After step -2 ", "Before READYSTATE_COMPLETE",
                           "After step -3 ", "After step -4 ", "After step -6 ", "After step -7 ", "After step -9 "}));
}

TEST_F(RetrievalTest, FetchPageSyncRunsTheLoginCheckInLoginModeAndReturnsToBrowseMode)
{
    InlineDispatcher dispatcher;
    BrowserPageAccess access(m_retrieval, dispatcher, ServiceScope::ofHosts({"a"}));
    QList<DownloadControl> modes;
    m_retrieval.setLoginCheck([&](const QStringList &) {
        // Records the download mode in force while the check runs.
        modes.append(m_browser.currentDownloadControl());
        return PageRetrieval::LoginCheckResult::NotAsked;
    });

    // Page a splits into three lines.
    EXPECT_EQ(access.fetchPage(QStringLiteral("http://a/")).lines.size(), 3);
    EXPECT_EQ(modes, QList<DownloadControl>{DownloadControl::LoginMode});
    // Once the fetch is over, the mode is BrowseMode.
    EXPECT_EQ(m_browser.currentDownloadControl(), DownloadControl::BrowseMode);
    EXPECT_EQ(access.locationUrl(), QStringLiteral("http://a/"));
}

// A page that turns out to be the sign-in form is not the page asked for: after the
// check has signed in again the page is read once more; when signing in fails the
// fetch fails instead of handing the form on as the page.
TEST_F(RetrievalTest, FetchAfterASignInReadsThePageAgain)
{
    InlineDispatcher dispatcher;
    BrowserPageAccess access(m_retrieval, dispatcher, ServiceScope::ofHosts({"g"}));
    // Page g starts as the sign-in form, marked by "passwd".
    m_browser.pages.insert(QStringLiteral("http://g/"), QStringLiteral("<form>passwd</form>"));
    using Result = PageRetrieval::LoginCheckResult;
    QList<Result> answers;
    // Takes a scripted answer only while the current page is the form. SignedIn also replaces the
    // page, so reading it again finds real content.
    m_retrieval.setLoginCheck([&](const QStringList &) {
        if (m_browser.pages.value(m_browser.locationUrl()).contains(QLatin1String("passwd"))) {
            const Result answer = answers.takeFirst();
            if (answer == Result::SignedIn)
                m_browser.pages.insert(QStringLiteral("http://g/"), QStringLiteral("<p>the page</p>"));
            return answer;
        }
        return Result::NotAsked;
    });

    // Signing in fails, so the fetch must fail with no lines rather than hand on the form.
    answers = {Result::Failed};
    PageResult page = access.fetchPage(QStringLiteral("http://g/"));
    EXPECT_FALSE(page.ok);
    EXPECT_TRUE(page.lines.isEmpty());

    answers = {Result::SignedIn};
    m_browser.navigations.clear();
    page = access.fetchPage(QStringLiteral("http://g/"));
    EXPECT_TRUE(page.ok);
    EXPECT_EQ(page.lines, QStringList{"<p>the page</p>"});
    // Two navigations: the first lands on the form, and the second reads the page again after
    // signing in.
    EXPECT_EQ(m_browser.navigations, (QStringList{"http://g/", "http://g/"}));
    // Exactly one answer is used: the page read again has no "passwd", so the check returns
    // NotAsked without taking another.
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(RetrievalTest, WorkerCallsRunInTheMainThreadWhileTheWorkerWaits)
{
#if defined(__SANITIZE_THREAD__)
    // Qt's event queue is not built for the thread sanitizer, so the hand-over of the
    // call to the main thread looks like a race to it.
    GTEST_SKIP() << "cross-thread Qt events are invisible to the thread sanitizer";
#endif
    // Hands calls to the main thread's event loop, which the loop below drives.
    QtDispatcher dispatcher;
    BrowserPageAccess access(m_retrieval, dispatcher, ServiceScope::ofHosts({"a"}));
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id checkedIn;
    m_retrieval.setLoginCheck([&](const QStringList &) {
        checkedIn = std::this_thread::get_id();
        return PageRetrieval::LoginCheckResult::NotAsked;
    });

    std::atomic<bool> done{false};
    // `clicked` starts true, so the false result expected later must really have been written.
    bool fetched = false, clicked = true;
    QStringList lines, afterClick;
    QString location;
    // Every access call runs on the worker. The results sit in plain variables that are read only
    // after join, which orders the writes before the reads.
    std::thread worker([&] {
        PageResult page = access.fetchPage(QStringLiteral("http://a/"));
        fetched = page.ok;
        lines = page.lines;
        page = access.click(QStringLiteral(".save"), QStringLiteral("Sign In"));
        clicked = page.ok;
        afterClick = page.lines;
        location = access.locationUrl();
        done = true;
    });
    // The main thread must keep processing events, or neither the worker's calls nor the fake's
    // queued load would ever run. The 50 ms limit lets `done` be checked again.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    worker.join();

    EXPECT_TRUE(fetched);
    EXPECT_EQ(lines.size(), 3);
    // No forms are set, so the click fails but still returns page a's three lines.
    EXPECT_FALSE(clicked);
    EXPECT_EQ(afterClick.size(), 3);
    EXPECT_EQ(location, QStringLiteral("http://a/"));
    // The login check ran on the main thread even though the worker asked for the fetch.
    EXPECT_EQ(checkedIn, mainThread);
}

// The dispatcher hands a call's exception back to the worker that waits for it; the
// main thread's event loop never sees it and goes on serving calls.
TEST(QtDispatcherTest, ExceptionOfADispatchedCallReachesTheWaitingWorker)
{
    QtDispatcher dispatcher;
    std::atomic<bool> done{false};
    std::string caught;
    bool wrongThread = false;
    int laterCall = 0;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread worker([&] {
        try {
            // Throws on the main thread; the exception must come out here, in the worker.
            dispatcher.runInMainThread([&] {
                wrongThread = std::this_thread::get_id() != mainThread;
                throw std::runtime_error("browser gone");
            });
        } catch (const std::runtime_error &e) {
            caught = e.what();
        }
        // A second call after the exception shows the dispatcher still serves calls.
        dispatcher.runInMainThread([&] { laterCall = 42; });
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // Stops waiting for events after 20 seconds.
    while (!done && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    worker.join();

    EXPECT_FALSE(wrongThread);
    EXPECT_EQ(caught, "browser gone");
    EXPECT_EQ(laterCall, 42);
}
