/*
 * Specifies how setting paths resolve to a registry key plus a value name. Tests that use the
 * SettingsTest fixture write through the settings functions, then check the result both through
 * those functions and through the raw registry that store() exposes. The cases cover
 * case-insensitive lookup, missing values, type mismatches, and the raw byte form of each
 * SettingType.
 */
#include "settings/store/settings_store.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;

// A path is relative to Software\Brindle2 unless it already starts with a "Software" segment that
// has more segments after it. A leading backslash is ignored, and the last segment becomes the
// value name. A lone "Software" is therefore a value name under the root. An absolute prefix keeps
// the spelling it was given, as in "software\Other".
TEST(SettingPaths, KeyAndValueName)
{
    const struct {
        const char *path;
        const char *key;
        const char *name;
    } cases[] = {
        {"UMask", "Software\\Brindle2", "UMask"},
        {"\\UMask", "Software\\Brindle2", "UMask"},
        {"Profiles\\joe\\my group", "Software\\Brindle2\\Profiles\\joe", "my group"},
        {"\\Profiles\\joe\\my group", "Software\\Brindle2\\Profiles\\joe", "my group"},
        {"Software\\Brindle2\\frmYahooOptions\\nbOptions.ActivePage", "Software\\Brindle2\\frmYahooOptions", "nbOptions.ActivePage"},
        {"\\software\\Other\\X", "software\\Other", "X"},
        {"Software\\X", "Software", "X"},
        {"Software", "Software\\Brindle2", "Software"},
        {"Profiles\\", "Software\\Brindle2\\Profiles", ""},
        {"", "Software\\Brindle2", ""},
    };
    // The path is streamed into each failure message so a failing case can be identified.
    for (const auto &c : cases) {
        const SettingPath resolved = resolveSettingPath(QString::fromLatin1(c.path));
        EXPECT_EQ(resolved.key, QString::fromLatin1(c.key)) << c.path;
        EXPECT_EQ(resolved.name, QString::fromLatin1(c.name)) << c.path;
    }
    // Keys resolve whole, with no value name split off. An empty key or a lone backslash gives the
    // root. Unlike a path, a lone "SOFTWARE" is kept as an absolute key.
    const struct {
        const char *key;
        const char *resolved;
    } keys[] = {
        {"", "Software\\Brindle2"},
        {"\\", "Software\\Brindle2"},
        {"Profiles", "Software\\Brindle2\\Profiles"},
        {"\\Profiles\\joe", "Software\\Brindle2\\Profiles\\joe"},
        {"Software\\Brindle2\\Profiles", "Software\\Brindle2\\Profiles"},
        {"SOFTWARE", "SOFTWARE"},
    };
    for (const auto &k : keys)
        EXPECT_EQ(resolveSettingKey(QString::fromLatin1(k.key)), QString::fromLatin1(k.resolved)) << k.key;
}

// Lookups ignore case in both the relative and the absolute spelling. Names keep the spelling of
// their first write: the write to "profiles\JOE\BETA" replaces the value but not the names "Joe"
// and "Beta".
TEST_F(SettingsTest, OnePathManySpellings)
{
    ASSERT_TRUE(writeSetting(QStringLiteral("\\FilesDLDir"), QStringLiteral("/archive")));
    for (const char *path : {"FilesDLDir", "filesdldir", "\\FILESDLDIR", "Software\\Brindle2\\FilesDLDir", "software\\brindle2\\filesdldir"})
        EXPECT_EQ(readSetting(QString::fromLatin1(path)), QStringLiteral("/archive")) << path;
    // The raw registry holds the value under the resolved key, as a string value.
    EXPECT_EQ(store().read(QStringLiteral("Software\\Brindle2"), QStringLiteral("FilesDLDir")), RegistryValue::fromString(QStringLiteral("/archive")));

    writeSetting(QStringLiteral("Profiles\\Joe\\Beta"), QStringLiteral("C:N"));
    writeSetting(QStringLiteral("Profiles\\joe\\alpha"), QStringLiteral("U:N"));
    writeSetting(QStringLiteral("profiles\\JOE\\BETA"), QStringLiteral("C:F"));
    EXPECT_EQ(settingValueNames(QStringLiteral("Profiles\\joe")), QStringList({QStringLiteral("Beta"), QStringLiteral("alpha")}));
    EXPECT_EQ(readSetting(QStringLiteral("Profiles\\joe\\beta")), QStringLiteral("C:F"));
    EXPECT_EQ(settingKeyNames(QStringLiteral("Profiles")), QStringList({QStringLiteral("Joe")}));
    // An empty key lists the root, which holds only the "Profiles" key and the "FilesDLDir" value
    // written above.
    EXPECT_EQ(settingKeyNames(QString()), QStringList({QStringLiteral("Profiles")}));
    EXPECT_EQ(settingValueNames(QString()), QStringList({QStringLiteral("FilesDLDir")}));
}

// A missing value reads as an empty string, or as an invalid QVariant for typed reads, and the
// invalid QVariant converts to false as a Boolean. Deleting a missing value still reports success.
TEST_F(SettingsTest, MissingAndMismatchedValues)
{
    EXPECT_EQ(readSetting(QStringLiteral("Profiles\\nobody\\group")), QString());
    EXPECT_FALSE(readTypedSetting(QStringLiteral("DLMode"), SettingType::Integer).isValid());
    EXPECT_FALSE(readTypedSetting(QStringLiteral("NoPass"), SettingType::Boolean).toBool());
    EXPECT_FALSE(settingExists(QStringLiteral("UMask")));
    EXPECT_TRUE(deleteSetting(QStringLiteral("UMask")));
    EXPECT_TRUE(settingValueNames(QStringLiteral("Profiles\\nobody")).isEmpty());
    // Reads leave no keys behind.
    EXPECT_TRUE(settingKeyNames(QString()).isEmpty());
    // Neither reads nor deletes of missing values create any key in the raw registry, not even the
    // top-level one.
    EXPECT_FALSE(store().keyExists(QStringLiteral("Software")));

    writeTypedSetting(QStringLiteral("DLMode"), 3, SettingType::Integer);
    writeSetting(QStringLiteral("Text"), QStringLiteral("7"));
    // A plain string read of a value stored as an integer gives an empty string, not its digits.
    EXPECT_EQ(readSetting(QStringLiteral("DLMode")), QString());
    // Typed reads do not convert: a stored string "7" is not an integer, and a stored integer is
    // not a date.
    EXPECT_FALSE(readTypedSetting(QStringLiteral("Text"), SettingType::Integer).isValid());
    EXPECT_FALSE(readTypedSetting(QStringLiteral("DLMode"), SettingType::Date).isValid());
    // Writes refuse values that cannot convert to the requested type, including an invalid QDate,
    // and they store nothing in that case.
    EXPECT_FALSE(writeTypedSetting(QStringLiteral("Bad"), QStringLiteral("not a number"), SettingType::Integer));
    EXPECT_FALSE(writeTypedSetting(QStringLiteral("Bad"), QDate(), SettingType::Date));
    EXPECT_FALSE(settingExists(QStringLiteral("Bad")));

    // Existence checks and deletes resolve the path the same case-insensitive way as reads.
    EXPECT_TRUE(settingExists(QStringLiteral("dlmode")));
    EXPECT_TRUE(deleteSetting(QStringLiteral("\\DLMODE")));
    EXPECT_FALSE(settingExists(QStringLiteral("DLMode")));
}

// Each type is stored in the documented raw form (so the store stays readable by
// other tools and exports) and reads back as the same value.
TEST_F(SettingsTest, TypedValuesRoundTrip)
{
    // Each case pairs the value written with the value expected back. rawHex is the expected hex
    // of the stored bytes. A QDateTime written as a Date reads back as its date only. The 1850
    // date checks a value before the epoch, and 23:59:59.999 checks that milliseconds survive.
    const struct {
        SettingType type;
        QVariant written;
        QVariant read;
        const char *rawHex; // nullptr: not checked
    } cases[] = {
        {SettingType::Integer, 42, 42, "2a000000"},
        {SettingType::Integer, -1, -1, "ffffffff"},
        {SettingType::Boolean, true, true, "01000000"},
        {SettingType::Boolean, false, false, "00000000"},
        {SettingType::String, QStringLiteral("h\u00e9llo"), QStringLiteral("h\u00e9llo"), "68c3a96c6c6f00"},
        // 29 Feb 2024 is day 45351 after 30 Dec 1899.
        {SettingType::Date, QDate(2024, 2, 29), QDate(2024, 2, 29), "00000000e024e640"},
        {SettingType::Date, QDateTime(QDate(2024, 2, 29), QTime(6, 0)), QDate(2024, 2, 29), "00000000e824e640"},
        {SettingType::Date, QDate(1899, 12, 30), QDate(1899, 12, 30), "0000000000000000"},
        {SettingType::Date, QDate(1850, 1, 1), QDate(1850, 1, 1), nullptr},
        {SettingType::Time, QTime(18, 0), QTime(18, 0), "000000000000e83f"},
        {SettingType::Time, QTime(23, 59, 59, 999), QTime(23, 59, 59, 999), nullptr},
        {SettingType::Float, 3.25, 3.25, "0000000000000a40"},
        {SettingType::Currency, 12.3456, 12.3456, "40e2010000000000"},
        {SettingType::Currency, -0.5, -0.5, nullptr},
    };
    // Every case reuses one path, so each write replaces the previous value and its type.
    for (const auto &c : cases) {
        const QString path = QStringLiteral("Typed");
        ASSERT_TRUE(writeTypedSetting(path, c.written, c.type)) << c.written.toString().toStdString();
        const QVariant read = readTypedSetting(path, c.type);
        EXPECT_EQ(read, c.read) << c.written.toString().toStdString() << " read as " << read.toString().toStdString();
        // readRawSetting is dereferenced without a check, so a value must exist after the ASSERT
        // on the write above.
        if (c.rawHex) {
            EXPECT_EQ(readRawSetting(path)->data.toHex(), QByteArray(c.rawHex)) << c.written.toString().toStdString();
        }
    }
    // A date written with a time of day reads as either part.
    writeTypedSetting(QStringLiteral("When"), QDateTime(QDate(2024, 2, 29), QTime(18, 0)), SettingType::Date);
    EXPECT_EQ(readTypedSetting(QStringLiteral("When"), SettingType::Date), QDate(2024, 2, 29));
    // Read as a Time, the same stored value gives its fraction of a day as 18:00.
    EXPECT_EQ(readTypedSetting(QStringLiteral("When"), SettingType::Time), QTime(18, 0));
}
