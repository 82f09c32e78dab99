// Signing in to the imitation service through its login form, the fallbacks, the
// check after a worker's page fetch, and the addresses the login uses.
#include "session_fixture.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

using CheckResult = PageRetrieval::LoginCheckResult;

class ServiceLoginTest : public SessionFixture {};

TEST(ServiceLoginAddresses, SecureRewriteAndQueryEncoding)
{
    // One table row: an input address, whether the secure form is asked for, and the address
    // expected back.
    struct Case {
        const char *address;
        bool secure;
        const char *expected;
    };
    const Case cases[] = {
        {"HTTP://login.yahoo.com", true, "https://login.yahoo.com"},
        {"http://login.yahoo.com/x?back=http://a", true, "https://login.yahoo.com/x?back=http://a"},
        {"https://login.yahoo.com/?back=http://a", true, "https://login.yahoo.com/?back=http://a"},
        {"HTTPS://login.yahoo.com", true, "HTTPS://login.yahoo.com"},
        {"http://login.yahoo.com", false, "http://login.yahoo.com"},
    };
    // Streaming the input address names the failing row in the test output.
    for (const Case &c : cases)
        EXPECT_EQ(ServiceLogin::loginAddress(c.address, c.secure), QString::fromLatin1(c.expected)) << c.address;

    // The direct address percent-encodes user and password without trimming them. " j o&e " keeps
    // both outer spaces as %20, and & = % + # become %26 %3D %25 %2B %23.
    EXPECT_EQ(ServiceLogin::directLoginAddress(" j o&e ", "p&w=%+#"),
              "http://login.yahoo.com/config/login?.tries=1&.src=ym&.intl=us&login=%20j%20o%26e%20&passwd=p%26w%3D%25%2B%23");
    // In the long logout address only the colon of the done address is encoded; its slashes stay
    // as they are.
    EXPECT_EQ(ServiceLogin::logoutFullAddress(), "http://login.yahoo.com/config/login?logout=1&.intl=us&.src=&.partner="
                                                 "&.direct=1&.done=http%3A//login.yahoo.com/config/login");
    EXPECT_EQ(ServiceLogin::logoutShortAddress(), "http://login.yahoo.com/config/login?logout=1");
}

// The user name is trimmed before it is submitted, while the password goes in unchanged, &
// included. The persistent box is ticked, only the button named .save is clicked, and the insecure
// call visits only the plain http login page.
TEST_F(ServiceLoginTest, FormLoginFillsTheFormTrimmedAndSignsIn)
{
    useAccount(QStringLiteral("  joe "), QStringLiteral("s3cret&pw"));
    EXPECT_TRUE(m_service.formLogin(false));
    EXPECT_TRUE(m_browser.signedIn);
    EXPECT_EQ(m_browser.submittedUser, "joe");
    EXPECT_EQ(m_browser.submittedPassword, "s3cret&pw");
    EXPECT_TRUE(m_browser.submittedPersistent);
    EXPECT_EQ(m_browser.clickedNames, QStringList{".save"});
    EXPECT_EQ(m_browser.navigations, QStringList{"http://login.yahoo.com"});
    // A success leaves the session logged in with no failures counted, and the browser back in
    // browse mode.
    EXPECT_EQ(m_session.loginState(), LoginState::LoggedIn);
    EXPECT_EQ(m_session.loginFailureCount(), 0);
    EXPECT_EQ(m_browser.currentDownloadControl(), DownloadControl::BrowseMode);
}

TEST_F(ServiceLoginTest, ButtonWithoutTheCaptionIsClickedByName)
{
    useAccount(QStringLiteral("joe"), QStringLiteral("s3cret&pw"));
    // The caption no longer matches the "Sign In" text that the form button is looked up by, so
    // only the button's name can find it.
    m_browser.signInCaption = QStringLiteral("Log on");
    EXPECT_TRUE(m_service.formLogin(false));
    EXPECT_TRUE(m_browser.signedIn);
    EXPECT_EQ(m_browser.clickedNames, QStringList{".save"});
}

// A refused password goes through every fallback before the call reports false, and the whole
// attempt counts as one failure.
TEST_F(ServiceLoginTest, RefusedPasswordTriesTheFallbacksAndCountsTheFailure)
{
    useAccount(QStringLiteral("joe"), QStringLiteral("wrong"));
    EXPECT_FALSE(m_service.formLogin(false));
    EXPECT_FALSE(m_browser.signedIn);
    EXPECT_EQ(m_session.loginState(), LoginState::Failed);
    EXPECT_EQ(m_session.loginFailureCount(), 1);
    // Form, direct login (start page and the address), then the form on the page once more.
    EXPECT_EQ(m_browser.navigations,
              (QStringList{"http://login.yahoo.com", "http://login.yahoo.com",
                           ServiceLogin::directLoginAddress(QStringLiteral("joe"), QStringLiteral("wrong"))}));
    // Both form submissions click .save; the direct login only navigates.
    EXPECT_EQ(m_browser.clickedNames, (QStringList{".save", ".save"}));

    // A later success with the right password sets the failure count back to zero.
    useAccount(QStringLiteral("joe"), QStringLiteral("s3cret&pw"));
    EXPECT_TRUE(m_service.formLogin(false));
    EXPECT_EQ(m_session.loginFailureCount(), 0);
}

TEST_F(ServiceLoginTest, DirectLoginSignsInWhenTheFormCannotBeSubmitted)
{
    // The login page does not load (https through a plain proxy): the form was never
    // submitted, so that alone is no login; the direct login signs in instead.
    useAccount(QStringLiteral("joe"), QStringLiteral("s3cret&pw"));
    // The secure call starts from the https address, which the imitation browser cannot load here.
    EXPECT_TRUE(m_service.formLogin(true));
    EXPECT_EQ(m_browser.navigations.first(), "https://login.yahoo.com");
    EXPECT_TRUE(m_browser.signedIn);
    EXPECT_EQ(m_browser.navigations.last(),
              ServiceLogin::directLoginAddress(QStringLiteral("joe"), QStringLiteral("s3cret&pw")));

    // Signing the browser out again makes the second run depend on the wrong password alone.
    m_browser.signedIn = false;
    useAccount(QStringLiteral("joe"), QStringLiteral("wrong"));
    EXPECT_FALSE(m_service.formLogin(true));
}

TEST_F(ServiceLoginTest, WithoutTheExtendedCheckOnlyTheErrorAddressTellsAFailure)
{
    useAccount(QStringLiteral("joe"), QStringLiteral("wrong"));
    m_options.extendedLoginCheck = false;
    // Refused, but on an address that is not the error address and with the form shown.
    m_browser.refusedAddress = QStringLiteral("http://login.yahoo.com/retry");
    // Nothing has been loaded yet, so no login form is showing.
    EXPECT_FALSE(m_service.loginFormVisible());
    // With the extended check off, a refusal on an address other than the error address is taken
    // as success, although the browser is not signed in.
    EXPECT_TRUE(m_service.formLogin(false));
    EXPECT_FALSE(m_browser.signedIn);

    m_options.extendedLoginCheck = true;
    // With the extended check on, the same refusal is reported as a failure.
    EXPECT_FALSE(m_service.formLogin(false));
}

TEST_F(ServiceLoginTest, LoginCheckSignsInOnlyWhenThePageAsksForIt)
{
    // The message address shows a login page until the browser is signed in, and the message after
    // that. Any other address is left to the browser's own pages.
    m_browser.otherPages = [&](const QString &address) -> std::optional<FakeServiceBrowser::Page> {
        if (address == QLatin1String("http://groups.yahoo.com/group/g/message/1"))
            return m_browser.signedIn ? FakeServiceBrowser::plainPage(QStringLiteral("<p>message</p>"))
                                    : FakeServiceBrowser::loginPage(QStringLiteral("Sign In"));
        return std::nullopt;
    };
    QStringList lines;
    const QString message = QStringLiteral("http://groups.yahoo.com/group/g/message/1");

    // Without stored credentials there is nothing to sign in with.
    m_retrieval.openUrl(message, lines);
    EXPECT_EQ(m_service.loginCheck(lines), CheckResult::NotAsked);

    useAccount(QStringLiteral("joe"), QStringLiteral("wrong"));
    // The lines still hold the login page fetched above, so the wrong password is tried and fails.
    EXPECT_EQ(m_service.loginCheck(lines), CheckResult::Failed);

    useAccount(QStringLiteral("joe"), QStringLiteral("s3cret&pw"));
    m_retrieval.openUrl(message, lines);
    // Fetched again with the right account, the login page leads to exactly one sign-in.
    EXPECT_EQ(m_service.loginCheck(lines), CheckResult::SignedIn);
    EXPECT_EQ(m_browser.signIns, 1);
    m_retrieval.openUrl(message, lines);
    // Once signed in, the fetched page is the message itself, so no login is asked for.
    EXPECT_EQ(m_service.loginCheck(lines), CheckResult::NotAsked);
}

TEST_F(ServiceLoginTest, WorkerHooksReloginSecurelyAndClearTheCache)
{
    useAccount(QStringLiteral("joe"), QStringLiteral("s3cret&pw"));
    const SessionHooks hooks = m_service.workerHooks();
    // The worker's relogin always goes through the secure address.
    EXPECT_TRUE(hooks.relogin());
    EXPECT_EQ(m_browser.navigations.first(), "https://login.yahoo.com");
    hooks.clearCache();
    EXPECT_EQ(m_browser.cacheClears, 1);
    // Clearing the cache also leaves the browser signed out.
    EXPECT_FALSE(m_browser.signedIn);
}

TEST_F(ServiceLoginTest, ManualBrowsingShowsPicturesUntilItEnds)
{
    QStringList lines;
    m_retrieval.openUrl(QStringLiteral("http://login.yahoo.com"), lines);
    // Manual browsing on the login page turns pictures on, switches to login mode and refreshes
    // once. Ending it undoes both and refreshes a second time.
    m_service.beginManualBrowsing();
    EXPECT_TRUE(m_browser.imagesOn);
    EXPECT_EQ(m_browser.currentDownloadControl(), DownloadControl::LoginMode);
    EXPECT_EQ(m_browser.refreshes, 1);
    m_service.endManualBrowsing();
    EXPECT_FALSE(m_browser.imagesOn);
    EXPECT_EQ(m_browser.currentDownloadControl(), DownloadControl::BrowseMode);
    EXPECT_EQ(m_browser.refreshes, 2);
}

TEST_F(ServiceLoginTest, FormOperationsOnAPageWithoutForms)
{
    // Every address the callback is asked about becomes a page without a form.
    m_browser.otherPages = [](const QString &) {
        return std::optional(FakeServiceBrowser::plainPage(QStringLiteral("<p>no form</p>")));
    };
    QStringList lines;
    m_retrieval.openUrl(QStringLiteral("http://groups.yahoo.com/"), lines);
    FormOperations &forms = m_service.forms();
    EXPECT_FALSE(forms.setFieldValue(QStringLiteral("login"), QStringLiteral("x")));
    EXPECT_FALSE(forms.setFieldChecked(QStringLiteral(".persistent"), true));
    EXPECT_FALSE(forms.clickFormButton(QStringLiteral(".save"), QStringLiteral("Sign In")));
    EXPECT_FALSE(forms.hasInputField(QStringLiteral("passwd")));

    m_retrieval.openUrl(QStringLiteral("http://login.yahoo.com"), lines);
    // On the login page, field names match regardless of letter case and surrounding spaces.
    EXPECT_TRUE(forms.hasInputField(QStringLiteral("  PASSWD ")));
    EXPECT_TRUE(forms.setFieldValue(QStringLiteral(" Login"), QStringLiteral("x")));
    EXPECT_EQ(m_browser.fieldValue(QStringLiteral("login")), "x");
}

} // namespace
} // namespace brindle::test
