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

// One groupsim serves the whole suite. It is started in SetUpTestSuite and kept in the static sim,
// so its request log spans every test. The proxy is set only if the sim started, and each SetUp
// then fails with the sim's error instead. Each member below is built from members declared above
// it, so the declaration order is the construction order they rely on.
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
        m_options.loginProcess = 0;
    }

    // The addresses groupsim has answered, in order.
    static QStringList answered()
    {
        QProcess curl;
        // curl asks the sim's own port directly, not through the proxy, for its request log: a
        // JSON array of objects with a url field. If curl fails or times out, the output parses to
        // no array and the list comes back empty.
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("http://127.0.0.1:%1/requests").arg(sim->port())});
        curl.waitForFinished(30000);
        QStringList urls;
        for (const QJsonValue &entry : QJsonDocument::fromJson(curl.readAllStandardOutput()).array())
            urls << entry.toObject().value(QStringLiteral("url")).toString();
        return urls;
    }

    static inline std::unique_ptr<GroupsimProcess> sim;
    WebEngineBrowser m_browser{QString()};
    PageRetrieval m_retrieval{m_browser};
    DownloadOptions m_options;
    SettingsCredentialStore m_credentials;
    SessionState m_session{m_credentials};
    ServiceLogin m_service{m_retrieval, m_options, m_session};
    GroupTreeModel m_tree;
    FakePrompts m_prompts;
    FakeWindow m_window;
    MyGroupsReader m_reader{m_retrieval, m_options, &m_window};
    AccountGroups m_groups{{m_session, m_tree, m_reader, m_prompts, m_window, nullptr}};
    LoginController m_login{{m_browser, m_options, m_session, m_service, m_groups, m_prompts, m_window, nullptr}};
};

// A refused password must leave the tree empty and the browser's download control at BrowseMode.
// The generic login error is shown first, and the Login Failed box is the last one.
TEST_F(SessionE2eTest, RefusedPasswordShowsTheLoginError)
{
    m_prompts.loginUser = QStringLiteral("simuser");
    m_prompts.loginPassword = QStringLiteral("wrong");
    m_login.loginCommand();
    EXPECT_EQ(m_session.loginState(), LoginState::Failed);
    EXPECT_TRUE(m_prompts.shown.contains(QStringLiteral("box:1:") + LoginController::loginErrorText()));
    EXPECT_EQ(m_prompts.shown.last(), "box:1:Login Failed");
    EXPECT_TRUE(m_tree.isEmpty());
    EXPECT_EQ(m_browser.currentDownloadControl(), DownloadControl::BrowseMode);
}

TEST_F(SessionE2eTest, AcceptedPasswordFillsTheTreeFromEveryMyGroupsPage)
{
    // The user name carries blanks on both sides. Reading back "simuser" from the stored settings
    // shows that the login trims them before saving.
    m_prompts.loginUser = QStringLiteral(" simuser ");
    m_prompts.loginPassword = QStringLiteral("simpass");
    m_login.loginCommand();
    ASSERT_EQ(m_session.loginState(), LoginState::LoggedIn) << m_prompts.shown.join('\n').toStdString();
    EXPECT_EQ(readUserName(), "simuser");
    EXPECT_EQ(readPassword(), "simpass");

    // The first tree item is the account row "<simuser>", with the groups after it. SimGroup2, a
    // regional group, and SimGroup25, the adult one, must both appear, and the user's group cache
    // must hold all 25.
    ASSERT_EQ(m_tree.groupCount(), 25);
    EXPECT_EQ(m_tree.itemTexts().first(), "<simuser>");
    EXPECT_EQ(m_tree.group(0).name, "SimGroup1");
    EXPECT_TRUE(m_tree.itemTexts().contains("SimGroup2")) << "regional";
    EXPECT_TRUE(m_tree.itemTexts().contains("SimGroup25")) << "adult";
    EXPECT_EQ(GroupCache(QStringLiteral("simuser")).load().size(), 25);
    const QStringList requests = answered();
    // Pages 2 and 3 must have been asked for and page 4 never, so the reader stops at the last
    // page instead of asking past it.
    for (int page = 2; page <= 3; ++page)
        EXPECT_TRUE(requests.contains(QStringLiteral("http://groups.yahoo.com/mygroups?sort=n&order=a&page=%1").arg(page)));
    EXPECT_FALSE(requests.contains(QStringLiteral("http://groups.yahoo.com/mygroups?sort=n&order=a&page=4")));
}

} // namespace
} // namespace brindle::test
