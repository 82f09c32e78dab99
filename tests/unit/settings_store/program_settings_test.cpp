/*
 * Tests the program's stored settings: the credential scrambler, the user name, password and login
 * profiles kept as scrambled values, the DLMode section number, single named values, the archive
 * folder layout and the data file paths. The scrambler and path tests run alone, while the others
 * use the SettingsTest fixture and often check the raw stored value next to the read-back. A local
 * helper looks for short texts whose scrambled form holds a zero byte, so binary storage of
 * credentials is checked on such data.
 */
#include "common/app_folders.h"
#include "settings/store/archive_layout.h"
#include "settings/store/data_files.h"
#include "settings/store/program_settings.h"
#include "settings/store/scrambler.h"
#include "settings_fixture.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

using namespace brindle;

namespace {

// The shortest lower-case text whose scrambled form holds a zero byte.
QByteArray credentialScrambledWithZero(std::uint16_t key)
{
    // Lengths 1 to 3 give 26, 676 and 17576 candidates. The first hit at the shortest length wins,
    // and an empty result means none was found, which the caller rejects with ASSERT.
    for (int length = 1; length <= 3; ++length) {
        QByteArray text(length, 'a');
        // A std::function is needed because the lambda calls itself. It fills text in place,
        // trying 'a' to 'z' position by position, and scrambles only once every position is set.
        std::function<bool(int)> search = [&](int at) {
            if (at == length)
                return scramble(text, key).contains('\0');
            for (char c = 'a'; c <= 'z'; ++c) {
                text[at] = c;
                if (search(at + 1))
                    return true;
            }
            return false;
        };
        if (search(0))
            return text;
    }
    return {};
}

} // namespace

TEST(Scrambler, KeepsItsStoredForm)
{
    // "abc" (61 62 63) with key 8462 (0x210e):
    //   61 xor 21 = 40; k = ((0x40 + 8462) * 52845 + 22719) mod 65536 = 19189 (0x4af5)
    //   62 xor 4a = 28; k = ((0x28 + 19189) * 52845 + 22719) mod 65536 = 43544 (0xaa18)
    //   63 xor aa = c9
    EXPECT_EQ(scramble("abc", kUserNameScrambleKey).toHex(), QByteArray("4028c9"));
    // With key 7319 (0x1c97): 61^1c = 7d, k = 53827 (0xd243); 62^d2 = b0, k = 46134 (0xb436); 63^b4 = d7.
    EXPECT_EQ(scramble("abc", kPasswordScrambleKey).toHex(), QByteArray("7db0d7"));
    // Unscrambling with the same key restores the text.
    EXPECT_EQ(unscramble(QByteArray::fromHex("4028c9"), kUserNameScrambleKey), QByteArray("abc"));
}

TEST(Scrambler, RoundTrips)
{
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    QByteArray random(512, '\0');
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    // The explicit size 9 keeps the embedded zero and the bytes after it. Besides this text, the
    // inputs are the empty text, all 256 byte values and 512 random bytes, each tried under four
    // keys.
    for (const QByteArray &text : {QByteArray(), everyByte, random, QByteArray("p\xc3\xa4ssw\0rd", 9)}) {
        for (std::uint16_t key : {kUserNameScrambleKey, kPasswordScrambleKey, std::uint16_t(0), std::uint16_t(0xffff)}) {
            const QByteArray scrambled = scramble(text, key);
            // Scrambling never changes the length.
            EXPECT_EQ(scrambled.size(), text.size());
            EXPECT_EQ(unscramble(scrambled, key), text) << key;
        }
    }
}

// A credential whose scrambled form holds a zero byte reads back whole, because
// credentials are stored as binary values.
TEST_F(SettingsTest, CredentialsWithAZeroInTheirScrambledForm)
{
    const QByteArray user = credentialScrambledWithZero(kUserNameScrambleKey);
    const QByteArray password = credentialScrambledWithZero(kPasswordScrambleKey);
    ASSERT_FALSE(user.isEmpty());
    ASSERT_FALSE(password.isEmpty());
    // Each scrambled byte depends only on the bytes before it, as the key chain in the worked
    // example shows, so appended characters keep the zero byte. The é adds non-ASCII text to the
    // name.
    const QString userName = QString::fromLatin1(user) + QStringLiteral("\u00e9x");
    const QString secret = QString::fromLatin1(password) + QStringLiteral("!");

    ASSERT_TRUE(storeUserName(userName));
    ASSERT_TRUE(storePassword(secret));
    EXPECT_EQ(readUserName(), userName);
    EXPECT_EQ(readPassword(), secret);
    const auto stored = readRawSetting(QStringLiteral("UMask"));
    EXPECT_EQ(stored->type, RegistryType::Binary);
    EXPECT_TRUE(stored->data.contains('\0'));
    // The user name is scrambled as its UTF-8 bytes with the user-name key.
    EXPECT_EQ(stored->data, scramble(userName.toUtf8(), kUserNameScrambleKey));

    saveLoginProfiles({{userName, secret}});
    // Login profiles read back whole too, despite the zero byte.
    EXPECT_EQ(readLoginProfiles(), QList<LoginProfile>({{userName, secret}}));
}

TEST_F(SettingsTest, CredentialsStoredAsTextStillRead)
{
    // One character per scrambled byte, as a string value.
    writeSetting(QStringLiteral("UMask"), QString::fromLatin1(scramble("joe", kUserNameScrambleKey)));
    // \xe9 followed by 's' is no valid UTF-8, so that byte reads back as é.
    writeSetting(QStringLiteral("Persistence"), QString::fromLatin1(scramble("s\xe9same", kPasswordScrambleKey)));
    // A profile's password is scrambled with the user-name key, here and in the profile test
    // below.
    writeSetting(QStringLiteral("Profiles\\ann"), QString::fromLatin1(scramble("pw", kUserNameScrambleKey)));
    EXPECT_EQ(readUserName(), QStringLiteral("joe"));
    EXPECT_EQ(readPassword(), QStringLiteral("s\u00e9same"));
    EXPECT_EQ(readLoginProfiles(), QList<LoginProfile>({{QStringLiteral("ann"), QStringLiteral("pw")}}));
    // Bytes that end inside a UTF-8 character are no UTF-8: every byte comes back.
    writeSetting(QStringLiteral("Persistence"), QString::fromLatin1(scramble("ab\xc3", kPasswordScrambleKey)));
    EXPECT_EQ(readPassword(), QStringLiteral("ab\u00c3"));
    // Nothing stored reads as empty.
    deleteSetting(QStringLiteral("UMask"));
    EXPECT_EQ(readUserName(), QString());
}

TEST_F(SettingsTest, NoPassKeepsThePasswordOut)
{
    ASSERT_TRUE(storePassword(QStringLiteral("first")));
    // A Boolean true blocks storing and keeps the old password. An integer zero later lifts the
    // block, so the flag is read whatever its stored type.
    writeTypedSetting(QStringLiteral("NoPass"), true, SettingType::Boolean);
    EXPECT_TRUE(isNoPass());
    EXPECT_FALSE(storePassword(QStringLiteral("second")));
    EXPECT_EQ(readPassword(), QStringLiteral("first"));
    writeTypedSetting(QStringLiteral("NoPass"), 0, SettingType::Integer);
    EXPECT_TRUE(storePassword(QStringLiteral("third")));
    EXPECT_EQ(readPassword(), QStringLiteral("third"));
}

TEST_F(SettingsTest, LoginProfilesReplaceEachOtherWhole)
{
    writeSetting(QStringLiteral("Profiles\\joe\\Knitters"), QStringLiteral("C:N"));
    saveLoginProfiles({{QStringLiteral("old"), QStringLiteral("x")}});
    ASSERT_TRUE(saveLoginProfiles({{QStringLiteral("ann"), QStringLiteral("1")},
                                   {QStringLiteral("bob"), QStringLiteral("2")},
                                   {QStringLiteral("ANN"), QStringLiteral("3")}}));
    // "ann" and "ANN" count as one profile: the first spelling stays and the later password wins.
    // Saving replaced the earlier "old" profile completely.
    EXPECT_EQ(readLoginProfiles(), QList<LoginProfile>({{QStringLiteral("ann"), QStringLiteral("3")}, {QStringLiteral("bob"), QStringLiteral("2")}}));
    EXPECT_EQ(readRawSetting(QStringLiteral("Profiles\\bob"))->data, scramble("2", kUserNameScrambleKey));
    // The users' group lists below the same key are untouched.
    EXPECT_EQ(readSetting(QStringLiteral("Profiles\\joe\\Knitters")), QStringLiteral("C:N"));
    // An empty list deletes every profile value, but the joe subkey holding group lists remains.
    saveLoginProfiles({});
    EXPECT_TRUE(readLoginProfiles().isEmpty());
    EXPECT_EQ(settingKeyNames(QStringLiteral("Profiles")), QStringList({QStringLiteral("joe")}));
}

TEST_F(SettingsTest, DLModeMapsToSections)
{
    const struct {
        std::optional<int> stored;
        Section section;
    } reads[] = {
        {std::nullopt, Section::Files}, {0, Section::Files}, {1, Section::Photos}, {2, Section::Messages},
        {3, Section::Attachments}, {7, Section::Files}, {-1, Section::Files},
    };
    for (const auto &r : reads) {
        if (r.stored)
            writeTypedSetting(QStringLiteral("DLMode"), *r.stored, SettingType::Integer);
        else
            deleteSetting(QStringLiteral("DLMode"));
        // value_or(-99) only labels the missing-value row in a failure message.
        EXPECT_EQ(readDlMode(), r.section) << r.stored.value_or(-99);
    }
    const std::pair<Section, int> writes[] = {
        {Section::Files, 0}, {Section::Photos, 1}, {Section::Messages, 2}, {Section::Attachments, 3}};
    for (const auto &[section, number] : writes) {
        writeDlMode(section);
        EXPECT_EQ(readTypedSetting(QStringLiteral("DLMode"), SettingType::Integer), number);
        EXPECT_EQ(readDlMode(), section);
    }
}

TEST_F(SettingsTest, SimpleNamedValues)
{
    // The program version is written and true returned only when the stored StartValue differs
    // from it.
    EXPECT_TRUE(updateStartValue());
    EXPECT_EQ(readSetting(QStringLiteral("StartValue")), programVersionText());
    EXPECT_FALSE(programVersionText().isEmpty());
    EXPECT_FALSE(updateStartValue());
    writeSetting(QStringLiteral("StartValue"), QStringLiteral("4.2"));
    EXPECT_TRUE(updateStartValue());

    EXPECT_FALSE(readUseCache());
    writeUseCache(true);
    EXPECT_TRUE(readUseCache());
    // The flag is stored as the DWORD 1.
    EXPECT_EQ(readRawSetting(QStringLiteral("UseCache")), RegistryValue::fromDword(1));

    const std::pair<Section, const char *> folders[] = {
        {Section::Files, "FilesDLDir"}, {Section::Photos, "PhotoDLDir"}, {Section::Messages, "MessageDLDir"}};
    for (const auto &[section, name] : folders) {
        ASSERT_TRUE(writeDownloadFolder(section, QStringLiteral("/archive/") + QLatin1String(name)));
        EXPECT_EQ(readSetting(QLatin1String(name)), QStringLiteral("/archive/") + QLatin1String(name));
        EXPECT_EQ(readDownloadFolder(section), QStringLiteral("/archive/") + QLatin1String(name));
    }
    // Attachments has no folder value: the write is refused and the read gives an empty string.
    EXPECT_FALSE(writeDownloadFolder(Section::Attachments, QStringLiteral("/x")));
    EXPECT_EQ(readDownloadFolder(Section::Attachments), QString());

    addGrabbedGroup(QStringLiteral("knitters"));
    // Group names are compared regardless of letter case, so the second spelling adds nothing.
    addGrabbedGroup(QStringLiteral("Knitters"));
    addGrabbedUrl(QStringLiteral("http://example.com/a\\b?c=d"));
    EXPECT_EQ(settingValueNames(QStringLiteral("GrabbedGroups")), QStringList({QStringLiteral("knitters")}));
    EXPECT_EQ(settingValueNames(QStringLiteral("GrabbedURLs")), QStringList({QStringLiteral("http://example.com/a\\b?c=d")}));
    // The group is kept as a value name, and its data is an empty string.
    EXPECT_EQ(store().read(QStringLiteral("Software\\Brindle2\\GrabbedGroups"), QStringLiteral("knitters"))->toString(), QString());
}

TEST_F(SettingsTest, ArchiveLayout)
{
    // A trailing slash on the root adds no second slash. The new layout is root/section/group and
    // the old one root/group/section. In the expected names each ".." and each slash or backslash
    // in the group becomes one underscore, so "../../etc" gives "____etc".
    const struct {
        const char *root;
        Section section;
        const char *group;
        bool oldFormat;
        const char *folder;
    } cases[] = {
        {"/home/u/Yahoo Groups Files", Section::Files, "knitters", false, "/home/u/Yahoo Groups Files/Files/knitters"},
        {"/home/u/Yahoo Groups Files/", Section::Messages, "knitters", false, "/home/u/Yahoo Groups Files/Messages/knitters"},
        {"/a/", Section::Photos, "knitters", true, "/a/knitters/Photos"},
        {"/a", Section::Attachments, "knitters", true, "/a/knitters/Attachments"},
        {"/a/", Section::Files, "../../etc", false, "/a/Files/____etc"},
        {"/a/", Section::Files, "x\\..\\y", true, "/a/x___y/Files"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(archiveFolder(QLatin1String(c.root), c.section, QLatin1String(c.group), c.oldFormat).path(), QLatin1String(c.folder)) << c.group;

    // Without a layout argument the call follows the OldFormat setting, which is off until
    // written.
    EXPECT_FALSE(isOldFormat());
    EXPECT_EQ(archiveFolder(QStringLiteral("/a"), Section::Files, QStringLiteral("g")).path(), QStringLiteral("/a/Files/g"));
    writeTypedSetting(QStringLiteral("OldFormat"), true, SettingType::Boolean);
    EXPECT_EQ(archiveFolder(QStringLiteral("/a"), Section::Files, QStringLiteral("g")).path(), QStringLiteral("/a/g/Files"));
}

TEST(DataFiles, PathsBelowTheDataFolder)
{
    // Record files are the data folder, then section/user/group.ini, with names cleaned as in the
    // archive layout ("../x" gives "__x", "a/b" gives "a_b"). The Info section has no record file.
    EXPECT_EQ(sectionRecordFile(Section::Files, QStringLiteral("joe"), QStringLiteral("knitters")).path(),
              dataFolder() + QStringLiteral("Files/joe/knitters.ini"));
    EXPECT_EQ(sectionRecordFile(Section::Attachments, QStringLiteral("joe"), QStringLiteral("k")).path(), dataFolder() + QStringLiteral("Attachments/joe/k.ini"));
    EXPECT_EQ(sectionRecordFile(Section::Photos, QStringLiteral("../x"), QStringLiteral("a/b")).path(), dataFolder() + QStringLiteral("Photos/__x/a_b.ini"));
    EXPECT_EQ(sectionRecordFile(Section::Messages, QStringLiteral("joe"), QStringLiteral("k")).path(), dataFolder() + QStringLiteral("Messages/joe/k.ini"));
    EXPECT_FALSE(sectionRecordFile(Section::Info, QStringLiteral("joe"), QStringLiteral("k")).isValid());
    // No one logged in: the record lies in the section's folder.
    EXPECT_EQ(sectionRecordFile(Section::Files, QString(), QStringLiteral("k")).path(), dataFolder() + QStringLiteral("Files/k.ini"));
    EXPECT_EQ(grabbedGroupsFile(), dataFolder() + QStringLiteral("GrabbedGroups.ini"));
    EXPECT_EQ(grabbedUrlsFile(), dataFolder() + QStringLiteral("GrabbedURLs.ini"));
    // The fixture places the data folder inside its temporary home.
    EXPECT_TRUE(dataFolder().startsWith(test::temporaryHome()));

    // Without a data folder nor a home, data paths are built on the program's folder.
    const QByteArray home = qgetenv("HOME");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    const QString record = sectionRecordFile(Section::Files, QStringLiteral("joe"), QStringLiteral("k")).path();
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", data);
    EXPECT_EQ(record, programFolder() + QStringLiteral("Brindle2/Data/Files/joe/k.ini"));
}
