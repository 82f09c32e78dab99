/*
 * Stress test for concurrency. Eight worker threads each run twelve rounds of a file download, a
 * page fetch and an HttpStream read through the loopback proxy. Meanwhile a browser thread keeps
 * setting, removing and clearing session cookies in CookieShare. Failures are counted atomically
 * and checked after every thread joins.
 */
#include "platform/http/cookie_share.h"
#include "platform/http/http_client.h"
#include "platform/http/http_stream.h"
#include "unit/http/http_fixture.h"

#include <QDateTime>

#include <atomic>
#include <thread>
#include <vector>

using namespace brindle;
using namespace brindle::test;

namespace {

class HttpConcurrencyTest : public HttpFixture {
protected:
    void TearDown() override
    {
        // The test sets a proxy, so direct connections are restored before the base TearDown.
        useDirectConnections();
        HttpFixture::TearDown();
    }
};

// Item threads download side by side while the browser side keeps changing the shared
// cookie store: every file arrives whole and every request carries the login cookie.
TEST_F(HttpConcurrencyTest, ManyThreadsShareTheCookieStore)
{
    useProxy(m_server.proxy());
    QNetworkCookie login("login", "yes");
    login.setDomain(QStringLiteral(".yahoo.com"));
    login.setPath(QStringLiteral("/"));
    // The expiration makes "login" persistent, so clearSessionCookies in the browser thread never
    // removes it; the echo check relies on this.
    login.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    CookieShare::instance().setCookie(login);

    std::atomic<bool> running{true};
    std::thread browser([&] {
        for (int i = 0; running; ++i) {
            // Names cycle through churn0 to churn6, so setCookie keeps replacing the same few
            // entries.
            QNetworkCookie churn(QByteArray("churn") + QByteArray::number(i % 7), QByteArray::number(i));
            churn.setDomain(QStringLiteral("groups.yahoo.com"));
            CookieShare::instance().setCookie(churn);
            if (i % 3 == 0)
                CookieShare::instance().removeCookie(churn);
            if (i % 11 == 0)
                CookieShare::instance().clearSessionCookies();
        }
    });

    constexpr int threads = 8;
    constexpr int rounds = 12;
    std::atomic<int> failures{0};
    std::vector<std::thread> items;
    for (int t = 0; t < threads; ++t) {
        items.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                const QString name = QStringLiteral("t%1-r%2.bin").arg(t).arg(r);
                // Sizes differ per thread and round, e.g. t=2, r=5 gives 22005 bytes, so a
                // mixed-up answer shows as a wrong length or wrong content.
                const int size = 20000 + 1000 * t + r;
                HttpClient file;
                file.setTimeout(10000);
                if (!file.getToFile(QStringLiteral("http://f1.grp.yahoofs.com/data/%1").arg(size), scratchPath(name))
                    || readFile(scratchPath(name)) != pattern(size))
                    ++failures;
                HttpClient page;
                page.setTimeout(10000);
                if (!page.get(QStringLiteral("http://groups.yahoo.com/echo"))
                    || !echoedHeader(page.body(), QStringLiteral("Cookie")).contains(QStringLiteral("login=yes")))
                    ++failures;
                HttpStream stream(QStringLiteral("agent"), 10000);
                char block[1024];
                qint64 total = 0;
                // A failed open leaves total at 0, which counts as a failure below.
                if (stream.open(QStringLiteral("http://photos.groups.yahoo.com/data/%1").arg(size))) {
                    for (qint64 n; (n = stream.read(block, sizeof block)) > 0;)
                        total += n;
                }
                if (total != size)
                    ++failures;
            }
        });
    }
    for (auto &item : items)
        item.join();
    // The browser stops only after all items join, so cookie churn spans every download.
    running = false;
    browser.join();
    EXPECT_EQ(failures.load(), 0);
    // One file per thread and round: 8 × 12 = 96.
    EXPECT_EQ(scratchEntries().size(), threads * rounds);
}

} // namespace
