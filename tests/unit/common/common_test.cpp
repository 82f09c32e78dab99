/*
 * Checks the shared helpers: status texts looked up by number, trimming and URL and entity
 * decoding, path joining and line splitting, and the data-folder lookup that tries XDG_DATA_HOME,
 * then HOME, then the program folder.
 */
#include "common/app_folders.h"
#include "common/download_status.h"
#include "common/text_utils.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace brindle;

TEST(DownloadStatus, TextsAndOutOfRange)
{
    const char *expected[] = {"Waiting", "Starting", "Downloading", "Completed", "Stopped", "Blocked", "Not Available",
                              "Error", "Ok", "NetworkError", "Skipped", "Timeout", "W/O Dups", "Wrong Password"};
    // Status numbers 0 to 13 each have a text; any number outside that range, below or above,
    // gives an empty string.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(statusText(i), QString::fromLatin1(expected[i])) << i;
    EXPECT_TRUE(statusText(14).isEmpty());
    EXPECT_TRUE(statusText(-1).isEmpty());
    EXPECT_TRUE(statusText(255).isEmpty());
}

TEST(TextUtils, TrimRemovesControlCharactersAndBlanks)
{
    EXPECT_EQ(trim(QStringLiteral("\t\r\n  a b \x01\n")), QStringLiteral("a b"));
    EXPECT_EQ(trim(QStringLiteral("   ")), QString());
}

TEST(TextUtils, UrlDecodeCases)
{
    // A plus means a space and "%%" means one percent sign. A bad or cut-off escape is kept as
    // written, and escaped bytes are read as UTF-8, so two bytes make one letter.
    const struct { const char *in; const char *out; } cases[] = {
        {"a%20b", "a b"}, {"a+b", "a b"}, {"100%%", "100%"}, {"%41%42", "AB"},
        {"bad%zz", "bad%zz"}, {"end%4", "end%4"}, {"caf%C3%A9", "caf\xC3\xA9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(urlDecode(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TextUtils, EntitiesAndPaths)
{
    EXPECT_EQ(decodeAmpQuot(QStringLiteral("Tom &amp; &quot;Jerry&QUOT;")), QStringLiteral("Tom & \"Jerry\""));
    EXPECT_EQ(joinPath(QStringLiteral("/a/"), QStringLiteral("/b"), QStringLiteral("c")), QStringLiteral("/a/b/c"));
    EXPECT_EQ(splitLines(QStringLiteral("a\r\nb\nc\r")), (QStringList{"a", "b", "c"}));
}

TEST(AppFolders, FollowXdgThenHomeThenProgramFolder)
{
    // Both variables are restored at the end, and the EXPECT checks do not stop the test, so
    // restoring still happens when a check fails. The first check needs XDG_DATA_HOME set by the
    // test environment.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    EXPECT_EQ(appDataFolder(), QString::fromLocal8Bit(savedData) + "/");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(appDataFolder(), QString::fromLocal8Bit(savedHome) + "/.local/share/");
    qunsetenv("HOME");
    EXPECT_EQ(appDataFolder(), programFolder());
    EXPECT_EQ(dataFolder(), programFolder() + "Brindle2/Data/");
    qputenv("HOME", savedHome);
    qputenv("XDG_DATA_HOME", savedData);
}
