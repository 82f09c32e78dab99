/*
 * Tests ServiceTools. httpGet runs against a cpp-httplib server on a free loopback port, served by
 * its own thread. browserHost is read from a fake page access, and the debug dumps write files
 * only while debugDownloads is set. The fixture starts the server in SetUp and must stop and join
 * it in TearDown.
 */
#include "common/app_folders.h"
#include "settings/options/download_options.h"
#include "site/retrieval/service_tools.h"
#include "support/fake_page_access.h"

#include <QFile>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cerrno>
#include <thread>

using namespace brindle;

namespace {

class HttpGetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records the Referer header it receives; the body is UTF-8 with its charset declared, and
        // the test expects it decoded to é.
        m_server.Get("/text", [this](const httplib::Request &req, httplib::Response &res) {
            m_referrer = req.get_header_value("Referer");
            res.set_content("caf\xC3\xA9 page", "text/html; charset=utf-8");
        });
        m_server.Get("/missing", [](const httplib::Request &, httplib::Response &res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        // Binds to any free port on loopback; listen_after_bind blocks, so it runs on its own
        // thread.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    void TearDown() override
    {
        // stop makes listen return, so the join cannot hang.
        m_server.stop();
        m_thread.join();
    }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)); }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::string m_referrer;
    DownloadOptions m_options;
    // Holds a pointer to m_options, which is declared earlier, so the options outlive it.
    ServiceTools m_utils{&m_options};
};

} // namespace

TEST_F(HttpGetTest, HandsBackBodyAndErrorCode)
{
    int code = -1;
    QString body;
    // Padded with spaces and CRLF; success shows the address is trimmed.
    EXPECT_TRUE(m_utils.httpGet(QStringLiteral("  ") + url("/text") + QStringLiteral(" \r\n"),
                              QStringLiteral("http://groups.yahoo.com/group/g/"), code, body));
    // Success gives code 0. An HTTP error gives its status, with the body still returned, and a
    // refused connection gives the errno value.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(body, QStringLiteral("caf\u00e9 page"));
    EXPECT_EQ(m_referrer, "http://groups.yahoo.com/group/g/");

    EXPECT_FALSE(m_utils.httpGet(url("/missing"), QString(), code, body));
    EXPECT_EQ(code, 404);
    EXPECT_EQ(body, QStringLiteral("gone"));

    m_server.stop();
    m_thread.join();
    // A trivial thread replaces the joined one, so TearDown's stop and join still work.
    m_thread = std::thread([] {});
    EXPECT_FALSE(m_utils.httpGet(url("/text"), QString(), code, body));
    EXPECT_EQ(code, ECONNREFUSED);
}

TEST(ServiceTools, BrowserHostIsTheHostOfTheCurrentAddress)
{
    // With no page access there is no host.
    EXPECT_TRUE(ServiceTools().browserHost().isEmpty());
    test::FakePageAccess pages;
    pages.location = QStringLiteral("http://uk.groups.yahoo.com/group/g/photos?b=1");
    // Takes only the host, without the path or query.
    EXPECT_EQ(ServiceTools(nullptr, &pages).browserHost(), QStringLiteral("uk.groups.yahoo.com"));
}

TEST(ServiceTools, DumpsOnlyWhileDebuggingDownloads)
{
    DownloadOptions options;
    ServiceTools utils(&options);
    const QString path = debugFolder() + QStringLiteral("lines.html");
    utils.dumpLines(QStringLiteral("lines.html"), {QStringLiteral("a"), QStringLiteral("b")});
    // Under the default options nothing is written.
    EXPECT_FALSE(QFile::exists(path));

    options.debugDownloads = true;
    utils.dumpLines(QStringLiteral("lines.html"), {QStringLiteral("a"), QStringLiteral("b")});
    utils.dumpText(QStringLiteral("text.html"), QStringLiteral("t"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each line is written followed by CRLF.
    EXPECT_EQ(file.readAll(), QByteArray("a\r\nb\r\n"));
    EXPECT_TRUE(QFile::exists(debugFolder() + QStringLiteral("text.html")));
}
