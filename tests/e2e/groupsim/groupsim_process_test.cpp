// The groupsim program as tests and the demo run it: started with arguments, reached
// as the HTTP proxy, stopped by signal or through its control endpoint.
#include "groupsim/data_generator.h"
#include "groupsim/file_store.h"
#include "groupsim/fixture_loader.h"
#include "support/groupsim_process.h"
#include "support/proxy_http_client.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace brindle::groupsim;
using brindle::test::GroupsimProcess;
using brindle::test::HttpResult;
using brindle::test::ProxyHttpClient;

// The recipe makes two groups, the first on a regional host. Once useProxy has set http_proxy, the
// client is given no proxy of its own, so both requests reach the sim only through libcurl reading
// the environment. After stop reports 0 the listener is gone, and a new request must fail in the
// transport (a nonzero curl code), not with an HTTP status.
TEST(GroupsimProgram, ServesAsTheProxyFromTheEnvironmentAndStopsOnSigterm)
{
    GroupsimProcess sim({"--generate", "groups=2,messages=10,regional=1"});
    ASSERT_TRUE(sim.started()) << sim.error().toStdString();
    brindle::test::useProxy(sim.proxyUrl());
    EXPECT_EQ(qgetenv("http_proxy"), sim.proxyUrl().toLocal8Bit());

    ProxyHttpClient client{""};  // libcurl reads http_proxy itself
    EXPECT_EQ(client.get("http://groups.yahoo.com/").status, 200);
    const HttpResult regional = client.get("http://groups.yahoo.com/group/SimGroup1/messages/", true);
    EXPECT_EQ(regional.status, 200);
    EXPECT_EQ(regional.effectiveUrl, "http://uk.groups.yahoo.com/group/SimGroup1/messages/");
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_NE(client.get("http://groups.yahoo.com/").curlCode, 0);
}

// The file is never held whole. Each chunk is compared with the bytes fillFileBytes makes for the
// file's seed at the same offset, so 200 MiB (200 × 1024 × 1024 = 209,715,200 bytes) is checked
// with memory for one chunk only.
TEST(GroupsimProgram, StreamsATwoHundredMegabyteFile)
{
    GroupsimProcess sim({"--generate", "groups=1,messages=1,files=0,bigfile=200m,seed=5"});
    ASSERT_TRUE(sim.started()) << sim.error().toStdString();
    QString error;
    // Generating the same recipe again here, with the same seed, yields the same group and file
    // the sim serves, so their path and seed can be used as the expected ones.
    const SimData data = generate(*parseGeneratorRecipe("groups=1,messages=1,files=0,bigfile=200m,seed=5", &error));
    const SimGroup &group = data.groups.front();
    const SimFile &big = group.files.front();

    ProxyHttpClient client{sim.proxyUrl().toStdString()};
    std::uint64_t received = 0;
    bool same = true;
    std::string expected;
    // received is the offset of the chunk's first byte, so it moves on only after the compare.
    // Returning true keeps the transfer going.
    const HttpResult r = client.getStreamed(fileStoreUrl(group, big.path), [&](const char *bytes, std::size_t n) {
        expected.resize(n);
        fillFileBytes(big.seed, received, expected.data(), n);
        same = same && expected.compare(0, n, bytes, n) == 0;
        received += n;
        return true;
    });
    EXPECT_EQ(r.curlCode, 0);
    // The length must be announced in the header up front and also match the bytes actually
    // streamed, checked on the next line.
    EXPECT_EQ(r.header("content-length"), std::to_string(200ULL * 1024 * 1024));
    EXPECT_EQ(received, 200ULL * 1024 * 1024);
    EXPECT_TRUE(same);
}

TEST(GroupsimProgram, DemoFixtureLogAndShutdownThroughTheControlEndpoint)
{
    // With --log the sim records one line per request, holding the method, the address and the
    // status, and the test reads that record back after the stop.
    GroupsimProcess sim({"--data", GROUPSIM_DEMO_FIXTURE, "--log"});
    ASSERT_TRUE(sim.started()) << sim.error().toStdString();
    QString error;
    const auto data = loadFixtureFile(GROUPSIM_DEMO_FIXTURE, &error);
    ASSERT_TRUE(data) << error.toStdString();

    ProxyHttpClient client{sim.proxyUrl().toStdString()};
    // Logging in must answer with a 302 redirect. The confirmation form that follows is posted
    // without checking its answer.
    ASSERT_EQ(client.postForm("http://login.yahoo.com/config/login", "login=demo_user&passwd=demo-pass").status, 302);
    client.postForm("http://groups.yahoo.com/adultconf", "accept=I+Accept");
    for (const SimGroup &group : data->groups) {
        const std::string url = "http://groups.yahoo.com/group/" + group.name + "/message/"
            + std::to_string(group.messages.begin()->first) + "?source=1";
        HttpResult r = client.get(url, true);
        // A members-only group answers first with an authorisation page. Asking for the same
        // address again is expected to return the message page, whose source view is checked
        // below.
        if (r.body.find("Continue to message") != std::string::npos)  // members-only: the auth page
            r = client.get(url, true);
        EXPECT_EQ(r.status, 200) << group.name;
        EXPECT_NE(r.body.find("class=\"source user\""), std::string::npos) << group.name;
    }

    // Shutdown is asked for over HTTP through the proxy to the sim's control host. stop then has
    // only the exit, with code 0, left to collect.
    const HttpResult stop = client.send("POST", "http://groupsim.control/shutdown", "", "text/plain");
    EXPECT_EQ(stop.body, "stopping\n");
    EXPECT_EQ(sim.stop(), 0);
    const QByteArray log = sim.output();
    EXPECT_TRUE(log.contains("POST http://login.yahoo.com/config/login 302\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("GET http://groups.yahoo.com/group/VintageRadio/message/1?source=1 200\n"));
}

TEST(GroupsimProgram, RefusesBadArguments)
{
    // The argument sets are: none, a non-numeric group count, a fixture file that does not exist,
    // and an unknown option. For each, the sim must not start, must give an error, and must end
    // with code 2.
    const QStringList cases[] = {{}, {"--generate", "groups=x"}, {"--data", "/nonexistent/fixture.json"}, {"--bogus"}};
    for (const QStringList &args : cases) {
        GroupsimProcess sim(args);
        EXPECT_FALSE(sim.started()) << args.join(' ').toStdString();
        EXPECT_FALSE(sim.error().isEmpty());
        EXPECT_EQ(sim.stop(), 2) << args.join(' ').toStdString();
    }
}
