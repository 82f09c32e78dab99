/*
 * Tests HttpClient against the fixture's loopback server. get keeps the body in memory, while
 * getToFile writes it to a target path. Results are read afterwards through errorCode, statusCode,
 * body, rawHeaders and bytesReceived. errorCode is 0 on success, the HTTP status for error
 * answers, or an errno value for local and network failures. File tests also list the scratch
 * folder, so a failed or declined download must leave no file and no part file behind.
 */
#include "platform/http/http_client.h"
#include "unit/http/http_fixture.h"

#include <cerrno>

using namespace brindle;
using namespace brindle::test;

namespace {

class HttpClientTest : public HttpFixture {};

TEST_F(HttpClientTest, GetIntoMemory)
{
    HttpClient client;
    client.setTimeout(5000);
    ASSERT_TRUE(client.get(m_server.url(QStringLiteral("/hello"))));
    EXPECT_EQ(client.errorCode(), 0);
    EXPECT_EQ(client.statusCode(), 200);
    EXPECT_EQ(client.body(), QByteArray("Hello, world"));
    EXPECT_EQ(client.bodyText(), QStringLiteral("Hello, world"));
    // Counts body bytes only: 12 for "Hello, world".
    EXPECT_EQ(client.bytesReceived(), 12);
    EXPECT_TRUE(client.rawHeaders().startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(client.rawHeaders().contains("Content-Length: 12\r\n"));

    HttpClient latin1;
    ASSERT_TRUE(latin1.get(m_server.url(QStringLiteral("/latin1"))));
    EXPECT_EQ(latin1.bodyText(), QStringLiteral("caf\u00e9"));
}

TEST_F(HttpClientTest, AnAnswerTooLongForMemoryFailsButFitsInAFile)
{
    // One byte over the in-memory limit.
    const qsizetype tooLong = HttpClient::kLongestBodyInMemory + 1;
    HttpClient client;
    client.setTimeout(20000);
    EXPECT_FALSE(client.get(m_server.url(QStringLiteral("/data/%1").arg(tooLong))));
    EXPECT_EQ(client.errorCode(), EFBIG);
    // Whatever was kept before the limit tripped never exceeds it.
    EXPECT_LE(client.body().size(), HttpClient::kLongestBodyInMemory);
    HttpClient toFile;
    toFile.setTimeout(20000);
    // The same length succeeds into a file; the limit applies to memory only.
    EXPECT_TRUE(toFile.getToFile(m_server.url(QStringLiteral("/data/%1").arg(tooLong)), m_scratch.filePath("big.bin")));
}

TEST_F(HttpClientTest, GetIntoFileReplacesOlderFileAndLeavesNothingElse)
{
    const QString target = scratchPath(QStringLiteral("big.bin"));
    // An existing file with other content, so replacement is actually checked.
    writeFile(target, "an older copy");
    HttpClient client;
    client.setTimeout(5000);
    ASSERT_TRUE(client.getToFile(m_server.url(QStringLiteral("/data/3000000")), target)) << client.errorCode();
    EXPECT_EQ(client.errorCode(), 0);
    EXPECT_EQ(client.bytesReceived(), 3000000);
    EXPECT_TRUE(client.body().isEmpty()); // the body went to disk only
    EXPECT_EQ(readFile(target), pattern(3000000));
    // Only the target remains: no temporary or part file.
    EXPECT_EQ(scratchEntries(), QStringList{QStringLiteral("big.bin")});
}

TEST_F(HttpClientTest, EmptyBodyGivesEmptyFile)
{
    const QString target = scratchPath(QStringLiteral("empty.txt"));
    // The old content must be replaced by an empty file, not kept.
    writeFile(target, "old");
    HttpClient client;
    ASSERT_TRUE(client.getToFile(m_server.url(QStringLiteral("/empty")), target));
    EXPECT_EQ(readFile(target), QByteArray());
    EXPECT_EQ(scratchEntries(), QStringList{QStringLiteral("empty.txt")});
}

// Every failing download: no file appears, an older file keeps its content, and no
// part file stays behind.
TEST_F(HttpClientTest, FailedDownloadsKeepOlderFilesAndLeaveNoTrace)
{
    // Starting and stopping a server yields a port nothing listens on, which gives ECONNREFUSED.
    LoopbackServer closed;
    closed.start();
    const QString refused = closed.url(QStringLiteral("/hello"));
    closed.stop();

    // For /cut the test does not pin the exact errno, only that one is reported.
    constexpr int anySystemError = -1;
    const struct {
        QString url;
        int error;
        int status;
        // /slow overrides this with 400 ms, so its time-out trips quickly.
        qint64 timeoutMs = 5000;
    } cases[] = {
        {m_server.url(QStringLiteral("/status/403")), 403, 403},
        {m_server.url(QStringLiteral("/status/404")), 404, 404},
        {m_server.url(QStringLiteral("/status/500")), 500, 500},
        {m_server.url(QStringLiteral("/cut")), anySystemError, 200},
        {m_server.url(QStringLiteral("/slow")), ETIMEDOUT, 0, 400},
        {m_server.url(QStringLiteral("/loop")), ELOOP, 302},
        {refused, ECONNREFUSED, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const QString older = scratchPath(QStringLiteral("older.jpg"));
        const QString fresh = scratchPath(QStringLiteral("fresh.jpg"));
        writeFile(older, "good file of an earlier run");
        // Each case runs over an existing file and onto a new name.
        for (const QString &target : {older, fresh}) {
            HttpClient client;
            client.setTimeout(c.timeoutMs);
            EXPECT_FALSE(client.getToFile(c.url, target));
            if (c.error == anySystemError) {
                EXPECT_NE(client.errorCode(), 0);
                EXPECT_LT(client.errorCode(), 200); // an errno value, not a status
            } else {
                EXPECT_EQ(client.errorCode(), c.error);
            }
            EXPECT_EQ(client.statusCode(), c.status);
        }
        EXPECT_EQ(readFile(older), QByteArray("good file of an earlier run"));
        // fresh.jpg was never created and older.jpg is untouched.
        EXPECT_EQ(scratchEntries(), QStringList{QStringLiteral("older.jpg")});
    }
}

TEST_F(HttpClientTest, ErrorAnswerIntoMemoryKeepsItsBody)
{
    // Unlike downloads to file, an error answer into memory keeps its body: "error page 404".
    for (const int status : {403, 404, 500}) {
        HttpClient client;
        EXPECT_FALSE(client.get(m_server.url(QStringLiteral("/status/%1").arg(status))));
        EXPECT_EQ(client.errorCode(), status);
        EXPECT_EQ(client.statusCode(), status);
        EXPECT_EQ(client.body(), QByteArray("error page ") + QByteArray::number(status));
    }
}

TEST_F(HttpClientTest, UnusableAddressesFailWithoutRequest)
{
    // Malformed text, schemes other than HTTP and the empty string all fail before any connection,
    // with EINVAL.
    for (const char *url : {"not an address", "file:///etc/passwd", "ftp://127.0.0.1/x", ""}) {
        HttpClient client;
        EXPECT_FALSE(client.get(QString::fromLatin1(url))) << url;
        EXPECT_EQ(client.errorCode(), EINVAL) << url;
    }
}

TEST_F(HttpClientTest, MissingFolderFailsWithItsSystemError)
{
    HttpClient client;
    // Missing folders are not created, so opening the target fails with ENOENT.
    EXPECT_FALSE(client.getToFile(m_server.url(QStringLiteral("/hello")), scratchPath(QStringLiteral("no/such/dir/f.txt"))));
    EXPECT_EQ(client.errorCode(), ENOENT);
    EXPECT_TRUE(scratchEntries().isEmpty());
}

TEST_F(HttpClientTest, RedirectsReportTheFinalAnswer)
{
    HttpClient client;
    int handlerStatus = 0;
    int handlerCalls = 0;
    // Returning true accepts the body.
    client.setHeaderHandler([&](int status) {
        handlerStatus = status;
        ++handlerCalls;
        return true;
    });
    ASSERT_TRUE(client.get(m_server.url(QStringLiteral("/redirect/3"))));
    EXPECT_EQ(client.statusCode(), 200);
    EXPECT_EQ(client.body(), QByteArray("arrived"));
    EXPECT_TRUE(client.rawHeaders().startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(client.rawHeaders().contains("X-Final: yes"));
    // rawHeaders hold only the final answer, so no Location from the redirects.
    EXPECT_FALSE(client.rawHeaders().contains("Location"));
    // One call, for the final 200, not one per redirect.
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(handlerStatus, 200);

    HttpClient longest; // ten redirects are followed
    EXPECT_TRUE(longest.get(m_server.url(QStringLiteral("/redirect/10"))));
}

TEST_F(HttpClientTest, SendsOnlyReferrerAgentAndWhatHttpNeeds)
{
    HttpClient client;
    const QString referrer = QStringLiteral("http://groups.yahoo.com/group/pets/files/Dogs/");
    client.setReferrer(referrer);
    ASSERT_TRUE(client.get(m_server.url(QStringLiteral("/echo"))));
    const QByteArray echo = client.body();
    EXPECT_EQ(echoedHeader(echo, QStringLiteral("Referer")), referrer);
    EXPECT_EQ(echoedHeader(echo, QStringLiteral("User-Agent")), QString::fromLatin1(HttpClient::userAgent()));
    EXPECT_TRUE(HttpClient::userAgent().startsWith("Brindle/"));
    // Every echoed line except the path line is a header. Any name outside these four fails the
    // test.
    for (const QByteArray &line : echo.split('\n')) {
        if (line.isEmpty() || line.startsWith("path: "))
            continue;
        const QString name = QString::fromUtf8(line.left(line.indexOf(':'))).toLower();
        EXPECT_TRUE(QStringList({"host", "user-agent", "accept", "referer"}).contains(name)) << line.constData();
    }
}

TEST_F(HttpClientTest, DeclinedBodyIsSuccessWhateverTheStatus)
{
    const QString target = scratchPath(QStringLiteral("probe.bin"));
    for (const int status : {200, 404}) {
        HttpClient client;
        int seen = 0;
        client.setHeaderHandler([&](int s) {
            seen = s;
            // Returning false declines the body.
            return false;
        });
        const QString path = status == 200 ? QStringLiteral("/data/50000") : QStringLiteral("/status/404");
        // A 404 still counts as success because its body was declined.
        EXPECT_TRUE(client.getToFile(m_server.url(path), target)) << status;
        EXPECT_EQ(seen, status);
        EXPECT_EQ(client.errorCode(), 0);
        EXPECT_EQ(client.statusCode(), status);
        // Nothing read and no file created.
        EXPECT_EQ(client.bytesReceived(), 0);
        EXPECT_TRUE(scratchEntries().isEmpty());
    }

    // A size probe reads Content-Length from the headers of the declined answer.
    HttpClient probe;
    probe.setHeaderHandler([](int) { return false; });
    EXPECT_TRUE(probe.get(m_server.url(QStringLiteral("/data/50000"))));
    EXPECT_TRUE(probe.rawHeaders().contains("Content-Length: 50000\r\n"));
    EXPECT_TRUE(probe.body().isEmpty());
}

TEST_F(HttpClientTest, AcceptedErrorAnswerStillFails)
{
    HttpClient client;
    // Accepting the body does not turn a 404 into success, and no file is created.
    client.setHeaderHandler([](int) { return true; });
    EXPECT_FALSE(client.getToFile(m_server.url(QStringLiteral("/status/404")), scratchPath(QStringLiteral("x"))));
    EXPECT_EQ(client.errorCode(), 404);
    EXPECT_TRUE(scratchEntries().isEmpty());
}

// The time-out bounds each wait for data, not the whole transfer: a body that keeps
// arriving (2 s in all, a piece every 100 ms) outlasts an 800 ms time-out.
TEST_F(HttpClientTest, SteadyTransferOutlastsTheTimeOut)
{
    HttpClient client;
    client.setTimeout(800);
    const QString target = scratchPath(QStringLiteral("slowly.bin"));
    ASSERT_TRUE(client.getToFile(m_server.url(QStringLiteral("/trickle")), target)) << client.errorCode();
    // 10000 bytes in all arrive whole despite the 800 ms time-out.
    EXPECT_EQ(readFile(target), pattern(10000));
}

} // namespace
