// The offline index in the real browser engine, loaded from file:// with the pages'
// own script on, in a page and profile of the test's own: the counts, the message
// list's filter, a thread, the archive's search box, and messages that try to run
// script.
#include "archive/archive_indexer.h"
#include "groupsim/fixture_loader.h"
#include "platform/files/safe_path.h"
#include "support/archive_fixture.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <gtest/gtest.h>

namespace brindle {
namespace {

// Records what a page's script says (alerts and console lines), which no page of
// the index should ever do.
class RecordingPage : public QWebEnginePage {
public:
    // The page is created in the profile it is given, and SetUp passes the test's own profile.
    explicit RecordingPage(QWebEngineProfile *profile) : QWebEnginePage(profile) {}
    // The message of each alert() call, in the order the calls came.
    QStringList alerts;
    // Console lines of every level; the search test looks through them for refusals.
    QStringList console;

protected:
    // These overrides record instead of showing anything, so a test can assert on script activity
    // after the fact.
    void javaScriptAlert(const QUrl &, const QString &message) override { alerts.append(message); }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        console.append(message);
    }
};

// A message whose From, Subject and body each carry a script tag and an img with onerror. If a
// page rendered it as HTML, img elements or alerts would appear, and the tests check for both.
const QByteArray kHostile = "From: \"<script>alert('from')</script>\" <x@example.com>\r\n"
                            "Subject: <script>alert('subject')</script> \"><img src=x onerror=alert(1)>\r\n"
                            "Date: Mon, 5 Jan 2004 10:00:00 +0000\r\nMessage-ID: <h1@example.com>\r\n\r\n"
                            "</pre><script>alert('body')</script>\"><img src=x onerror=alert(2)>\r\n";

// The archive is built once per suite: two groups from the demo fixture (one stored as mail, one
// as pages in the old layout) and a Hostile group of two messages, which are then indexed. Each
// test gets a new profile and page.
class IndexPages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString why;
        auto loaded = groupsim::loadFixtureFile(QStringLiteral(BRINDLE_SOURCE_DIR "/tools/groupsim/fixtures/demo.json"), &why);
        ASSERT_TRUE(loaded) << why.toStdString();
        // The loaded fixture is moved into a heap object so the static pointer outlives
        // SetUpTestSuite; TearDownTestSuite deletes it.
        data = new groupsim::SimData(std::move(*loaded));
        archive = new QTemporaryDir;
        ASSERT_TRUE(test::writeGroup(archive->path(), *data->group("NightOwlsClub"), test::StoredAs::Mail));
        ASSERT_TRUE(test::writeGroup(archive->path(), *data->group("VintageRadio"), test::StoredAs::Page, test::Layout::Old));
        ASSERT_TRUE(test::writeBytes(test::messagesFolder(archive->path(), QStringLiteral("Hostile")) + QStringLiteral("/0000001.eml"), kHostile));
        ASSERT_TRUE(test::writeBytes(test::messagesFolder(archive->path(), QStringLiteral("Hostile")) + QStringLiteral("/0000002.eml"),
                                     QByteArray(kHostile).replace("<h1@", "<h2@").replace("Subject: ", "Subject: Re: ")
                                         .replace("Message-ID", "In-Reply-To: <h1@example.com>\r\nMessage-ID")));
        // This update writes the index pages that the tests load. A failing ASSERT here only
        // returns from SetUpTestSuite.
        const IndexReport report = ArchiveIndexer(archive->path()).update();
        ASSERT_TRUE(report.ok) << report.error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete archive;
        archive = nullptr;
        delete data;
        data = nullptr;
    }

    void SetUp() override
    {
        m_profile = new QWebEngineProfile; // off the record: nothing of the test stays
        m_page = new RecordingPage(m_profile);
        // JavaScript is switched on explicitly because the index pages fill their lists by script.
        m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    }
    void TearDown() override
    {
        // The page uses the profile, so it is deleted before the profile.
        delete m_page;
        delete m_profile;
    }

    static QUrl fileUrl(const QString &relative)
    {
        // The fragment is cut off before fromLocalFile, which would otherwise take '#' as part of
        // the file name, and is set back afterwards. For example, "thread.html#t=3&m=3" gives
        // .../thread.html with the fragment "t=3&m=3".
        QUrl url = QUrl::fromLocalFile(archive->path() + QLatin1Char('/') + relative.section(QLatin1Char('#'), 0, 0));
        if (relative.contains(QLatin1Char('#')))
            url.setFragment(relative.section(QLatin1Char('#'), 1));
        return url;
    }

    bool load(const QString &relative)
    {
        // Runs a local event loop until loadFinished fires or 30 s pass. On a timeout, ok stays
        // false.
        QEventLoop loop;
        bool ok = false;
        QObject::connect(m_page, &QWebEnginePage::loadFinished, &loop, [&](bool finished) {
            ok = finished;
            loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        m_page->load(fileUrl(relative));
        loop.exec();
        return ok;
    }

    QVariant evaluate(const QString &script)
    {
        QEventLoop loop;
        QVariant result;
        // The callback arrives through the event loop, so the loop waits for it. After 10 s
        // without a result, an invalid QVariant is returned, which reads as false, 0 or "" in the
        // callers.
        m_page->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return result;
    }

    // Polls the expression until it is true, at most 10 s.
    bool waitFor(const QString &expression)
    {
        for (int i = 0; i < 100; ++i) {
            // "!!(…)" turns any value into a boolean. An expression that throws gives no true
            // result either, so polling goes on.
            if (evaluate(QStringLiteral("!!(%1)").arg(expression)).toBool())
                return true;
            QEventLoop pause;
            QTimer::singleShot(100, &pause, &QEventLoop::quit);
            pause.exec();
        }
        return false;
    }

    QString text(const QString &selector)
    {
        // A missing element becomes {}, whose textContent is undefined, so the call gives ""
        // instead of failing. The selector is placed inside single quotes, so it must not contain
        // one.
        return evaluate(QStringLiteral("(document.querySelector('%1') || {}).textContent || ''").arg(selector)).toString();
    }

    static groupsim::SimData *data;
    static QTemporaryDir *archive;
    QWebEngineProfile *m_profile = nullptr;
    RecordingPage *m_page = nullptr;
};

groupsim::SimData *IndexPages::data = nullptr;
QTemporaryDir *IndexPages::archive = nullptr;

TEST_F(IndexPages, GroupPageListsFiltersAndThreads)
{
    const groupsim::SimGroup &owls = *data->group("NightOwlsClub");
    ASSERT_TRUE(load(QStringLiteral(".brindle/pages/NightOwlsClub/index.html")));
    // The message list is filled by script after loading, so the test waits for more rows than the
    // header.
    ASSERT_TRUE(waitFor(QStringLiteral("document.querySelectorAll('#message-list tr').length > 1")));
    EXPECT_EQ(text(QStringLiteral("#message-count")), QStringLiteral("%1 messages").arg(owls.messages.size()));
    // One row per message plus the header row.
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelectorAll('#message-list tr').length")).toInt(),
              int(owls.messages.size()) + 1);

    // The filter by subject and sender.
    const QString subject = QString::fromStdString(owls.messages.begin()->second.subject);
    // The expected count mirrors the page's filter: a message matches when "subject author"
    // contains the text, ignoring case.
    int expected = 0;
    for (const auto &[number, message] : owls.messages)
        expected += QString::fromStdString(message.subject + " " + message.author).contains(subject, Qt::CaseInsensitive) ? 1 : 0;
    // The subject becomes a JavaScript string literal by encoding a one-element JSON array and
    // cutting off the brackets, so quotes in it cannot break the script. Setting value fires no
    // event by itself, which is why 'input' is dispatched.
    evaluate(QStringLiteral("var f = document.getElementById('message-filter'); f.value = %1; "
                            "f.dispatchEvent(new Event('input'));")
                 .arg(QString::fromUtf8(QJsonDocument(QJsonArray{subject}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
    EXPECT_EQ(text(QStringLiteral("#message-count")),
              QStringLiteral("%1 of %2 messages shown, filtered by subject or sender").arg(expected).arg(owls.messages.size()));
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelectorAll('#message-list tr').length")).toInt(), expected + 1);
    // The thread list is filled separately from the message list, so it is waited for on its own.
    EXPECT_TRUE(waitFor(QStringLiteral("document.querySelectorAll('#thread-list tr').length > 1")));
    EXPECT_TRUE(m_page->alerts.isEmpty());
}

TEST_F(IndexPages, AThreadShowsItsConversationInOrder)
{
    const groupsim::SimGroup &radio = *data->group("VintageRadio");
    // begin() of the ordered message map gives the lowest message number.
    const int first = radio.messages.begin()->first; // the fixture's second message answers the first
    // The fragment passes both the thread and the message to show.
    ASSERT_TRUE(load(QStringLiteral(".brindle/pages/VintageRadio/thread.html#t=%1&m=%1").arg(first)));
    // The test relies on the page setting data-ready on body once the thread is drawn.
    ASSERT_TRUE(waitFor(QStringLiteral("document.body.getAttribute('data-ready') === 'true'")));
    const int shown = evaluate(QStringLiteral("document.querySelectorAll('article.message').length")).toInt();
    EXPECT_GE(shown, 2);
    EXPECT_EQ(text(QStringLiteral("#thread-subject")), QString::fromStdString(radio.messages.begin()->second.subject));
    const QString firstText = text(QStringLiteral("article.message pre"));
    EXPECT_TRUE(firstText.contains(QStringLiteral("Welcome to Vintage Radio"))) << firstText.toStdString();
    // Each article id is one leading character followed by the message number. slice(1) drops that
    // character, and the numbers must come out ascending.
    const QVariant numbers = evaluate(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('article.message'), "
                                                     "function (a) { return parseInt(a.id.slice(1), 10); })"));
    QList<int> order;
    for (const QVariant &n : numbers.toList())
        order.append(n.toInt());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(IndexPages, TheArchiveSearchBoxFindsBySubjectAndSender)
{
    ASSERT_TRUE(load(QStringLiteral("index.html")));
    // Three groups are in the archive: NightOwlsClub, VintageRadio and Hostile.
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelectorAll('tr[data-group]').length")).toInt(), 3);
    evaluate(QStringLiteral("var b = document.getElementById('archive-search'); b.value = 'mary'; b.dispatchEvent(new Event('input'));"));
    ASSERT_TRUE(waitFor(QStringLiteral("/holds the words/.test(document.getElementById('search-status').textContent)")));
    // Only the two fixture groups are counted; the Hostile messages contain no "mary" in their
    // subject or sender.
    int expected = 0;
    for (const char *name : {"NightOwlsClub", "VintageRadio"}) {
        for (const auto &[number, message] : data->group(name)->messages)
            expected += QString::fromStdString(message.subject + " " + message.author).contains(QStringLiteral("mary"), Qt::CaseInsensitive) ? 1 : 0;
    }
    // This guards against a fixture in which no message matches, which would make the count check
    // prove nothing.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelectorAll('#search-results li').length")).toInt(), expected);
    // Console lines containing "Refused" would show the engine declining something the page asked
    // for.
    EXPECT_TRUE(m_page->console.filter(QStringLiteral("Refused")).isEmpty()) << m_page->console.join(QLatin1Char('\n')).toStdString();
}

TEST_F(IndexPages, MessagesThatTryToRunScriptRenderAsText)
{
    const QString subject = QStringLiteral("<script>alert('subject')</script> \"><img src=x onerror=alert(1)>");
    ASSERT_TRUE(load(QStringLiteral(".brindle/pages/Hostile/index.html")));
    ASSERT_TRUE(waitFor(QStringLiteral("document.querySelectorAll('#message-list tr').length > 1")));
    // nth-child(2) is the first message row after the header, where column 4 is the subject and
    // column 3 the sender. Matching the raw markup as textContent shows it was inserted as text.
    EXPECT_EQ(text(QStringLiteral("#message-list tr:nth-child(2) td:nth-child(4)")), subject);
    // Only the display name of the From header is shown, without the address.
    EXPECT_EQ(text(QStringLiteral("#message-list tr:nth-child(2) td:nth-child(3)")), QStringLiteral("<script>alert('from')</script>"));
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelectorAll('img').length")).toInt(), 0);

    ASSERT_TRUE(load(QStringLiteral(".brindle/pages/Hostile/thread.html#t=1&m=2")));
    ASSERT_TRUE(waitFor(QStringLiteral("document.body.getAttribute('data-ready') === 'true'")));
    // The reply built in SetUpTestSuite joins the first message in thread 1.
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelectorAll('article.message').length")).toInt(), 2);
    EXPECT_TRUE(text(QStringLiteral("article.message pre")).contains(QStringLiteral("<script>alert('body')</script>")));
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelectorAll('img').length")).toInt(), 0);
    // Inline script elements would include any created from message text; only scripts loaded by
    // src are expected.
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelectorAll('script:not([src])').length")).toInt(), 0);
    EXPECT_TRUE(m_page->alerts.isEmpty()) << m_page->alerts.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace brindle
