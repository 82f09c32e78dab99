/*
 * Checks HttpStream against the fixture's loopback server. Each test builds a stream from an agent
 * name and a timeout, opens a URL, checks statusCode() or errorCode(), and then pulls the body
 * through readAll until a read returns zero or less. The recorded read sizes show how a clean end
 * (a final 0) differs from a broken transfer (a final -1). errorCode() stays 0 for any answer that
 * arrives whole, even a 404, and holds an errno value when the connection fails.
 */
#include "platform/http/http_stream.h"
#include "unit/http/http_fixture.h"

#include <cerrno>
#include <vector>

using namespace brindle;
using namespace brindle::test;

namespace {

class HttpStreamTest : public HttpFixture {
protected:
    static constexpr const char Agent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Win32)";

    // Reads the whole body in 1024-byte reads; sizes gets the count of every read.
    static QByteArray readAll(HttpStream &stream, std::vector<qint64> &sizes)
    {
        QByteArray body;
        char block[1024];
        for (;;) {
            // Every read result, including the last one, is recorded before the check, so
            // sizes.back() is always the value that ended the loop.
            const qint64 n = stream.read(block, sizeof block);
            sizes.push_back(n);
            // A read of 0 marks the end of the body and a negative read marks a failure; both end
            // the loop with the bytes gathered so far.
            if (n <= 0)
                return body;
            body.append(block, qsizetype(n));
        }
    }
};

TEST_F(HttpStreamTest, ReadsTheBodyInBlocks)
{
    HttpStream stream(QString::fromLatin1(Agent), 5000);
    ASSERT_TRUE(stream.open(m_server.url(QStringLiteral("/data/5000"))));
    EXPECT_EQ(stream.statusCode(), 200);
    std::vector<qint64> sizes;
    EXPECT_EQ(readAll(stream, sizes), pattern(5000));
    // 5000 bytes in 1024-byte reads: four full reads make 4096, the fifth gets the remaining 904,
    // and the sixth returns 0 for the end.
    EXPECT_EQ(sizes, (std::vector<qint64>{1024, 1024, 1024, 1024, 904, 0}));
    EXPECT_EQ(stream.errorCode(), 0);
    stream.close();
}

TEST_F(HttpStreamTest, SendsTheAgentName)
{
    HttpStream stream(QString::fromLatin1(Agent), 5000);
    ASSERT_TRUE(stream.open(m_server.url(QStringLiteral("/echo"))));
    std::vector<qint64> sizes;
    EXPECT_EQ(echoedHeader(readAll(stream, sizes), QStringLiteral("User-Agent")), QString::fromLatin1(Agent));
}

// A large body read slowly, 1024 bytes at a time: the transfer pauses and resumes
// while the caller catches up, and no byte is lost or repeated.
TEST_F(HttpStreamTest, LargeBodyArrivesWhole)
{
    HttpStream stream(QString::fromLatin1(Agent), 5000);
    // /data hands out at most 64 KiB per provider call, so this body spans 46 server blocks and
    // 2930 reads of up to 1024 bytes before the closing 0.
    ASSERT_TRUE(stream.open(m_server.url(QStringLiteral("/data/3000000"))));
    std::vector<qint64> sizes;
    EXPECT_EQ(readAll(stream, sizes), pattern(3000000));
    EXPECT_EQ(sizes.back(), 0);
}

TEST_F(HttpStreamTest, ErrorAnswerIsABodyLikeAnyOther)
{
    HttpStream stream(QString::fromLatin1(Agent), 5000);
    ASSERT_TRUE(stream.open(m_server.url(QStringLiteral("/status/404"))));
    EXPECT_EQ(stream.statusCode(), 404);
    std::vector<qint64> sizes;
    EXPECT_EQ(readAll(stream, sizes), QByteArray("error page 404"));
    EXPECT_EQ(stream.errorCode(), 0);
}

TEST_F(HttpStreamTest, BrokenTransferEndsWithAFailedRead)
{
    HttpStream stream(QString::fromLatin1(Agent), 5000);
    ASSERT_TRUE(stream.open(m_server.url(QStringLiteral("/cut"))));
    std::vector<qint64> sizes;
    const QByteArray body = readAll(stream, sizes);
    // /cut announces 100000 bytes but stops after four 10000-byte blocks, so the last read must be
    // -1 and the body must be shorter than announced.
    EXPECT_EQ(sizes.back(), -1);
    EXPECT_LT(body.size(), 100000);
    EXPECT_NE(stream.errorCode(), 0);
}

TEST_F(HttpStreamTest, NoAnswerFailsToOpen)
{
    // 300 is short enough that /slow, which holds its answer until TearDown, cannot answer within
    // it.
    HttpStream slow(QString::fromLatin1(Agent), 300);
    EXPECT_FALSE(slow.open(m_server.url(QStringLiteral("/slow"))));
    EXPECT_EQ(slow.errorCode(), ETIMEDOUT);

    // Starting and then stopping a server gives a port that was free a moment ago and now has no
    // listener, so connecting to it is refused.
    LoopbackServer closed;
    closed.start();
    const QString url = closed.url(QStringLiteral("/hello"));
    closed.stop();
    HttpStream refused(QString::fromLatin1(Agent), 5000);
    EXPECT_FALSE(refused.open(url));
    EXPECT_EQ(refused.errorCode(), ECONNREFUSED);
    char block[1024];
    // A stream that failed to open still answers read() with -1 and not with 0, so a caller cannot
    // mistake it for an empty body.
    EXPECT_EQ(refused.read(block, sizeof block), -1);
}

} // namespace
