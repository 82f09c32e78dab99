// The Login and Logout commands on the imitation service: which login runs, the
// credential prompt, the automatic login with its fallbacks and errors, the manual
// login, and the group list that follows a login.
#include "session/group_cache.h"
#include "session_fixture.h"
#include "settings/store/program_settings.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// otherPages serves a plain home page for any address starting with this.
const QString kGroupHome = QStringLiteral("http://groups.yahoo.com");

// Formats a message box as the prompts fake records it: the kind's number, then the text.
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
        m_browser.otherPages = [this](const QString &address) -> std::optional<FakeServiceBrowser::Page> {
            // My Groups is served only while signed in, and each read is counted, so tests can
            // tell whether the list came from the service or from the cache.
            if (address == MyGroupsReader::myGroupsAddress() && m_browser.signedIn) {
                ++m_myGroupsReads;
                return FakeServiceBrowser::plainPage(
                    QStringLiteral("<a href=\"/group/beta/?yguid=1\">beta</a><a href=\"/group/Alpha/?yguid=2\">Alpha</a>"));
            }
            if (address.startsWith(kGroupHome))
                return FakeServiceBrowser::plainPage(QStringLiteral("<p>home</p>"));
            return std::nullopt;
        };
        // Padded with spaces: the fake accepts only exact values, so a successful sign-in shows
        // the controller trims them.
        m_prompts.loginUser = QStringLiteral(" joe ");
        m_prompts.loginPassword = QStringLiteral(" s3cret&pw ");
    }

    QStringList treeTexts() const { return m_tree.itemTexts(); }

    int m_myGroupsReads = 0;
};

TEST_F(LoginControllerTest, LoginCommandFollowsTheLoginProcess)
{
    struct Case {
        int loginProcess;
        LoginChoice choice;
        const char *firstPrompt;
        bool automated;
    };
    // Process 0 goes to the credential prompt, process 1 to the manual explanation, and process 2
    // to the choice dialog, where the answer decides. lastLoginAutomated starts inverted, so the
    // check proves the command writes it.
    const Case cases[] = {
        {0, LoginChoice::Cancelled, "login:Yahoo Login.", true},
        {1, LoginChoice::Cancelled, "plain:Please use your UserName", false},
        {2, LoginChoice::Automatic, "choice", true},
        {2, LoginChoice::Manual, "choice", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.loginProcess);
        m_prompts.shown.clear();
        m_prompts.choice = c.choice;
        m_prompts.loginAnswer = false;
        m_options.loginProcess = c.loginProcess;
        m_options.lastLoginAutomated = !c.automated;
        m_login.loginCommand();
        ASSERT_FALSE(m_prompts.shown.isEmpty());
        EXPECT_TRUE(m_prompts.shown.first().startsWith(QLatin1String(c.firstPrompt))) << m_prompts.shown.first().toStdString();
        EXPECT_EQ(m_options.lastLoginAutomated, c.automated);
    }

    // Remembered in the choice dialog: the next Login goes straight to the manual login.
    m_prompts.shown.clear();
    m_prompts.choice = LoginChoice::Manual;
    // The fake choice dialog stores process 1, so the second Login skips the dialog and it is
    // shown once.
    m_prompts.choiceSetsLoginProcess = 1;
    m_options.loginProcess = 2;
    m_login.loginCommand();
    m_login.loginCommand();
    EXPECT_EQ(m_prompts.shown.count(QStringLiteral("choice")), 1);

    m_prompts.shown.clear();
    m_prompts.choice = LoginChoice::Cancelled;
    m_options.loginProcess = 2;
    m_login.loginCommand();
    // Cancelling the choice shows only the cancel text.
    EXPECT_EQ(m_prompts.shown, (QStringList{"choice", "plain:" + LoginController::cancelledLoginText()}));
}

TEST_F(LoginControllerTest, CredentialPromptRefusesMissingValues)
{
    QString user, password;
    bool useCache = false;
    m_prompts.loginAnswer = false;
    EXPECT_FALSE(m_login.askCredentials(user, password, useCache));
    // Three prompts: the credential prompt, an explanation, then the error box. A cancelled prompt
    // reports the user name; an all-space password reports the password.
    ASSERT_EQ(m_prompts.shown.size(), 3);
    EXPECT_TRUE(m_prompts.shown[1].startsWith(QLatin1String("plain:You have choosen to cancel the AutoLogin.")));
    EXPECT_EQ(m_prompts.shown[2], box(MessageKind::Error, QStringLiteral("Please enter a valid User Name")));

    m_prompts.shown.clear();
    m_prompts.loginAnswer = true;
    m_prompts.loginPassword = QStringLiteral("   ");
    EXPECT_FALSE(m_login.askCredentials(user, password, useCache));
    ASSERT_EQ(m_prompts.shown.size(), 3);
    EXPECT_TRUE(m_prompts.shown[1].startsWith(QLatin1String("plain:You havent provided the user name or password.")));
    EXPECT_EQ(m_prompts.shown[2], box(MessageKind::Error, QStringLiteral("Please enter a valid password")));

    m_prompts.loginPassword = QStringLiteral("pw");
    m_prompts.loginUseCache = false;
    EXPECT_TRUE(m_login.askCredentials(user, password, useCache));
    // A successful prompt returns the values as typed, untrimmed.
    EXPECT_EQ(user, " joe ");
    EXPECT_EQ(password, "pw");
    EXPECT_FALSE(useCache);
}

TEST_F(LoginControllerTest, CancelledPromptChangesNothing)
{
    m_options.loginProcess = 0;
    m_prompts.loginAnswer = false;
    m_login.loginCommand();
    EXPECT_TRUE(m_credentials.stored.isEmpty());
    EXPECT_EQ(m_session.loginState(), LoginState::None);
    EXPECT_TRUE(m_browser.navigations.isEmpty());
}

TEST_F(LoginControllerTest, AutomaticLoginStoresTheCredentialsAndFillsTheTree)
{
    // Starts from a stored account with spaces and an old password, then forgets the stored
    // values, so the stored list shows exactly what this login saved.
    useAccount(QStringLiteral(" joe "), QStringLiteral("old"));
    m_credentials.stored.clear();
    m_options.loginProcess = 0;
    m_login.loginCommand();

    EXPECT_EQ(m_prompts.loginStartUser, "joe");
    EXPECT_EQ(m_credentials.stored, (QStringList{"user:joe", "password:s3cret&pw"}));
    EXPECT_EQ(m_session.loginState(), LoginState::LoggedIn);
    EXPECT_EQ(m_browser.navigations.first(), ServiceLogin::logoutFullAddress());
    // The tree sorts case-insensitively while the cache keeps page order, and a new group's
    // profile is "C:N".
    EXPECT_EQ(treeTexts(), (QStringList{"<joe>", "Alpha", "beta"}));
    EXPECT_EQ(GroupCache(QStringLiteral("joe")).load(), (QStringList{"beta", "Alpha"}));
    EXPECT_EQ(readGroupProfile(QStringLiteral("joe"), QStringLiteral("Alpha")), "C:N");
    EXPECT_EQ(m_window.status, "Ready...");
    EXPECT_TRUE(m_window.events.contains("loggedIn"));
    EXPECT_TRUE(m_window.events.contains("busy:Log in...:1000"));
    EXPECT_EQ(m_console.events, (QStringList{"flash", "close"}));
    EXPECT_EQ(m_myGroupsReads, 1);

    // The next cached login shows the same groups without asking the service.
    m_tree.clear();
    m_login.loginCommand();
    EXPECT_EQ(treeTexts(), (QStringList{"<joe>", "Alpha", "beta"}));
    EXPECT_EQ(m_myGroupsReads, 1);
    EXPECT_TRUE(m_tree.group(0).checked);

    // Without the cache the list comes from the service and is not cached yet.
    m_prompts.loginUseCache = false;
    m_login.loginCommand();
    EXPECT_EQ(m_myGroupsReads, 2);
}

TEST_F(LoginControllerTest, RefusedPasswordShowsTheLoginErrorWithoutFallbacks)
{
    m_options.loginProcess = 0;
    m_prompts.loginPassword = QStringLiteral("wrong");
    // Because the refused page shows the form again, the refusal is recognised at once: the short
    // logout and https attempts never run. The help page opens once.
    m_prompts.messageAnswer = true; // Ok in the error box opens the help page
    m_login.loginCommand();

    EXPECT_EQ(m_session.loginState(), LoginState::Failed);
    EXPECT_TRUE(m_prompts.shown.contains(box(MessageKind::Error, LoginController::loginErrorText())));
    EXPECT_EQ(m_prompts.shown.last(), box(MessageKind::Error, QStringLiteral("Login Failed")));
    EXPECT_EQ(m_prompts.opened, QStringList{AccountGroups::loginHelpAddress()});
    EXPECT_EQ(m_window.status, "Login Failed");
    EXPECT_FALSE(m_browser.navigations.contains(ServiceLogin::logoutShortAddress()));
    EXPECT_FALSE(m_browser.navigations.contains("https://login.yahoo.com"));
    EXPECT_TRUE(m_tree.isEmpty());
}

TEST_F(LoginControllerTest, FallbacksRunInOrderWhenTheFormIsGone)
{
    // The service refuses on a page without the form: the extended check cannot tell,
    // so the short logout and the secure login are tried too.
    m_browser.refusedShowsForm = false;
    m_browser.refusedAddress = QStringLiteral("http://login.yahoo.com/config/login?refused");
    useAccount(QStringLiteral("joe"), QStringLiteral("wrong"));
    EXPECT_EQ(m_login.signIn(), LoginState::Failed);
    QStringList logins;
    // Address logins carry the password in the query and are left out. Three attempts remain: full
    // logout, then short logout, then full logout with an https login that fails, each followed by
    // plain logins, for nine addresses and three failures.
    for (const QString &address : m_browser.navigations)
        if (!address.contains(QLatin1String("passwd=")))
            logins << address;
    EXPECT_EQ(logins, (QStringList{ServiceLogin::logoutFullAddress(), "http://login.yahoo.com", "http://login.yahoo.com",
                                   ServiceLogin::logoutShortAddress(), "http://login.yahoo.com", "http://login.yahoo.com",
                                   ServiceLogin::logoutFullAddress(), "https://login.yahoo.com",
                                   "http://login.yahoo.com"}));
    EXPECT_EQ(m_session.loginFailureCount(), 3);
}

TEST_F(LoginControllerTest, ManualLoginTakesTheConfirmedName)
{
    m_options.loginProcess = 1;
    // The confirmed name is trimmed. Images are on during the modal console and off afterwards,
    // and the home page is loaded twice.
    m_console.result = ManualLoginResult{true, QStringLiteral("  bob "), false};
    m_console.duringLogin = [this] { EXPECT_TRUE(m_browser.imagesOn); };
    m_login.loginCommand();
    EXPECT_EQ(m_session.userName(), "bob");
    EXPECT_EQ(m_session.loginState(), LoginState::LoggedIn);
    EXPECT_FALSE(m_session.useCachedGroups());
    EXPECT_FALSE(m_browser.imagesOn);
    EXPECT_EQ(m_console.events, (QStringList{"panel on", "modal", "panel off", "close"}));
    EXPECT_EQ(m_browser.navigations.mid(0, 2), (QStringList{kGroupHome, kGroupHome}));
    EXPECT_TRUE(m_window.events.contains("busy:Getting My Groups...:1000"));

    m_console.events.clear();
    // A default result counts as cancelled: the state stays None, the cancel text is shown, and
    // the console is not closed.
    m_console.result = ManualLoginResult{};
    m_session.setLoginState(LoginState::None);
    m_login.loginCommand();
    EXPECT_EQ(m_session.loginState(), LoginState::None);
    EXPECT_EQ(m_prompts.shown.last(), "plain:" + LoginController::cancelledLoginText());
    EXPECT_EQ(m_console.events, (QStringList{"panel on", "modal", "panel off"}));
}

TEST_F(LoginControllerTest, LogoutSavesTheMarksAfterConfirmation)
{
    useAccount(QStringLiteral("joe"), QStringLiteral("s3cret&pw"));
    m_groups.fillGroupTree({QStringLiteral("Alpha"), QStringLiteral("beta")});
    m_tree.setFavourite(0, true);

    // Declining the confirmation neither logs out nor writes the favourite mark.
    m_prompts.messageAnswer = false;
    m_login.logoutCommand();
    EXPECT_FALSE(m_window.events.contains("loggedOut"));
    EXPECT_FALSE(GroupCache(QStringLiteral("joe")).profile(QStringLiteral("Alpha")));

    m_prompts.messageAnswer = true;
    m_login.logoutCommand();
    EXPECT_TRUE(m_window.events.contains("loggedOut"));
    EXPECT_EQ(m_prompts.shown.last(), box(MessageKind::Confirmation, QStringLiteral("Do you really want to logout ?")));
    // Accepting saves the row's checked and favourite marks; the tree is left as it was.
    EXPECT_EQ(readGroupProfile(QStringLiteral("joe"), QStringLiteral("Alpha")), ":C:F");
    EXPECT_EQ(m_tree.itemTexts(), (QStringList{"<joe>", "Alpha", "beta"}));
}

} // namespace
} // namespace brindle::test
