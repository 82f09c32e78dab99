/*
 * Checks the secret-masking helpers. redactedAddress replaces the values of password-style query
 * parameters in an address with five asterisks. Text registered through hideSecret is masked in
 * each logged line and in withSecretsHidden output, including its percent-encoded form, until
 * forgetSecrets clears the registry.
 */
#include "common/log.h"
#include "common/secret_text.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace brindle {
namespace {

TEST(SecretText, PasswordParametersAreMaskedInAddresses)
{
    struct Case {
        const char *address;
        const char *expected;
    };
    // The parameter name must match whole, in any case, so PASSWORD and pass match but passwd2 and
    // mypasswd do not. A value ends at &, ; or #, and an empty value is masked too. A name in the
    // path, not the query, stays as it is.
    const Case cases[] = {
        {"http://login.yahoo.com/config/login?.tries=1&login=joe&passwd=p%26w",
         "http://login.yahoo.com/config/login?.tries=1&login=joe&passwd=*****"},
        {"http://a/?PASSWORD=x;next=1", "http://a/?PASSWORD=*****;next=1"},
        {"http://a/?pwd=&pass=abc#frag", "http://a/?pwd=*****&pass=*****#frag"},
        {"http://a/?passwd2=keep&mypasswd=keep", "http://a/?passwd2=keep&mypasswd=keep"},
        {"http://a/passwd=path", "http://a/passwd=path"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(redactedAddress(QString::fromLatin1(c.address)), QString::fromLatin1(c.expected)) << c.address;
}

TEST(SecretText, RegisteredSecretsNeverReachTheLog)
{
    test::LogCapture capture;
    hideSecret(QStringLiteral("p@ss word&"));
    // Registering an empty string must not mask everything: the expected lines below keep all
    // their other text.
    hideSecret(QString());
    log(QStringLiteral("typed p@ss word& into the box"));
    // The secret is also found in its percent-encoded form, so the whole encoded run after q=
    // becomes *****.
    log(QStringLiteral("http://x/?q=p%40ss%20word%26"));
    // Password parameters in a logged address are masked even when their value was never
    // registered.
    log(QStringLiteral("http://login.yahoo.com/config/login?login=joe&passwd=anything"));
    EXPECT_EQ(capture.lines(), (QStringList{"typed ***** into the box", "http://x/?q=*****",
                                            "http://login.yahoo.com/config/login?login=joe&passwd=*****"}));
    EXPECT_EQ(withSecretsHidden(QStringList{"a p@ss word& b"}), QStringList{"a ***** b"});
    forgetSecrets();
    // After forgetSecrets the same text passes through unchanged.
    EXPECT_EQ(withSecretsHidden(QStringLiteral("p@ss word&")), "p@ss word&");
}

} // namespace
} // namespace brindle
