// The automatic login and the account's group list with the real browser against the
// simulated service: a refused and an accepted password, and My Groups over 3 pages
// (regional and adult groups among them).
#include "e2e/browser/browser_test_support.h"
#include "platform/browser/web_engine_browser.h"
#include "session/account_groups.h"
#include "session/group_cache.h"
#include "session/group_tree_model.h"
#include "session/login_controller.h"
#include "session/my_groups_reader.h"
#include "session/service_login.h"
#include "settings/options/download_options.h"
#include "settings/store/program_settings.h"
#include "site/retrieval/page_retrieval.h"
#include "support/groupsim_process.h"
#include "unit/session/session_fakes.h"
#include "unit/settings_store/settings_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

namespace brindle::test {
namespace {

// 25 groups: 3 pages of My Groups. The first two live on regional hosts, the last
// asks for the adult confirmation.
const QStringList kService{"--generate", "groups=25,messages=1,files=0,regional=2,adult=1,user=simuser,password=simpass"};

class SessionE2eTest : public SettingsTest {
protected:
    static void SetUpTestSuite()
    {
        sim = std::make_unique<GroupsimProcess>(kService);
        if (sim->started())
            useProxy(sim->proxyUrl());
    }
    static void TearDownTestSuite() { sim.reset(); }

    void SetUp() override
    {
        SettingsTest::SetUp();
        ASSERT_TRUE(sim->started()) << sim->error().toStdString();
        useTestPacing();
        options.loginProcess = 0;
    }

    // The addresses groupsim has answered, in order.
    static QStringList answered()
    {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("http://127.0.0.1:%1/requests").arg(sim->port())});
        curl.waitForFinished(30000);
        QStringList urls;
        for (const QJsonValue &entry : QJsonDocument::fromJson(curl.readAllStandardOutput()).array())
            urls << entry.toObject().value(QStringLiteral("url")).toString();
        return urls;
    }

    static inline std::unique_ptr<GroupsimProcess> sim;
    WebEngineBrowser browser{QString()};
    PageRetrieval retrieval{browser};
    DownloadOptions options;
    SettingsCredentialStore credentials;
    SessionState session{credentials};
    ServiceLogin service{retrieval, options, session};
    GroupTreeModel tree;
    FakePrompts prompts;
    FakeWindow window;
    MyGroupsReader reader{retrieval, options, &window};
    AccountGroups groups{{session, tree, reader, prompts, window, nullptr}};
    LoginController login{{browser, options, session, service, groups, prompts, window, nullptr}};
};

TEST_F(SessionE2eTest, RefusedPasswordShowsTheLoginError)
{
    prompts.loginUser = QStringLiteral("simuser");
    prompts.loginPassword = QStringLiteral("wrong");
    login.loginCommand();
    EXPECT_EQ(session.loginState(), LoginState::Failed);
    EXPECT_TRUE(prompts.shown.contains(QStringLiteral("box:1:") + LoginController::loginErrorText()));
    EXPECT_EQ(prompts.shown.last(), "box:1:Login Failed");
    EXPECT_TRUE(tree.isEmpty());
    EXPECT_EQ(browser.currentDownloadControl(), DownloadControl::BrowseMode);
}

TEST_F(SessionE2eTest, AcceptedPasswordFillsTheTreeFromEveryMyGroupsPage)
{
    prompts.loginUser = QStringLiteral(" simuser ");
    prompts.loginPassword = QStringLiteral("simpass");
    login.loginCommand();
    ASSERT_EQ(session.loginState(), LoginState::LoggedIn) << prompts.shown.join('\n').toStdString();
    EXPECT_EQ(readUserName(), "simuser");
    EXPECT_EQ(readPassword(), "simpass");

    ASSERT_EQ(tree.groupCount(), 25);
    EXPECT_EQ(tree.itemTexts().first(), "<simuser>");
    EXPECT_EQ(tree.group(0).name, "SimGroup1");
    EXPECT_TRUE(tree.itemTexts().contains("SimGroup2")) << "regional";
    EXPECT_TRUE(tree.itemTexts().contains("SimGroup25")) << "adult";
    EXPECT_EQ(GroupCache(QStringLiteral("simuser")).load().size(), 25);
    const QStringList requests = answered();
    for (int page = 2; page <= 3; ++page)
        EXPECT_TRUE(requests.contains(QStringLiteral("http://groups.yahoo.com/mygroups?sort=n&order=a&page=%1").arg(page)));
    EXPECT_FALSE(requests.contains(QStringLiteral("http://groups.yahoo.com/mygroups?sort=n&order=a&page=4")));
}

} // namespace
} // namespace brindle::test
