// The simulated service over loopback HTTP: clients use it as their proxy and keep the
// service's host names; faults act on the wire.
#include "groupsim/data_generator.h"
#include "groupsim/file_store.h"
#include "groupsim/groupsim_server.h"
#include "support/proxy_http_client.h"
#include "unit/groupsim/groupsim_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace brindle::groupsim;
using namespace brindle::groupsim::testing;
using brindle::test::HttpResult;
using brindle::test::ProxyHttpClient;

namespace {

// The recipe's bigfile=48m, in bytes: 48 × 1024 × 1024 = 50,331,648.
constexpr std::uint64_t kLargeFile = 48ULL * 1024 * 1024;

SimData testData()
{
    QString error;
    // The tests below rely on the generated groups having these traits: SimGroup1 regional and
    // holding "/Big/bigfile.bin", SimGroup3 adult, and SimGroup2 plain with a 20000-byte
    // "/readme.txt".
    auto recipe = parseGeneratorRecipe("groups=3,messages=12,regional=1,adult=1,files=4,filesize=20000,bigfile=48m", &error);
    return generate(*recipe);
}

class GroupsimServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The client is made only after start succeeds, and it sends every request through the
        // server's proxy address, so absolute URLs keep the service's host names.
        ASSERT_GT(m_server.start(0), 0);
        m_client = std::make_unique<ProxyHttpClient>(m_server.proxyUrl());
    }

    std::string fileUrl(const std::string &group, const std::string &path)
    {
        return fileStoreUrl(*m_server.service().data().group(group), path);
    }
    void addFaults(const std::string &json)
    {
        // Fault rules are posted to a control host name through the proxy. ASSERT_EQ inside this
        // helper leaves only the helper; the calling test goes on after the failure is recorded.
        ASSERT_EQ(m_client->send("POST", "http://groupsim.control/faults", json, "application/json").status, 200);
    }

    // The server owns the generated data; tests read it back through service().data() to build
    // URLs and expected bytes.
    GroupsimServer m_server{testData()};
    std::unique_ptr<ProxyHttpClient> m_client;
};

} // namespace

TEST_F(GroupsimServerTest, AbsoluteFormRequestsReachEveryHost)
{
    // SimGroup1 answers 302 because it is regional, and SimGroup3 because it is adult. A foreign
    // host gets 502 from the proxy, yet curlCode stays 0, since every case here is a complete HTTP
    // exchange.
    const struct { std::string url; long status; } cases[] = {
        {"http://groups.yahoo.com/", 200},
        {"http://groups.yahoo.com/group/SimGroup2/", 200},
        {"http://groups.yahoo.com/group/SimGroup1/", 302},
        {"http://uk.groups.yahoo.com/group/SimGroup1/messages/1", 200},
        {"http://login.yahoo.com/", 200},
        {"http://groups.yahoo.com/group/SimGroup3/", 302},
        {"http://www.example.com/anything", 502},
    };
    for (const auto &c : cases) {
        const HttpResult r = m_client->get(c.url);
        EXPECT_EQ(r.curlCode, 0) << c.url;
        EXPECT_EQ(r.status, c.status) << c.url;
    }
    const HttpResult file = m_client->get(fileUrl("SimGroup2", "/readme.txt"));
    EXPECT_EQ(file.status, 200);
    // The file carries a Content-Length equal to the recipe's filesize of 20000.
    EXPECT_EQ(file.header("content-length"), "20000");
    EXPECT_EQ(file.body.size(), 20000u);
    // Following the redirect shows SimGroup1's pages live on the regional "uk." host.
    const HttpResult followed = m_client->get("http://groups.yahoo.com/group/SimGroup1/messages/1", true);
    EXPECT_EQ(followed.effectiveUrl, "http://uk.groups.yahoo.com/group/SimGroup1/messages/1");
}

TEST_F(GroupsimServerTest, SourcePageCellEqualsTheRawMessage)
{
    const SimGroup &group = *m_server.service().data().group("SimGroup2");
    for (const auto &[n, m] : group.messages) {
        const HttpResult r = m_client->get("http://groups.yahoo.com/group/SimGroup2/message/" + std::to_string(n) + "?source=1");
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.header("content-type"), "text/html; charset=utf-8");
        // For every message of SimGroup2, the text of the source cell on the ?source=1 page equals
        // the stored raw message.
        EXPECT_EQ(sourceCellText(r.body), m.raw) << n;
    }
}

TEST_F(GroupsimServerTest, LoginSetsTheSessionCookieThatLoginRequiredWaitsFor)
{
    // While this rule is active, pages under the match show a login form and no message links
    // until the session cookie "Y" is set.
    addFaults(R"({"match":"groups.yahoo.com/group/SimGroup2/*","loginRequired":true})");
    HttpResult r = m_client->get("http://groups.yahoo.com/group/SimGroup2/messages/1");
    EXPECT_NE(r.body.find("name=\"passwd\""), std::string::npos);
    EXPECT_TRUE(messageLinks(r.body, "SimGroup2").empty());

    // A wrong password stays on the login page and sets no cookie.
    r = m_client->postForm("http://login.yahoo.com/config/login", "login=simuser&passwd=nope&.save=Sign+In", true);
    EXPECT_EQ(r.effectiveUrl, "http://login.yahoo.com/config/login");
    EXPECT_TRUE(m_client->cookie("groups.yahoo.com", "Y").empty());

    // The right password with .done lands on the destination, and the cookie is set for the main
    // and regional hosts alike.
    r = m_client->postForm("http://login.yahoo.com/config/login",
                        "login=simuser&passwd=simpass&.persistent=y&.save=Sign+In&.done="
                            + urlEncode("http://groups.yahoo.com/group/SimGroup2/messages/1"),
                        true);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.effectiveUrl, "http://groups.yahoo.com/group/SimGroup2/messages/1");
    EXPECT_FALSE(m_client->cookie("groups.yahoo.com", "Y").empty());
    EXPECT_FALSE(m_client->cookie("uk.groups.yahoo.com", "Y").empty()) << "the cookie covers the regional hosts";
    EXPECT_EQ(messageLinks(r.body, "SimGroup2").front(), 1);

    // Logging out clears the cookie, and the rule, which has no times limit, shows the login form
    // again.
    m_client->get("http://login.yahoo.com/config/login?logout=1");
    EXPECT_TRUE(m_client->cookie("groups.yahoo.com", "Y").empty());
    EXPECT_NE(m_client->get("http://groups.yahoo.com/group/SimGroup2/messages/1").body.find("name=\"passwd\""), std::string::npos);
}

TEST_F(GroupsimServerTest, AdultConfirmationThroughRedirects)
{
    HttpResult r = m_client->get("http://groups.yahoo.com/group/SimGroup3/messages/1", true);
    // rfind with position 0 checks that the landing URL begins with the confirmation address.
    EXPECT_EQ(r.effectiveUrl.rfind("http://groups.yahoo.com/adultconf?dest=", 0), 0u);
    EXPECT_NE(r.body.find("name=\"accept\" value=\"I Accept\""), std::string::npos);
    r = m_client->postForm("http://groups.yahoo.com/adultconf",
                        "dest=" + urlEncode("http://groups.yahoo.com/group/SimGroup3/messages/1") + "&accept=I+Accept", true);
    EXPECT_EQ(r.effectiveUrl, "http://groups.yahoo.com/group/SimGroup3/messages/1");
    EXPECT_FALSE(messageLinks(r.body, "SimGroup3").empty());
}

TEST_F(GroupsimServerTest, FaultsOnTheWire)
{
    const std::string page = "http://groups.yahoo.com/group/SimGroup2/messages/1";
    const std::string file = fileUrl("SimGroup2", "/readme.txt");
    std::string expected(20000, '\0');
    // The expected bytes come from the file's seed through fillFileBytes, over the 20000 bytes of
    // the file.
    fillFileBytes(m_server.service().data().group("SimGroup2")->file("/readme.txt")->seed, 0, expected.data(), expected.size());

    // Each rule with times:1 acts on one matching request and is then used up, so the next request
    // is served normally.
    addFaults(R"({"match":"*/messages/1","status":500,"times":1})");
    EXPECT_EQ(m_client->get(page).status, 500);
    EXPECT_EQ(m_client->get(page).status, 200);

    addFaults(R"({"match":"*/messages/1","delayMs":300,"times":1})");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_client->get(page).status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

    addFaults(R"({"match":"f1.grp.yahoofs.com/*/readme.txt","cutAfter":1000,"times":1})");
    HttpResult r = m_client->get(file);
    // A cut keeps the full Content-Length, so the client sees a short transfer and reports an
    // error, yet the first 1000 bytes are intact.
    EXPECT_EQ(r.header("content-length"), "20000") << "the length promises the whole file";
    EXPECT_NE(r.curlCode, 0) << "the transfer ends early";
    EXPECT_EQ(r.body, expected.substr(0, 1000));

    addFaults(R"({"match":"f1.grp.yahoofs.com/*/readme.txt","noContentLength":true,"times":1})");
    r = m_client->get(file);
    EXPECT_EQ(r.curlCode, 0);
    EXPECT_FALSE(r.hasHeader("content-length"));
    EXPECT_EQ(r.body, expected);

    // With no Content-Length, the cut closes the body after 50 bytes and the client cannot tell it
    // from a complete short page.
    addFaults(R"({"match":"*/messages/1","noContentLength":true,"cutAfter":50,"times":1})");
    r = m_client->get(page);
    EXPECT_FALSE(r.hasHeader("content-length"));
    EXPECT_EQ(r.body.size(), 50u) << "without a length the cut looks like a short page";

    r = m_client->get(file);
    EXPECT_EQ(r.curlCode, 0);
    EXPECT_EQ(r.body, expected) << "every rule above was used up";
}

TEST_F(GroupsimServerTest, LargeFileStreamsWithItsLength)
{
    const SimFile *big = m_server.service().data().group("SimGroup1")->file("/Big/bigfile.bin");
    ASSERT_NE(big, nullptr);
    std::uint64_t received = 0;
    bool same = true;
    std::string expected;
    // The body arrives in chunks, and each chunk is compared with bytes generated at the running
    // offset, so the 48 MiB is never held whole. Returning true lets the transfer go on.
    const HttpResult r = m_client->getStreamed(fileUrl("SimGroup1", "/Big/bigfile.bin"), [&](const char *data, std::size_t n) {
        expected.resize(n);
        fillFileBytes(big->seed, received, expected.data(), n);
        same = same && expected.compare(0, n, data, n) == 0;
        received += n;
        return true;
    });
    EXPECT_EQ(r.curlCode, 0);
    EXPECT_EQ(r.header("content-length"), std::to_string(kLargeFile));
    EXPECT_EQ(received, kLargeFile);
    EXPECT_TRUE(same);
}

TEST_F(GroupsimServerTest, DirectRequestsReachTheControlEndpoint)
{
    // An empty proxy address makes the client connect directly to the server's own port, where the
    // control paths answer without a host name.
    ProxyHttpClient direct{""};
    const std::string base = "http://127.0.0.1:" + std::to_string(m_server.port());
    // A fresh server holds no fault rules, so the list is an empty JSON array.
    EXPECT_EQ(direct.get(base + "/faults").body, "[]\n");
    m_client->get("http://groups.yahoo.com/");
    // The request log records the absolute URL that went through the proxy just before.
    EXPECT_NE(direct.get(base + "/requests").body.find("\"url\":\"http://groups.yahoo.com/\""), std::string::npos);
    EXPECT_EQ(direct.get(base + "/unknown").status, 404);
}

TEST_F(GroupsimServerTest, ShutdownThroughTheControlEndpointEndsDelayedAnswers)
{
    // The 60-second delay holds the other thread's request open. The 100 ms sleep gives that
    // request time to reach the server before shutdown is asked for.
    addFaults(R"({"match":"*/messages/1","delayMs":60000})");
    auto slow = std::async(std::launch::async, [this] {
        ProxyHttpClient other{m_server.proxyUrl()};
        return other.get("http://groups.yahoo.com/group/SimGroup2/messages/1");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_client->send("POST", "http://groupsim.control/shutdown", "", "text/plain").body, "stopping\n");
    m_server.wait();
    // Shutdown must end the delayed answer within 10 seconds with a status other than 200, and
    // afterwards new connections fail.
    ASSERT_EQ(slow.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(slow.get().status, 200);
    EXPECT_NE(m_client->get("http://groups.yahoo.com/").curlCode, 0) << "nothing listens any more";
}
