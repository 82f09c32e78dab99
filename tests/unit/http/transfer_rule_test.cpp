// The one rule every stored transfer follows: what a file may be replaced with, and
// what a page may be, whatever the server sends.
#include "platform/http/cookie_share.h"
#include "platform/http/http_client.h"
#include "platform/http/http_stream.h"
#include "platform/http/transfer_rule.h"
#include "unit/http/http_fixture.h"
#include "unit/http/raw_answer_server.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace brindle {
namespace {

using test::RawAnswerServer;

// Builds a complete raw answer. Connection: close always comes last among the headers, so a body
// without any length ends only when the server closes.
QByteArray answer(const QByteArray &status, const QByteArray &headers, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

// A 200 answer with the given type and a Content-Length that exactly matches the body.
QByteArray withLength(const QByteArray &type, const QByteArray &body)
{
    return answer("200 OK", "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n",
                  body);
}

// A 302 with an empty body; the location may be absolute, relative or of another scheme.
QByteArray redirectTo(const QByteArray &location)
{
    return answer("302 Found", "Location: " + location + "\r\nContent-Length: 0\r\n", {});
}

// A body that begins like a PDF: 9 bytes of signature and 3000 filler bytes, 3009 in all.
const QByteArray kPdf = QByteArray("%PDF-1.4 ") + QByteArray(3000, 'p');
// A page with a password field whose form posts to the sign-in host that hosts() lists; the cases
// expect it to be judged a sign-in page however it is reached.
const QByteArray kSignIn = "<html><body><form action=\"http://login.example/config/login\" method=post>"
                           "<input name=login><input type=\"password\" name=passwd></form></body></html>";

class TransferRuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every request goes to m_server as its HTTP proxy, so the made-up host names in the cases
        // reach it, and the request line carries the full URL that the keys are matched against.
        test::useProxy(m_server.proxy());
        CookieShare::instance().clearAll();
        ASSERT_TRUE(m_scratch.isValid());
        m_server.answer("/file.pdf", withLength("application/pdf", kPdf));
        // The redirect stays on a listed service host and ends at the real file.
        m_server.answer("/hop-inside", redirectTo("http://files.example/file.pdf"));
        // A relative location, resolved against whichever host asked for it.
        m_server.answer("/hop-relative", redirectTo("/file.pdf"));
        // The target is the listed sign-in host.
        m_server.answer("/hop-sign-in", redirectTo("http://login.example/config/login?.done=x"));
        m_server.answer("/hop-away", redirectTo("http://elsewhere.example/file.pdf"));
        // A redirect to another scheme, which the cases expect to count as leaving the service.
        m_server.answer("/hop-file", redirectTo("file:///etc/hostname"));
        // The first hop stays on a service host and the second leaves it, so every hop has to be
        // judged, not only the first one.
        m_server.answer("/hop-twice", redirectTo("http://files.example/hop-away"));
        m_server.answer("/sign-in-form", withLength("text/html; charset=utf-8", kSignIn));
        m_server.answer("/interstitial", withLength("text/html", "<html><body><a href=\"/x\">Continue</a></body></html>"));
        // No Content-Type is sent, and the body itself is HTML.
        m_server.answer("/untyped-page", answer("200 OK", "Content-Length: 24\r\n", "<!DOCTYPE html><p>hi</p>"));
        // Announces 5000 bytes, sends 1000, and the server then closes the connection.
        m_server.answer("/short", answer("200 OK", "Content-Length: 5000\r\n", kPdf.left(1000)));
        // No length and no chunking, so only the close marks the end of the body.
        m_server.answer("/no-length", answer("200 OK", "Content-Type: application/pdf\r\n", kPdf));
        m_server.answer("/chunked-whole",
                        answer("200 OK", "Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"));
        // The chunked body breaks off inside its second chunk and never sends the final
        // zero-length chunk.
        m_server.answer("/chunked-cut", answer("200 OK", "Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n6\r\n wor"));
        m_server.answer("/missing", answer("404 Not Found", "Content-Length: 9\r\n", "not found"));
    }

    static TransferHosts hosts()
    {
        // The case that fetches files2.example expects host matching to ignore case against this
        // FILES2.example entry.
        return TransferHosts({QStringLiteral("files.example"), QStringLiteral("FILES2.example")},
                             {QStringLiteral("login.example")});
    }

    QString path(const QString &name) const { return m_scratch.path() + QLatin1Char('/') + name; }

    QStringList entries() const
    {
        return QDir(m_scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    RawAnswerServer m_server;
    QTemporaryDir m_scratch;
};

TEST_F(TransferRuleTest, AFileIsStoredOnlyWhenTheWholeAnswerIsWhatWasAskedFor)
{
    // The interstitial page is a fault when it is saved as a.pdf or photo.JPG, but it is stored as
    // page.htm, so the target name decides whether an HTML answer is what was asked for.
    const struct {
        const char *address;
        const char *name;     // the local file's name
        TransferFault fault;  // None: stored
        QByteArray stored;
    } cases[] = {
        {"http://files.example/file.pdf", "a.pdf", TransferFault::None, kPdf},
        {"http://files.example/hop-inside", "a.pdf", TransferFault::None, kPdf},
        {"http://files2.example/hop-relative", "a.pdf", TransferFault::None, kPdf},
        {"http://files.example/hop-sign-in", "a.pdf", TransferFault::SignInPage, {}},
        {"http://files.example/hop-away", "a.pdf", TransferFault::LeftService, {}},
        {"http://files.example/hop-twice", "a.pdf", TransferFault::LeftService, {}},
        {"http://files.example/hop-file", "a.pdf", TransferFault::LeftService, {}},
        {"http://elsewhere.example/file.pdf", "a.pdf", TransferFault::LeftService, {}},
        {"http://files.example/sign-in-form", "a.pdf", TransferFault::SignInPage, {}},
        {"http://files.example/sign-in-form", "page.html", TransferFault::SignInPage, {}},
        {"http://files.example/interstitial", "a.pdf", TransferFault::PageForFile, {}},
        {"http://files.example/interstitial", "photo.JPG", TransferFault::PageForFile, {}},
        {"http://files.example/untyped-page", "a.pdf", TransferFault::PageForFile, {}},
        {"http://files.example/interstitial", "page.htm", TransferFault::None,
         "<html><body><a href=\"/x\">Continue</a></body></html>"},
        {"http://files.example/short", "a.pdf", TransferFault::Incomplete, {}},
        {"http://files.example/no-length", "a.pdf", TransferFault::UnprovenEnd, {}},
        {"http://files.example/chunked-whole", "a.txt", TransferFault::None, "hello world"},
        {"http://files.example/chunked-cut", "a.txt", TransferFault::Incomplete, {}},
        {"http://files.example/missing", "a.pdf", TransferFault::HttpStatus, {}},
    };
    for (const auto &c : cases) {
        // Each case runs twice, once onto no file and once over an existing file, and the expected
        // fault decides the outcome both times.
        for (const bool overGood : {false, true}) {
            SCOPED_TRACE(std::string(c.address) + " as " + c.name + (overGood ? " over a good file" : " fresh"));
            const QString target = path(QString::fromLatin1(c.name));
            // Emptying the scratch folder first lets the last check see every leftover, such as a
            // partial or temporary file.
            for (const QString &entry : entries())
                QFile::remove(path(entry));
            if (overGood)
                test::writeFile(target, "good file of an earlier run");
            HttpClient client;
            client.setHosts(hosts());
            client.setTimeout(5000);
            const bool ok = client.getToFile(QString::fromLatin1(c.address), target);
            // On a mismatch, the fault's own text is printed to show which rule fired.
            EXPECT_EQ(client.fault(), c.fault) << transferFaultText(client.fault(), client.errorCode()).toStdString();
            // getToFile reports success exactly when no fault was recorded.
            EXPECT_EQ(ok, c.fault == TransferFault::None);
            if (ok)
                EXPECT_EQ(test::readFile(target), c.stored);
            else if (overGood)
                EXPECT_EQ(test::readFile(target), QByteArray("good file of an earlier run"));
            else
                EXPECT_FALSE(QFile::exists(target));
            // Only the target itself may remain: no partial or side files next to it, and nothing
            // at all after a fresh transfer fails.
            EXPECT_EQ(entries(), QFile::exists(target) ? QStringList{QString::fromLatin1(c.name)} : QStringList());
        }
    }
}

TEST_F(TransferRuleTest, APageIsRefusedWhenItAsksForASignInOrLeavesTheHosts)
{
    const struct {
        const char *address;
        TransferFault fault;
    } cases[] = {
        {"http://files.example/interstitial", TransferFault::None},
        {"http://files.example/no-length", TransferFault::None}, // a page need not be stored whole
        {"http://files.example/sign-in-form", TransferFault::SignInPage},
        {"http://files.example/hop-sign-in", TransferFault::SignInPage},
        {"http://files.example/hop-away", TransferFault::LeftService},
        {"http://files.example/short", TransferFault::Incomplete},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        HttpClient client;
        client.setHosts(hosts());
        client.setTimeout(5000);
        // get() returns true exactly when fault() comes back None.
        EXPECT_EQ(client.get(QString::fromLatin1(c.address)), c.fault == TransferFault::None);
        EXPECT_EQ(client.fault(), c.fault);
    }
}

TEST_F(TransferRuleTest, WithoutAHostListOnlyTheAnswerItselfIsJudged)
{
    // Without setHosts, the redirect to another host is followed and the file is stored, yet an
    // answer whose end cannot be proven is still refused.
    HttpClient client;
    client.setTimeout(5000);
    EXPECT_TRUE(client.getToFile(QStringLiteral("http://elsewhere.example/hop-away"), path(QStringLiteral("a.pdf"))));
    EXPECT_EQ(test::readFile(path(QStringLiteral("a.pdf"))), kPdf);
    EXPECT_FALSE(client.getToFile(QStringLiteral("http://elsewhere.example/no-length"), path(QStringLiteral("b.pdf"))));
    EXPECT_EQ(client.fault(), TransferFault::UnprovenEnd);
}

TEST_F(TransferRuleTest, TheStreamRefusesTheSameRedirectsAndTellsACutFromTheEnd)
{
    const struct {
        const char *address;
        TransferFault openFault; // None: the body can be read
        TransferFault readFault;
    } cases[] = {
        {"http://files.example/hop-inside", TransferFault::None, TransferFault::None},
        {"http://files.example/hop-sign-in", TransferFault::SignInPage, TransferFault::SignInPage},
        {"http://files.example/hop-away", TransferFault::LeftService, TransferFault::LeftService},
        {"http://files.example/short", TransferFault::None, TransferFault::Incomplete},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        // The stream takes the same host lists as the client, so redirects are judged while open()
        // runs and an early end is judged while reading.
        HttpStream stream(QStringLiteral("agent"), 5000);
        stream.setHosts(hosts());
        const bool opened = stream.open(QString::fromLatin1(c.address));
        EXPECT_EQ(opened, c.openFault == TransferFault::None);
        if (opened) {
            char block[512];
            qint64 read = 0;
            // Reads to the end; read is left at 0 after a proven end and below 0 after a failure.
            while ((read = stream.read(block, sizeof block)) > 0) {
            }
            EXPECT_EQ(read < 0, c.readFault != TransferFault::None);
        }
        // After a failed open, fault() already holds the reason that blocked the body; after a
        // clean read it stays None.
        EXPECT_EQ(stream.fault(), c.readFault);
    }
}

TEST(TransferRuleText, EveryFaultSaysWhyInWords)
{
    // HTTP faults put the status number into the text.
    EXPECT_EQ(transferFaultText(TransferFault::HttpStatus, 404), QStringLiteral("HTTP 404"));
    EXPECT_EQ(transferFaultText(TransferFault::LeftService, 0), QStringLiteral("left the service's hosts"));
    EXPECT_EQ(transferFaultText(TransferFault::SignInPage, 0), QStringLiteral("sign-in page"));
    EXPECT_EQ(transferFaultText(TransferFault::Incomplete, 0), QStringLiteral("incomplete answer"));
    // Network faults use the system's text for the error number passed in.
    EXPECT_EQ(transferFaultText(TransferFault::Network, ETIMEDOUT), QString::fromLocal8Bit(std::strerror(ETIMEDOUT)));
    // No fault gives no text, so a caller can tell success by an empty string.
    EXPECT_TRUE(transferFaultText(TransferFault::None, 0).isEmpty());
}

} // namespace
} // namespace brindle
