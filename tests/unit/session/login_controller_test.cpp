// The Login and Logout commands on the imitation service: which login runs, the
// credential prompt, the automatic login with its fallbacks and errors, the manual
// login, and the group list that follows a login.
#include "session/group_cache.h"
#include "session_fixture.h"
#include "settings/store/program_settings.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

const QString kGroupHome = QStringLiteral("http://groups.yahoo.com");

QString box(MessageKind kind, const QString &text)
{
    return QStringLiteral("box:%1:%2").arg(int(kind)).arg(text);
}

class LoginControllerTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // One My Groups page with two groups, while signed in.
        browser.otherPages = [this](const QString &address) -> std::optional<FakeServiceBrowser::Page> {
            if (address == MyGroupsReader::myGroupsAddress() && browser.signedIn) {
                ++myGroupsReads;
                return FakeServiceBrowser::plainPage(
                    QStringLiteral("<a href=\"/group/beta/?yguid=1\">beta</a><a href=\"/group/Alpha/?yguid=2\">Alpha</a>"));
            }
            if (address.startsWith(kGroupHome))
                return FakeServiceBrowser::plainPage(QStringLiteral("<p>home</p>"));
            return std::nullopt;
        };
        prompts.loginUser = QStringLiteral(" joe ");
        prompts.loginPassword = QStringLiteral(" s3cret&pw ");
    }

    QStringList treeTexts() const { return tree.itemTexts(); }

    int myGroupsReads = 0;
};

TEST_F(LoginControllerTest, LoginCommandFollowsTheLoginProcess)
{
    struct Case {
        int loginProcess;
        LoginChoice choice;
        const char *firstPrompt;
        bool automated;
    };
    const Case cases[] = {
        {0, LoginChoice::Cancelled, "login:Yahoo Login.", true},
        {1, LoginChoice::Cancelled, "plain:Please use your UserName", false},
        {2, LoginChoice::Automatic, "choice", true},
        {2, LoginChoice::Manual, "choice", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.loginProcess);
        prompts.shown.clear();
        prompts.choice = c.choice;
        prompts.loginAnswer = false;
        options.loginProcess = c.loginProcess;
        options.lastLoginAutomated = !c.automated;
        login.loginCommand();
        ASSERT_FALSE(prompts.shown.isEmpty());
        EXPECT_TRUE(prompts.shown.first().startsWith(QLatin1String(c.firstPrompt))) << prompts.shown.first().toStdString();
        EXPECT_EQ(options.lastLoginAutomated, c.automated);
    }

    // Remembered in the choice dialog: the next Login goes straight to the manual login.
    prompts.shown.clear();
    prompts.choice = LoginChoice::Manual;
    prompts.choiceSetsLoginProcess = 1;
    options.loginProcess = 2;
    login.loginCommand();
    login.loginCommand();
    EXPECT_EQ(prompts.shown.count(QStringLiteral("choice")), 1);

    prompts.shown.clear();
    prompts.choice = LoginChoice::Cancelled;
    options.loginProcess = 2;
    login.loginCommand();
    EXPECT_EQ(prompts.shown, (QStringList{"choice", "plain:" + LoginController::cancelledLoginText()}));
}

TEST_F(LoginControllerTest, CredentialPromptRefusesMissingValues)
{
    QString user, password;
    bool useCache = false;
    prompts.loginAnswer = false;
    EXPECT_FALSE(login.askCredentials(user, password, useCache));
    ASSERT_EQ(prompts.shown.size(), 3);
    EXPECT_TRUE(prompts.shown[1].startsWith(QLatin1String("plain:You have choosen to cancel the AutoLogin.")));
    EXPECT_EQ(prompts.shown[2], box(MessageKind::Error, QStringLiteral("Please enter a valid User Name")));

    prompts.shown.clear();
    prompts.loginAnswer = true;
    prompts.loginPassword = QStringLiteral("   ");
    EXPECT_FALSE(login.askCredentials(user, password, useCache));
    ASSERT_EQ(prompts.shown.size(), 3);
    EXPECT_TRUE(prompts.shown[1].startsWith(QLatin1String("plain:You havent provided the user name or password.")));
    EXPECT_EQ(prompts.shown[2], box(MessageKind::Error, QStringLiteral("Please enter a valid password")));

    prompts.loginPassword = QStringLiteral("pw");
    prompts.loginUseCache = false;
    EXPECT_TRUE(login.askCredentials(user, password, useCache));
    EXPECT_EQ(user, " joe ");
    EXPECT_EQ(password, "pw");
    EXPECT_FALSE(useCache);
}

TEST_F(LoginControllerTest, CancelledPromptChangesNothing)
{
    options.loginProcess = 0;
    prompts.loginAnswer = false;
    login.loginCommand();
    EXPECT_TRUE(credentials.stored.isEmpty());
    EXPECT_EQ(session.loginState(), LoginState::None);
    EXPECT_TRUE(browser.navigations.isEmpty());
}

TEST_F(LoginControllerTest, AutomaticLoginStoresTheCredentialsAndFillsTheTree)
{
    useAccount(QStringLiteral(" joe "), QStringLiteral("old"));
    credentials.stored.clear();
    options.loginProcess = 0;
    login.loginCommand();

    EXPECT_EQ(prompts.loginStartUser, "joe");
    EXPECT_EQ(credentials.stored, (QStringList{"user:joe", "password:s3cret&pw"}));
    EXPECT_EQ(session.loginState(), LoginState::LoggedIn);
    EXPECT_EQ(browser.navigations.first(), ServiceLogin::logoutFullAddress());
    EXPECT_EQ(treeTexts(), (QStringList{"<joe>", "Alpha", "beta"}));
    EXPECT_EQ(GroupCache(QStringLiteral("joe")).load(), (QStringList{"beta", "Alpha"}));
    EXPECT_EQ(readGroupProfile(QStringLiteral("joe"), QStringLiteral("Alpha")), "C:N");
    EXPECT_EQ(window.status, "Ready...");
    EXPECT_TRUE(window.events.contains("loggedIn"));
    EXPECT_TRUE(window.events.contains("busy:Log in...:1000"));
    EXPECT_EQ(console.events, (QStringList{"flash", "close"}));
    EXPECT_EQ(myGroupsReads, 1);

    // The next cached login shows the same groups without asking the service.
    tree.clear();
    login.loginCommand();
    EXPECT_EQ(treeTexts(), (QStringList{"<joe>", "Alpha", "beta"}));
    EXPECT_EQ(myGroupsReads, 1);
    EXPECT_TRUE(tree.group(0).checked);

    // Without the cache the list comes from the service and is not cached yet.
    prompts.loginUseCache = false;
    login.loginCommand();
    EXPECT_EQ(myGroupsReads, 2);
}

TEST_F(LoginControllerTest, RefusedPasswordShowsTheLoginErrorWithoutFallbacks)
{
    options.loginProcess = 0;
    prompts.loginPassword = QStringLiteral("wrong");
    prompts.messageAnswer = true; // Ok in the error box opens the help page
    login.loginCommand();

    EXPECT_EQ(session.loginState(), LoginState::Failed);
    EXPECT_TRUE(prompts.shown.contains(box(MessageKind::Error, LoginController::loginErrorText())));
    EXPECT_EQ(prompts.shown.last(), box(MessageKind::Error, QStringLiteral("Login Failed")));
    EXPECT_EQ(prompts.opened, QStringList{AccountGroups::loginHelpAddress()});
    EXPECT_EQ(window.status, "Login Failed");
    EXPECT_FALSE(browser.navigations.contains(ServiceLogin::logoutShortAddress()));
    EXPECT_FALSE(browser.navigations.contains("https://login.yahoo.com"));
    EXPECT_TRUE(tree.isEmpty());
}

TEST_F(LoginControllerTest, FallbacksRunInOrderWhenTheFormIsGone)
{
    // The service refuses on a page without the form: the extended check cannot tell,
    // so the short logout and the secure login are tried too.
    browser.refusedShowsForm = false;
    browser.refusedAddress = QStringLiteral("http://login.yahoo.com/config/login?refused");
    useAccount(QStringLiteral("joe"), QStringLiteral("wrong"));
    EXPECT_EQ(login.signIn(), LoginState::Failed);
    QStringList logins;
    for (const QString &address : browser.navigations)
        if (!address.contains(QLatin1String("passwd=")))
            logins << address;
    EXPECT_EQ(logins, (QStringList{ServiceLogin::logoutFullAddress(), "http://login.yahoo.com", "http://login.yahoo.com",
                                   ServiceLogin::logoutShortAddress(), "http://login.yahoo.com", "http://login.yahoo.com",
                                   ServiceLogin::logoutFullAddress(), "https://login.yahoo.com",
                                   "http://login.yahoo.com"}));
    EXPECT_EQ(session.loginFailureCount(), 3);
}

TEST_F(LoginControllerTest, ManualLoginTakesTheConfirmedName)
{
    options.loginProcess = 1;
    console.result = ManualLoginResult{true, QStringLiteral("  bob "), false};
    console.duringLogin = [this] { EXPECT_TRUE(browser.imagesOn); };
    login.loginCommand();
    EXPECT_EQ(session.userName(), "bob");
    EXPECT_EQ(session.loginState(), LoginState::LoggedIn);
    EXPECT_FALSE(session.useCachedGroups());
    EXPECT_FALSE(browser.imagesOn);
    EXPECT_EQ(console.events, (QStringList{"panel on", "modal", "panel off", "close"}));
    EXPECT_EQ(browser.navigations.mid(0, 2), (QStringList{kGroupHome, kGroupHome}));
    EXPECT_TRUE(window.events.contains("busy:Getting My Groups...:1000"));

    console.events.clear();
    console.result = ManualLoginResult{};
    session.setLoginState(LoginState::None);
    login.loginCommand();
    EXPECT_EQ(session.loginState(), LoginState::None);
    EXPECT_EQ(prompts.shown.last(), "plain:" + LoginController::cancelledLoginText());
    EXPECT_EQ(console.events, (QStringList{"panel on", "modal", "panel off"}));
}

TEST_F(LoginControllerTest, LogoutSavesTheMarksAfterConfirmation)
{
    useAccount(QStringLiteral("joe"), QStringLiteral("s3cret&pw"));
    groups.fillGroupTree({QStringLiteral("Alpha"), QStringLiteral("beta")});
    tree.setFavourite(0, true);

    prompts.messageAnswer = false;
    login.logoutCommand();
    EXPECT_FALSE(window.events.contains("loggedOut"));
    EXPECT_FALSE(GroupCache(QStringLiteral("joe")).profile(QStringLiteral("Alpha")));

    prompts.messageAnswer = true;
    login.logoutCommand();
    EXPECT_TRUE(window.events.contains("loggedOut"));
    EXPECT_EQ(prompts.shown.last(), box(MessageKind::Confirmation, QStringLiteral("Do you really want to logout ?")));
    EXPECT_EQ(readGroupProfile(QStringLiteral("joe"), QStringLiteral("Alpha")), ":C:F");
    EXPECT_EQ(tree.itemTexts(), (QStringList{"<joe>", "Alpha", "beta"}));
}

} // namespace
} // namespace brindle::test
