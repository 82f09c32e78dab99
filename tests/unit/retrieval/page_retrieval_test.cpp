#include "common/log.h"
#include "common/pacing.h"
#include "fake_browser.h"
#include "platform/dispatcher/dispatcher.h"
#include "site/retrieval/browser_page_access.h"
#include "site/retrieval/page_retrieval.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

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
        currentPacing() = Pacing::scaled(0.01);
        setLogSink([this](const QString &text) { m_log.append(text); });
        m_browser.pages.insert(QStringLiteral("http://a/"), QStringLiteral("<html>\r\n<p>a</p>\n</html>\n"));
        m_browser.pages.insert(QStringLiteral("http://b/"), QStringLiteral("<html><p>b</p></html>"));
    }
    void TearDown() override { setLogSink({}); }

    FakeBrowser m_browser;
    PageRetrieval m_retrieval{m_browser};
    QStringList m_log;
};

FormElement element(int form, int index, const char *name, const char *value)
{
    return FormElement{form, index, QString::fromLatin1(name), QString::fromLatin1(value), false,
                       QStringLiteral("INPUT")};
}

} // namespace

TEST_F(RetrievalTest, OpenURLCopiesTheDocumentLineByLine)
{
    QStringList lines{QStringLiteral("stale")};
    EXPECT_TRUE(m_retrieval.openUrl(QStringLiteral("  http://a/ \n"), lines));
    EXPECT_EQ(lines, (QStringList{"<html>", "<p>a</p>", "</html>"}));
    EXPECT_EQ(m_browser.navigations, QStringList{"http://a/"});
    EXPECT_EQ(m_log.mid(0, 4), (QStringList{"Entering frmMain.OpenURL= http://a/", "Entering Delay -1",
                                          "Exiting Delay -1", "Before READYSTATE_COMPLETE"}));
}

TEST_F(RetrievalTest, RefusedNavigationIsTriedSevenTimesThenGivesUpWithoutLines)
{
    QStringList lines;
    ASSERT_TRUE(m_retrieval.openUrl(QStringLiteral("http://a/"), lines));
    m_browser.navigations.clear();

    EXPECT_FALSE(m_retrieval.openUrl(QStringLiteral("http://nowhere/"), lines));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(m_browser.navigations.size(), 7);
    EXPECT_EQ(m_log.count(QStringLiteral("Tries Exceeded...")), 1);
}

TEST_F(RetrievalTest, RefusedNavigationToTheShownAddressIsNotRetried)
{
    QStringList lines;
    ASSERT_TRUE(m_retrieval.openUrl(QStringLiteral("http://a/"), lines));
    m_browser.pages.remove(QStringLiteral("http://a/"));
    m_browser.navigations.clear();

    EXPECT_TRUE(m_retrieval.openUrl(QStringLiteral("HTTP://A/"), lines));
    EXPECT_EQ(m_browser.navigations.size(), 1);
    EXPECT_EQ(m_log.count(QStringLiteral("Tries Exceeded...")), 0);
}

TEST_F(RetrievalTest, FormClickMatchesCaptionOrNameInDocumentOrder)
{
    m_browser.forms = 2;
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
        EXPECT_EQ(m_retrieval.clickFormButton(QString::fromLatin1(c.name), QString::fromLatin1(c.caption)), c.clicked)
            << c.name << "/" << c.caption;
        if (c.clicked)
            EXPECT_EQ(m_browser.clicks, (QList<QPair<int, int>>{c.element})) << c.name << "/" << c.caption;
        else
            EXPECT_TRUE(m_browser.clicks.isEmpty());
    }
}

TEST_F(RetrievalTest, FormClickIsFalseWithoutFormsOrWhenTheFormsCannotBeRead)
{
    m_browser.elements = {element(0, 0, ".save", "Sign In")};
    m_browser.forms = 0;
    EXPECT_FALSE(m_retrieval.clickFormButton(QStringLiteral(".save"), QStringLiteral("Sign In")));
    m_browser.forms = 1;
    m_browser.throwOnForms = true;
    EXPECT_FALSE(m_retrieval.clickFormButton(QStringLiteral(".save"), QStringLiteral("Sign In")));
    EXPECT_TRUE(m_browser.clicks.isEmpty());
}

TEST_F(RetrievalTest, ClickAndWaitReadsTheDocumentEvenWhenNothingWasClicked)
{
    QStringList lines;
    ASSERT_TRUE(m_retrieval.openUrl(QStringLiteral("http://b/"), lines));
    lines = QStringList{QStringLiteral("stale")};
    EXPECT_FALSE(m_retrieval.clickAndWait(QStringLiteral(".save"), QStringLiteral("Sign In"), lines));
    EXPECT_EQ(lines, QStringList{"<html><p>b</p></html>"});
    const int click = int(m_log.indexOf(QStringLiteral("After Button Click")));
    ASSERT_GE(click, 0);
    EXPECT_EQ(m_log.mid(click + 1),
              (QStringList{"Breaking on Busy", "After step -1 ", "After step -2 ", "Before READYSTATE_COMPLETE",
                           "After step -3 ", "After step -4 ", "After step -6 ", "After step -7 ", "After step -9 "}));
}

TEST_F(RetrievalTest, FetchPageSyncRunsTheLoginCheckInLoginModeAndReturnsToBrowseMode)
{
    InlineDispatcher dispatcher;
    BrowserPageAccess access(m_retrieval, dispatcher);
    QList<DownloadControl> modes;
    m_retrieval.setLoginCheck([&](const QStringList &) {
        modes.append(m_browser.currentDownloadControl());
        return PageRetrieval::LoginCheckResult::NotAsked;
    });

    QStringList lines;
    EXPECT_TRUE(access.fetchPageSync(QStringLiteral("http://a/"), lines));
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(modes, QList<DownloadControl>{DownloadControl::LoginMode});
    EXPECT_EQ(m_browser.currentDownloadControl(), DownloadControl::BrowseMode);
    EXPECT_EQ(access.locationUrl(), QStringLiteral("http://a/"));
}

TEST_F(RetrievalTest, FailureInTheMainThreadGivesThePreviousResult)
{
    InlineDispatcher dispatcher;
    BrowserPageAccess access(m_retrieval, dispatcher);
    QStringList lines;

    ASSERT_TRUE(access.fetchPageSync(QStringLiteral("http://a/"), lines));
    EXPECT_TRUE(access.fetchPageSync(QStringLiteral("boom://"), lines));
    ASSERT_FALSE(access.fetchPageSync(QStringLiteral("http://nowhere/"), lines));
    EXPECT_FALSE(access.fetchPageSync(QStringLiteral("boom://"), lines));

    // A login check that throws fails the fetch and does not leave LoginMode on.
    m_retrieval.setLoginCheck([](const QStringList &) -> PageRetrieval::LoginCheckResult { throw std::runtime_error("login check failed"); });
    EXPECT_FALSE(access.fetchPageSync(QStringLiteral("http://b/"), lines));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(m_browser.currentDownloadControl(), DownloadControl::BrowseMode);
}

// A page that turns out to be the sign-in form is not the page asked for: after the
// check has signed in again the page is read once more; when signing in fails the
// fetch fails instead of handing the form on as the page.
TEST_F(RetrievalTest, FetchAfterASignInReadsThePageAgain)
{
    InlineDispatcher dispatcher;
    BrowserPageAccess access(m_retrieval, dispatcher);
    m_browser.pages.insert(QStringLiteral("http://g/"), QStringLiteral("<form>passwd</form>"));
    using Result = PageRetrieval::LoginCheckResult;
    QList<Result> answers;
    m_retrieval.setLoginCheck([&](const QStringList &) {
        if (m_browser.pages.value(m_browser.locationUrl()).contains(QLatin1String("passwd"))) {
            const Result answer = answers.takeFirst();
            if (answer == Result::SignedIn)
                m_browser.pages.insert(QStringLiteral("http://g/"), QStringLiteral("<p>the page</p>"));
            return answer;
        }
        return Result::NotAsked;
    });

    QStringList lines;
    answers = {Result::Failed};
    EXPECT_FALSE(access.fetchPageSync(QStringLiteral("http://g/"), lines));
    EXPECT_TRUE(lines.isEmpty());

    answers = {Result::SignedIn};
    m_browser.navigations.clear();
    EXPECT_TRUE(access.fetchPageSync(QStringLiteral("http://g/"), lines));
    EXPECT_EQ(lines, QStringList{"<p>the page</p>"});
    EXPECT_EQ(m_browser.navigations, (QStringList{"http://g/", "http://g/"}));
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(RetrievalTest, WorkerCallsRunInTheMainThreadWhileTheWorkerWaits)
{
#if defined(__SANITIZE_THREAD__)
    // Qt's event queue is not built for the thread sanitizer, so the hand-over of the
    // call to the main thread looks like a race to it.
    GTEST_SKIP() << "cross-thread Qt events are invisible to the thread sanitizer";
#endif
    QtDispatcher dispatcher;
    BrowserPageAccess access(m_retrieval, dispatcher);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id checkedIn;
    m_retrieval.setLoginCheck([&](const QStringList &) {
        checkedIn = std::this_thread::get_id();
        return PageRetrieval::LoginCheckResult::NotAsked;
    });

    std::atomic<bool> done{false};
    bool fetched = false, clicked = true;
    QStringList lines, afterClick;
    QString location;
    std::thread worker([&] {
        fetched = access.fetchPageSync(QStringLiteral("http://a/"), lines);
        clicked = access.clickSync(QStringLiteral(".save"), QStringLiteral("Sign In"), afterClick);
        location = access.locationUrl();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    worker.join();

    EXPECT_TRUE(fetched);
    EXPECT_EQ(lines.size(), 3);
    EXPECT_FALSE(clicked);
    EXPECT_EQ(afterClick.size(), 3);
    EXPECT_EQ(location, QStringLiteral("http://a/"));
    EXPECT_EQ(checkedIn, mainThread);
}
