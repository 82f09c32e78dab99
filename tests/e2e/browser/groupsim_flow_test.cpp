// The browser and the HTTP client together against the simulated service, driven
// from a worker thread as a download run drives them.
#include "browser_test_support.h"
#include "platform/browser/web_engine_browser.h"
#include "platform/dispatcher/dispatcher.h"
#include "platform/http/http_client.h"
#include "site/retrieval/browser_page_access.h"
#include "site/retrieval/page_retrieval.h"
#include "support/groupsim_process.h"
#include "support/proxy_http_client.h"
#include "support/test_env.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace brindle;
using namespace brindle::test;

namespace {

// SimGroup1 lives on a regional host, SimGroup2 is for members only, SimGroup3 asks
// for the adult confirmation. simuser / simpass is a member of all three.
const QStringList kService{"--generate", "groups=3,messages=12,regional=1,membersonly=1,adult=1,files=1,"
                                         "filesize=20k,user=simuser,password=simpass"};

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// The first match of pattern's first group in text, or empty.
QString first(const QString &text, const QString &pattern)
{
    return QRegularExpression(pattern).match(text).captured(1);
}

class GroupsimFlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sim = std::make_unique<GroupsimProcess>(kService);
        // Before any browser exists: the engine reads the proxy once.
        if (sim->started())
            useProxy(sim->proxyUrl());
    }
    static void TearDownTestSuite() { sim.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(sim->started()) << sim->error().toStdString();
        useTestPacing();
        // Signs in again when a fetched page shows the sign-in form, as the session does.
        m_retrieval.setLoginCheck([this](const QStringList &) {
            // Set only when a field named passwd is found, so a page with a login field alone is
            // not taken for the sign-in form.
            bool form = false;
            // Fills both fields wherever they appear in the current page's forms, matched by name
            // alone and not by form number.
            for (const FormElement &e : m_browser.formElements()) {
                if (e.name == QLatin1String("login"))
                    m_browser.setElementValue(e.form, e.index, QStringLiteral("simuser"));
                if (e.name == QLatin1String("passwd")) {
                    m_browser.setElementValue(e.form, e.index, QStringLiteral("simpass"));
                    form = true;
                }
            }
            // NotAsked leaves the fetched page as it is; only a page with the password field is
            // submitted.
            if (!form)
                return PageRetrieval::LoginCheckResult::NotAsked;
            // Counted before the click, so m_logins counts submitted sign-in forms whatever the
            // click returns; each test starts at zero because the fixture is built anew for every
            // test.
            ++m_logins;
            QStringList lines;
            // Submits with the button named ".save" or captioned "Sign In"; the resulting lines go
            // to a local list that is not read again.
            m_retrieval.clickAndWait(QStringLiteral(".save"), QStringLiteral("Sign In"), lines);
            return PageRetrieval::LoginCheckResult::SignedIn;
        });
    }

    // Runs the work in a worker thread while this (the main) thread keeps processing events.
    void runInWorker(const std::function<void()> &work)
    {
        // Atomic because the worker thread writes it while the main thread reads it inside
        // waitUntil.
        std::atomic<bool> done{false};
        // The lambda captures work and done by reference; both live in this frame, which the join
        // below keeps alive until the thread ends.
        std::thread worker([&] {
            work();
            done = true;
        });
        // Waits on the main thread, with a limit of 150000, while the main thread keeps processing
        // events.
        const bool finished = waitUntil([&] { return done.load(); }, 150000);
        // Joined even when the wait ran out, because destroying a joinable std::thread calls
        // std::terminate; a worker that never returns blocks here.
        worker.join();
        // The result is asserted only after the join, so a failed wait never leaves a thread
        // running that refers to this frame.
        ASSERT_TRUE(finished);
    }

    // static inline: one service process for all tests of the suite; each test builds its own
    // browser and the objects below.
    static inline std::unique_ptr<GroupsimProcess> sim;
    // Members are built in declaration order: m_retrieval needs m_browser, and m_access needs
    // m_retrieval and m_dispatcher, so this order must be kept.
    WebEngineBrowser m_browser{QString()};
    PageRetrieval m_retrieval{m_browser};
    QtDispatcher m_dispatcher;
    // The page access is limited to the Messages section's scope; the failure test expects a
    // redirect to another host to be reported as "left the service".
    BrowserPageAccess m_access{m_retrieval, m_dispatcher, ServiceScope::forSection(Section::Messages)};
    QString m_lastError; // of the last fetch or click below

    // Both helpers go through the page access, the same route the worker uses, and store the error
    // for the checks.
    bool fetch(const QString &address, QStringList &lines)
    {
        return take(m_access.fetchPage(address), lines);
    }
    bool clickOn(const QString &element, const QString &caption, QStringList &lines)
    {
        return take(m_access.click(element, caption), lines);
    }
    // Always replaces the caller's lines, even when the fetch fails, so a list that held "stale"
    // ends empty after a failed fetch.
    bool take(PageResult result, QStringList &lines)
    {
        lines = std::move(result.lines);
        m_lastError = result.error;
        return result.ok;
    }
    // Incremented only by the login check set in SetUp.
    int m_logins = 0;
};

} // namespace

TEST_F(GroupsimFlowTest, WorkerSignsInPassesTheAdultPageFollowsTheRegionAndDownloadsWithTheLogin)
{
    // The members-only group's list: an anonymous request gets the sign-in form, and a signed-in
    // one gets message links.
    const QString membersList = QStringLiteral("http://groups.yahoo.com/group/SimGroup2/messages");
    QString beforeLogin, afterLogin, startPage, adultPage, adultGroup, adultLocation, regionalLocation, source,
        filesPage, fileUrl, savedFile;
    bool adultClicked = false, sourceRead = false, fileSaved = false;
    // The file is saved under the temporary home, and its size is checked after the worker ends.
    const QString target = temporaryHome() + QStringLiteral("download.bin");

    runInWorker([&] {
        QStringList lines;
        // A plain HTTP client made before the browser signs in, so it has no session and should
        // get the form with passwd.
        HttpClient anonymous;
        anonymous.get(membersList);
        beforeLogin = anonymous.bodyText();

        fetch(membersList, lines); // the sign-in form; the login check signs in
        // The start page should name simuser once the sign-in is done.
        fetch(QStringLiteral("http://groups.yahoo.com/"), lines);
        startPage = joined(lines);
        // A new client made after the browser's sign-in gets the members' list, so it carries the
        // browser's session cookies.
        HttpClient member;
        member.get(membersList);
        afterLogin = member.bodyText();

        // SimGroup3 shows the adult confirmation; clicking "accept" / "I Accept" should leave the
        // group page without it, at the same address.
        fetch(QStringLiteral("http://groups.yahoo.com/group/SimGroup3/"), lines);
        adultPage = joined(lines);
        adultClicked = clickOn(QStringLiteral("accept"), QStringLiteral("I Accept"), lines);
        adultGroup = joined(lines);
        adultLocation = m_access.locationUrl();

        // SimGroup1 is asked for on the main host; the location read next should be on the
        // regional host uk.groups.yahoo.com.
        fetch(QStringLiteral("http://groups.yahoo.com/group/SimGroup1/messages"), lines);
        regionalLocation = m_access.locationUrl();
        // Takes the first message number from the list's links; an empty number would make a
        // source address that does not name a message.
        const QString number = first(joined(lines), QStringLiteral("/group/SimGroup1/message/(\\d+)"));
        sourceRead = fetch(
            QStringLiteral("http://uk.groups.yahoo.com/group/SimGroup1/message/%1?source=1").arg(number), lines);
        source = joined(lines);

        fetch(QStringLiteral("http://uk.groups.yahoo.com/group/SimGroup1/files/"), lines);
        filesPage = joined(lines);
        // The file link sits in double quotes on the file host; its query is HTML-escaped, so
        // "&amp;" becomes "&" before the download below.
        fileUrl = first(filesPage, QStringLiteral("\"(http://f1\\.grp\\.yahoofs\\.com/[^\"]+)\""));
        HttpClient file;
        // The download is sent with the files page as its referrer, as a browser would send it.
        file.setReferrer(QStringLiteral("http://uk.groups.yahoo.com/group/SimGroup1/files/"));
        fileSaved = file.getToFile(QString(fileUrl).replace(QLatin1String("&amp;"), QLatin1String("&")), target);
    });

    EXPECT_TRUE(beforeLogin.contains(QLatin1String("passwd")));
    // Exactly one sign-in: only the first fetch met the form, and the session served every later
    // page.
    EXPECT_EQ(m_logins, 1);
    EXPECT_TRUE(startPage.contains(QLatin1String("simuser"))) << startPage.toStdString();
    EXPECT_FALSE(afterLogin.contains(QLatin1String("passwd")));
    EXPECT_TRUE(afterLogin.contains(QLatin1String("/group/SimGroup2/message/")));

    EXPECT_TRUE(adultPage.contains(QLatin1String("I Accept")));
    EXPECT_TRUE(adultClicked);
    EXPECT_EQ(adultLocation, QStringLiteral("http://groups.yahoo.com/group/SimGroup3/"));
    EXPECT_FALSE(adultGroup.contains(QLatin1String("I Accept")));

    EXPECT_EQ(QUrl(regionalLocation).host(), QStringLiteral("uk.groups.yahoo.com"));
    EXPECT_TRUE(sourceRead);
    EXPECT_TRUE(source.contains(QLatin1String("<td class=\"source user\">")));
    EXPECT_TRUE(source.contains(QLatin1String("Message-ID:"), Qt::CaseInsensitive));

    ASSERT_FALSE(fileUrl.isEmpty()) << filesPage.toStdString();
    EXPECT_TRUE(fileSaved);
    // 20 * 1024 bytes matches "filesize=20k" in kService.
    EXPECT_EQ(QFileInfo(target).size(), 20 * 1024);
    // After the worker's fetches the browser is back in BrowseMode.
    EXPECT_EQ(m_browser.currentDownloadControl(), DownloadControl::BrowseMode);
}

// Pages that did not really load, or did not load from the service, are failed fetches
// with their reason and no lines; the good page after them is accepted.
TEST_F(GroupsimFlowTest, FailedLoadsAreFailedFetchesWithTheirReason)
{
    // Fault rules are posted to groupsim.control through the service's proxy; addFault returns the
    // HTTP status, and 200 means the rule was taken.
    ProxyHttpClient control(sim->proxyUrl().toStdString());
    const auto addFault = [&](const std::string &rule) {
        return control.send("POST", "http://groupsim.control/faults", rule, "application/json").status;
    };
    const QString list = QStringLiteral("http://uk.groups.yahoo.com/group/SimGroup1/messages/");
    // One case for each kind of failure: an HTTP error status, a body cut short, a redirect off
    // the service, a redirect to a file address, https with no tunnel, and a delay past the wait
    // limit.
    const struct Case {
        QString address;
        std::string fault;   // the rule that makes it fail (none: no rule)
        QString reason;      // the failed fetch's reason
        int waitLimitMs = 0; // a smaller page wait limit for this fetch
    } cases[] = {
        {"http://groups.yahoo.com/t/403", R"({"match":"groups.yahoo.com/t/403","status":403})",
         "HTTP 403 for http://groups.yahoo.com/t/403"},
        {"http://groups.yahoo.com/t/404", R"({"match":"groups.yahoo.com/t/404","status":404})",
         "HTTP 404 for http://groups.yahoo.com/t/404"},
        {"http://groups.yahoo.com/t/500", R"({"match":"groups.yahoo.com/t/500","status":500})",
         "HTTP 500 for http://groups.yahoo.com/t/500"},
        {list + "1", R"({"match":"uk.groups.yahoo.com/group/SimGroup1/messages/1","cutAfter":500})",
         "load failed for " + list + "1 (net::ERR_CONTENT_LENGTH_MISMATCH)"},
        {list + "2", R"({"match":"uk.groups.yahoo.com/group/SimGroup1/messages/2","redirect":"http://www.example.com/x"})",
         "left the service: http://www.example.com/x"},
        {list + "3", R"({"match":"uk.groups.yahoo.com/group/SimGroup1/messages/3","redirect":"file:///etc/hostname"})",
         "the browser's error page for " + list + "3 (net::ERR_UNSAFE_REDIRECT)"},
        // groupsim opens no tunnel for https, so the engine shows its own error page.
        {"https://login.yahoo.com/", "", "the browser's error page for https://login.yahoo.com/ "
                                         "(net::ERR_TUNNEL_CONNECTION_FAILED)"},
        {list + "4", R"({"match":"uk.groups.yahoo.com/group/SimGroup1/messages/4","delayMs":3000})",
         "page still loading after 0.4 s: " + list + "4", 400},
    };
    // Each reason must appear exactly once in the log, counted from this capture on.
    LogCapture log;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // The https case has no rule; its failure comes from the service itself.
        if (!c.fault.empty()) {
            ASSERT_EQ(addFault(c.fault), 200);
        }
        // A limit of 400 ms appears in the reason as "0.4 s".
        if (c.waitLimitMs)
            currentPacing().pageWaitLimit = std::chrono::milliseconds(c.waitLimitMs);
        // Starts non-empty to show that a failed fetch clears the lines.
        QStringList lines{QStringLiteral("stale")};
        EXPECT_FALSE(fetch(c.address, lines));
        // Reset to Pacing()'s default before the next case.
        currentPacing().pageWaitLimit = Pacing().pageWaitLimit;
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_EQ(m_lastError, c.reason);
        EXPECT_EQ(log.count(m_lastError), 1);
    }
    // None of the failed pages counted as a sign-in form.
    EXPECT_EQ(m_logins, 0);

    QStringList lines;
    // "messages/5" has no rule, so the fetch after all the failures succeeds and clears the error.
    EXPECT_TRUE(fetch(list + QStringLiteral("5"), lines)) << m_lastError.toStdString();
    EXPECT_EQ(m_lastError, QString());
    EXPECT_TRUE(joined(lines).contains(QLatin1String("/group/SimGroup1/message/")));
}
