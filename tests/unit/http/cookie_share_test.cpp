/*
 * Tests the process-wide CookieShare store against a loopback server acting as HTTP proxy for the
 * service's host names. Each test puts cookies in, fetches an echo page with HttpClient and reads
 * back the Cookie header the server received. This checks matching by domain, host, path, expiry
 * and validity end to end. SetUp routes requests through the proxy, and TearDown restores direct
 * connections.
 */
#include "platform/http/cookie_share.h"
#include "platform/http/http_client.h"
#include "unit/http/http_fixture.h"

#include <QDateTime>

using namespace brindle;
using namespace brindle::test;

namespace {

// Requests for the service's host names reach the loopback server as their proxy.
class CookieShareTest : public HttpFixture {
protected:
    void SetUp() override
    {
        HttpFixture::SetUp();
        // Names like groups.yahoo.com reach the local server only because requests go through this
        // proxy.
        useProxy(m_server.proxy());
    }
    void TearDown() override
    {
        // Switched back before the base TearDown so later tests in the process connect directly.
        useDirectConnections();
        HttpFixture::TearDown();
    }

    // The cookies a request for url carried, as sorted "name=value" entries.
    static QStringList cookiesSentTo(const QString &url)
    {
        HttpClient client;
        client.setTimeout(5000);
        EXPECT_TRUE(client.get(url)) << url.toStdString() << " " << client.errorCode();
        QStringList cookies;
        // The echo body repeats each received header. With no Cookie header the split yields
        // nothing and the list stays empty.
        for (const QString &part : echoedHeader(client.body(), QStringLiteral("Cookie")).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            cookies << part.trimmed();
        // Sorting makes the comparison independent of the order in which cookies were sent.
        cookies.sort();
        return cookies;
    }

    // Value is name plus "-value", so a wrong cookie shows in the expected strings.
    static QNetworkCookie cookie(const char *name, const char *domain, const char *path = "/", int daysToLive = 0)
    {
        QNetworkCookie cookie(name, QByteArray(name) + "-value");
        cookie.setDomain(QString::fromLatin1(domain));
        cookie.setPath(QString::fromLatin1(path));
        // A zero daysToLive leaves no expiration, giving a session cookie; a positive count gives
        // a persistent one.
        if (daysToLive)
            cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(daysToLive));
        return cookie;
    }
};

TEST_F(CookieShareTest, RequestsGoThroughTheProxyFromTheEnvironment)
{
    HttpClient client;
    ASSERT_TRUE(client.get(QStringLiteral("http://groups.yahoo.com/group/pets/echo")));
    EXPECT_EQ(echoedHeader(client.body(), QStringLiteral("Host")), QStringLiteral("groups.yahoo.com"));
    // The request line carries the full absolute address, as a proxy receives it.
    EXPECT_TRUE(client.body().startsWith("path: http://groups.yahoo.com/group/pets/echo"));
}

TEST_F(CookieShareTest, CookiesGoToTheHostsAndPathsTheyMatch)
{
    CookieShare &share = CookieShare::instance();
    share.setCookie(cookie("wide", ".yahoo.com"));                    // every host below yahoo.com
    share.setCookie(cookie("hostonly", "groups.yahoo.com"));          // that host alone
    // No domain of its own: the origin host passed here decides where it goes.
    share.setCookie(cookie("origin", "", "/"), QStringLiteral("login.yahoo.com")); // domain from its origin
    share.setCookie(cookie("grouppath", ".yahoo.com", "/group"));     // only below /group

    const struct {
        const char *url;
        QStringList expected;
    } cases[] = {
        {"http://groups.yahoo.com/echo", {"hostonly=hostonly-value", "wide=wide-value"}},
        {"http://groups.yahoo.com/group/pets/echo",
         {"grouppath=grouppath-value", "hostonly=hostonly-value", "wide=wide-value"}},
        {"http://photos.groups.yahoo.com/echo", {"wide=wide-value"}},
        {"http://login.yahoo.com/echo", {"origin=origin-value", "wide=wide-value"}},
        {"http://yahoo.com/echo", {"wide=wide-value"}},
        {"http://notyahoo.com/echo", {}},
        {"http://xa.yimg.com/echo", {}},
    };
    // photos.groups.yahoo.com gets only "wide", because a host-only cookie skips subdomains.
    // notyahoo.com gets nothing despite sharing the suffix text.
    for (const auto &c : cases)
        EXPECT_EQ(cookiesSentTo(QString::fromLatin1(c.url)), c.expected) << c.url;
}

TEST_F(CookieShareTest, ClearingSessionCookiesKeepsPersistentOnes)
{
    CookieShare &share = CookieShare::instance();
    share.setCookie(cookie("session", ".yahoo.com"));
    share.setCookie(cookie("persistent", ".yahoo.com", "/", 30));
    const QString url = QStringLiteral("http://groups.yahoo.com/echo");
    EXPECT_EQ(cookiesSentTo(url), QStringList({"persistent=persistent-value", "session=session-value"}));

    // Only "session" has no expiration, so only it goes.
    share.clearSessionCookies();
    EXPECT_EQ(cookiesSentTo(url), QStringList{"persistent=persistent-value"});

    share.clearAll();
    EXPECT_EQ(cookiesSentTo(url), QStringList());
}

TEST_F(CookieShareTest, ReplacingAndRemovingOneCookie)
{
    CookieShare &share = CookieShare::instance();
    share.setCookie(cookie("keep", ".yahoo.com"));
    QNetworkCookie login = cookie("login", ".yahoo.com", "/", 1);
    share.setCookie(login);
    login.setValue("second");
    // The store now holds "login" once, with value "second".
    share.setCookie(login); // same name, domain and path: replaces
    const QString url = QStringLiteral("http://groups.yahoo.com/echo");
    EXPECT_EQ(cookiesSentTo(url), QStringList({"keep=keep-value", "login=second"}));

    share.removeCookie(login);
    EXPECT_EQ(cookiesSentTo(url), QStringList{"keep=keep-value"});
}

TEST_F(CookieShareTest, CookiesFromAnswersAreKeptForLaterRequests)
{
    HttpClient setter;
    // This answer carries a Set-Cookie that the store captures for the next requests.
    ASSERT_TRUE(setter.get(QStringLiteral("http://groups.yahoo.com/set-cookie")));
    EXPECT_EQ(cookiesSentTo(QStringLiteral("http://groups.yahoo.com/echo")), QStringList{"fromserver=1"});
    // The cookie from groups.yahoo.com is not sent to login.yahoo.com.
    EXPECT_EQ(cookiesSentTo(QStringLiteral("http://login.yahoo.com/echo")), QStringList());
}

TEST_F(CookieShareTest, CookiesThatCannotBeStoredAreIgnored)
{
    CookieShare &share = CookieShare::instance();
    // With no domain and no origin host it cannot be matched to any request.
    share.setCookie(QNetworkCookie("nodomain", "x"));                 // neither domain nor origin
    share.setCookie(cookie("bad\tname", ".yahoo.com"));
    QNetworkCookie broken = cookie("broken", ".yahoo.com");
    broken.setValue("a\nb");
    share.setCookie(broken);
    // None of the three is stored, so no Cookie header arrives at all.
    EXPECT_EQ(cookiesSentTo(QStringLiteral("http://groups.yahoo.com/echo")), QStringList());
}

} // namespace
