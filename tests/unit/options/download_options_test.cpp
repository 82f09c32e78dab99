/*
 * Checks the download options kept in the Download section and four list sections of an INI file.
 * The tests cover the built-in defaults, how load clamps, maps or ignores stored values, how save
 * clamps fields in place and writes its keys in a fixed order, and the extension filter applied to
 * lists of file names. The fixture gives each test its own emptied folder under the temporary
 * home. writeDownloadSection builds hand-made files and loaded reads them into a fresh instance.
 * storedValues flattens every persisted field so two whole instances can be compared after a round
 * trip.
 */
#include "settings/options/download_options.h"

#include "common/app_folders.h"
#include "common/service_hosts.h"
#include "platform/ini/ini_file.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace brindle;

// Lets gtest print QString values as quoted text in failure messages; it is found by
// argument-dependent lookup because QString is declared in the global namespace.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

class DownloadOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the running test, so no test can see another test's options
        // file.
        m_folder = test::temporaryHome() + "options/" + info->name() + "/";
        // Removing the folder first means a file left by an earlier run never counts as stored
        // data; the missing-file test relies on this and asserts the folder is absent.
        QDir(m_folder).removeRecursively();
        // Only the path is set here; nothing is created until a test writes or saves.
        m_path = m_folder + "Options.ini";
    }

    // Writes an options file whose "Download" section holds the given lines.
    void writeDownloadSection(const QByteArray &lines, const QByteArray &more = {}) const
    {
        // SetUp removed the folder, so it must be recreated before the file can be opened.
        QDir().mkpath(m_folder);
        QFile out(m_path);
        // An ASSERT inside a helper returns only from the helper, so the calling test goes on but
        // is marked failed.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The extra bytes go after the Download section, so callers can append whole other
        // sections; an empty lines argument still writes the section header.
        out.write("[Download]\n" + lines + "\n" + more);
    }

    // Uses EXPECT rather than ASSERT because the helper returns a value; a failed load still hands
    // back the instance, holding its defaults.
    DownloadOptions loaded() const
    {
        DownloadOptions options;
        EXPECT_TRUE(options.load(m_path));
        return options;
    }

    QString m_folder;
    QString m_path;
};

// Every value the options file keeps, so two instances can be compared.
QStringList storedValues(const DownloadOptions &o)
{
    // The order is fixed (strings, then numbers, then flags), and lists are joined with '|' so a
    // change in entry boundaries shows up as well. Section, message format and lastLoginAutomated
    // are left out because they are not stored.
    QStringList values{o.saveDir, o.includeExtensions.join('|'), o.excludeExtensions.join('|'),
                       o.ignoreEmbeddedSites.join('|'), o.autoClickButtons.join('|'), o.autoLoginUrl,
                       o.autoLoginErrorUrl, o.autoLoginUserNameField, o.autoLoginPasswordField,
                       o.autoLoginSavePasswordField, o.autoLoginSignInName, o.autoLoginSignInText,
                       o.successWaveFile, o.errorWaveFile};
    // fileNameFormat is cast to int because a braced list in a range-for must deduce a single
    // element type.
    for (int number : {o.threadCount, o.timeOut, o.downloadDelay, int(o.fileNameFormat), o.loginProcess,
                       o.advancedDelayMinutes, o.advancedDelayMessageCount, o.advancedDelayFileCount})
        values.append(QString::number(number));
    // Flags are written as "1" and "0", so the whole instance compares as one list of strings.
    for (bool flag : {o.enableDownloadDelay, o.grabOtherGroups, o.grabOtherUrls, o.downloadAllFiles,
                      o.useMessageDateFormat, o.allowOverwrite, o.debugDownloads, o.enableAutoClick,
                      o.enableSoundEvents, o.ignoreDuplicated, o.ignoreViewer, o.reloginBeforeDownload,
                      o.clearCacheBeforeDownload, o.extendedLoginCheck, o.enableAppLogging,
                      o.downloadDetailMessage, o.downloadDiffSizeDuplicates, o.minTrayAfterCompletion,
                      o.logoutAfterCompletion, o.killViewerAfterCompletion, o.enableAdvancedDelay,
                      o.infoLinks, o.infoPolls, o.infoCalendar, o.infoDatabase, o.infoMembers})
        values.append(flag ? "1" : "0");
    return values;
}

} // namespace

TEST_F(DownloadOptionsTest, DefaultsOfANewInstance)
{
    const DownloadOptions o;
    EXPECT_EQ(o.section(), Section::Attachments);
    // The save folder and the options path depend on the temporary home, and the sound files on
    // the program folder, so no fixed absolute path is expected.
    EXPECT_EQ(o.saveDir, test::temporaryHome() + "Yahoo Groups Files/");
    EXPECT_EQ(o.successWaveFile, programFolder() + "ok.wav");
    EXPECT_EQ(o.errorWaveFile, programFolder() + "error.wav");
    // filePath is static: the default file sits in the data folder below the temporary home.
    EXPECT_EQ(DownloadOptions::filePath(), test::temporaryHome() + ".local/share/Brindle2/Data/Options.ini");
    EXPECT_EQ(o.threadCount, 1);
    EXPECT_EQ(o.timeOut, 60);
    EXPECT_EQ(o.downloadDelay, 30);
    EXPECT_EQ(o.fileNameFormat, 4);
    EXPECT_EQ(o.loginProcess, 2);
    EXPECT_EQ(o.advancedDelayMinutes, 10);
    EXPECT_EQ(o.advancedDelayMessageCount, 100);
    EXPECT_EQ(o.advancedDelayFileCount, 50);
    // The flags are grouped, so a failure here does not say which flag differs.
    EXPECT_TRUE(o.grabOtherGroups && o.grabOtherUrls && o.downloadAllFiles && o.enableAutoClick
                && o.ignoreDuplicated && o.extendedLoginCheck);
    EXPECT_FALSE(o.enableDownloadDelay || o.debugDownloads || o.reloginBeforeDownload
                 || o.clearCacheBeforeDownload || o.lastLoginAutomated || o.enableAdvancedDelay);
    // Group Info: every kind, but not the member list, which holds other people's data.
    EXPECT_TRUE(o.infoLinks && o.infoPolls && o.infoCalendar && o.infoDatabase);
    EXPECT_FALSE(o.infoMembers);
    EXPECT_EQ(o.autoLoginUrl, QStringLiteral("http://") + hosts::LOGIN_HOST);
    EXPECT_EQ(o.autoLoginErrorUrl, QString(hosts::LOGIN_HOST) + "/config/login");
    EXPECT_EQ((QStringList{o.autoLoginUserNameField, o.autoLoginPasswordField, o.autoLoginSavePasswordField,
                           o.autoLoginSignInName, o.autoLoginSignInText}),
              (QStringList{"login", "passwd", ".persistent", ".save", "Sign In"}));
    EXPECT_EQ(o.autoClickButtons, QStringList{QStringLiteral("http://") + hosts::GROUP_HOST + "/adultconf     I Accept"});

    // Only counts and end entries are checked; entries starting with "C:" are the ticked ones, as
    // the ExtensionEntries test shows.
    EXPECT_EQ(o.includeExtensions.size(), 40);
    EXPECT_EQ(o.includeExtensions.first(), "C:BMP");
    EXPECT_EQ(o.includeExtensions.last(), "C:EML");
    EXPECT_EQ(o.excludeExtensions.size(), 22);
    EXPECT_EQ(o.excludeExtensions.first(), "C:VBS");
    EXPECT_EQ(o.excludeExtensions.last(), "C:DOC");

    EXPECT_EQ(o.ignoreEmbeddedSites.size(), 22);
    // A set as large as the list proves the built-in list holds no duplicates.
    EXPECT_EQ(QSet<QString>(o.ignoreEmbeddedSites.begin(), o.ignoreEmbeddedSites.end()).size(), 22);
    EXPECT_EQ(o.ignoreEmbeddedSites.first(), QString(hosts::IMAGE_HOST) + "/");
    EXPECT_EQ(o.ignoreEmbeddedSites.last(), "javascript");
    // Streaming the host names which expected entry is missing when the check fails.
    for (const char *host : {hosts::PHOTO_HOST, hosts::GROUP_HOST})
        EXPECT_TRUE(o.ignoreEmbeddedSites.contains(QString(host))) << host;
    EXPECT_TRUE(o.ignoreEmbeddedSites.contains(QString(hosts::LOGIN_HOST) + "/"));
}

// Load on a missing file reports success and keeps the values already set; save must then create
// both the folder and the file.
TEST_F(DownloadOptionsTest, WithoutAFileLoadChangesNothingAndSaveCreatesFolderAndFile)
{
    DownloadOptions o;
    o.threadCount = 5;
    o.saveDir = "/somewhere/else/";
    EXPECT_TRUE(o.load(m_path));
    EXPECT_EQ(o.threadCount, 5);
    EXPECT_EQ(o.saveDir, "/somewhere/else/");

    // Guards the premise: without this, a leftover folder would let save pass without creating
    // anything.
    ASSERT_FALSE(QDir(m_folder).exists());
    EXPECT_TRUE(o.save(m_path));
    EXPECT_TRUE(QFile::exists(m_path));
    const DownloadOptions reloaded = loaded();
    EXPECT_EQ(reloaded.threadCount, 5);
    EXPECT_EQ(reloaded.saveDir, "/somewhere/else/");
}

// load and save without arguments use dataFolder() + "Options.ini". The folder is removed before
// and after, so neither an earlier run nor this test leaves a file that other tests would read.
TEST_F(DownloadOptionsTest, DefaultFileInTheDataFolder)
{
    QDir(dataFolder()).removeRecursively();
    DownloadOptions o;
    o.timeOut = 99;
    EXPECT_TRUE(o.save());
    EXPECT_TRUE(QFile::exists(dataFolder() + "Options.ini"));
    DownloadOptions reloaded;
    EXPECT_TRUE(reloaded.load());
    EXPECT_EQ(reloaded.timeOut, 99);
    // This runs even when an EXPECT above fails, since EXPECT failures are not fatal.
    QDir(dataFolder()).removeRecursively();
}

TEST_F(DownloadOptionsTest, LoadClampsAndMapsStoredValues)
{
    // A pointer to an int member lets one table check several fields; each row is the only key in
    // the file, so every other field keeps its default.
    const struct {
        const char *line;
        int DownloadOptions::*field;
        int expected;
    } cases[] = {
        {"intThreadCount=0", &DownloadOptions::threadCount, 1},
        {"intThreadCount=12", &DownloadOptions::threadCount, 9},
        {"intThreadCount=0x5", &DownloadOptions::threadCount, 5},
        {"intThreadCount=many", &DownloadOptions::threadCount, 1},
        {"intTimeOut=500", &DownloadOptions::timeOut, 120},
        {"intTimeOut=9", &DownloadOptions::timeOut, 10},
        {"intDownloadDelay=5", &DownloadOptions::downloadDelay, 10},
        {"intDownloadDelay=501", &DownloadOptions::downloadDelay, 500},
        {"m_intLoginProcess=5", &DownloadOptions::loginProcess, 2},
        {"m_intLoginProcess=-3", &DownloadOptions::loginProcess, -3},
        {"m_intLoginProcess=0", &DownloadOptions::loginProcess, 0},
        {"m_intAdvDownloadDelayInMins=0", &DownloadOptions::advancedDelayMinutes, 5},
        {"m_intAdvDownloadDelayInMins=3", &DownloadOptions::advancedDelayMinutes, 3},
        {"m_intAdvMessageCount=-1", &DownloadOptions::advancedDelayMessageCount, 100},
        {"m_intAdvPhotoFilesCount=0", &DownloadOptions::advancedDelayFileCount, 50},
    };
    // Each case rewrites the whole file, so no earlier key can leak into the next load.
    for (const auto &c : cases) {
        writeDownloadSection(c.line);
        EXPECT_EQ(loaded().*c.field, c.expected) << c.line;
    }

    // Formats 0 to 3 load unchanged, and the out-of-range values 7 and -1 become 1. An unreadable
    // value or a missing key gives 4, the default.
    const struct { const char *line; int expected; } formats[] = {
        {"fileNameFormatObj=7", 1}, {"fileNameFormatObj=1", 1}, {"fileNameFormatObj=0", 0}, {"fileNameFormatObj=2", 2},
        {"fileNameFormatObj=3", 3}, {"fileNameFormatObj=-1", 1}, {"fileNameFormatObj=junk", 4}, {"", 4},
    };
    for (const auto &c : formats) {
        writeDownloadSection(c.line);
        EXPECT_EQ(loaded().fileNameFormat, c.expected) << c.line;
    }
}

TEST_F(DownloadOptionsTest, LoadKeepsBuiltInValuesForEmptyOrMissingEntries)
{
    // An empty value keeps the built-in string for the save folder and the login field names,
    // while "pw" replaces the password field name; keys that are absent, such as the timeout, keep
    // their defaults.
    writeDownloadSection("strSaveDir=\nstrAutoLoginUserName=\nstrAutoLoginPassword=pw\nstrSucessWaveFile=\n");
    const DownloadOptions o = loaded();
    EXPECT_EQ(o.saveDir, test::temporaryHome() + "Yahoo Groups Files/");
    EXPECT_EQ(o.autoLoginUserNameField, "login");
    EXPECT_EQ(o.autoLoginPasswordField, "pw");
    EXPECT_EQ(o.autoLoginSignInText, "Sign In");
    // Unlike the other strings, an empty sound file path replaces the default.
    EXPECT_EQ(o.successWaveFile, "") << "sound files are taken as stored";
    EXPECT_EQ(o.timeOut, 60);
}

TEST_F(DownloadOptionsTest, ClearCacheNeedsRelogin)
{
    // Clearing the cache survives a load only when relogin is also on: (0, 1) loads as (false,
    // false), and a missing relogin key counts as off. A relogin value of 7 counts as on.
    const struct { const char *lines; bool relogin; bool clearCache; } cases[] = {
        {"m_boolReloginBeforeDownload=0\nm_boolClearCacheBeforeDownload=1", false, false},
        {"m_boolReloginBeforeDownload=1\nm_boolClearCacheBeforeDownload=1", true, true},
        {"m_boolReloginBeforeDownload=7\nm_boolClearCacheBeforeDownload=0", true, false},
        {"m_boolClearCacheBeforeDownload=1", false, false},
    };
    for (const auto &c : cases) {
        writeDownloadSection(c.lines);
        const DownloadOptions o = loaded();
        EXPECT_EQ(o.reloginBeforeDownload, c.relogin) << c.lines;
        EXPECT_EQ(o.clearCacheBeforeDownload, c.clearCache) << c.lines;
    }

    // Save applies the same rule to the instance itself: relogin is off by default, so the flag is
    // reset before "0" is written.
    DownloadOptions o;
    o.clearCacheBeforeDownload = true;
    ASSERT_TRUE(o.save(m_path));
    EXPECT_FALSE(o.clearCacheBeforeDownload);
    EXPECT_EQ(IniFile(m_path).readString("Download", "m_boolClearCacheBeforeDownload", ""), "0");
}

// Save clamps the fields of the instance it is called on, not only the values it writes.
TEST_F(DownloadOptionsTest, SaveClampsTheFieldsAndMapsTheFileNameFormat)
{
    DownloadOptions o;
    o.threadCount = 20;
    o.timeOut = 1;
    o.downloadDelay = 1000;
    // Login process 9 becomes 2, and the advanced-delay counts 0 and -4 become their defaults, 100
    // and 50, matching what load does.
    o.loginProcess = 9;
    o.advancedDelayMinutes = 0;
    o.advancedDelayMessageCount = 0;
    o.advancedDelayFileCount = -4;
    o.fileNameFormat = 9;
    ASSERT_TRUE(o.save(m_path));
    EXPECT_EQ(o.threadCount, 9);
    EXPECT_EQ(o.timeOut, 10);
    EXPECT_EQ(o.downloadDelay, 500);
    EXPECT_EQ(o.loginProcess, 2);
    EXPECT_EQ(o.advancedDelayMinutes, 5);
    EXPECT_EQ(o.advancedDelayMessageCount, 100);
    EXPECT_EQ(o.advancedDelayFileCount, 50);

    const IniFile ini(m_path);
    EXPECT_EQ(ini.readString("Download", "intThreadCount", ""), "9");
    // Format 9 is written as "0", while load turns an out-of-range stored value into 1; the two
    // directions map differently.
    EXPECT_EQ(ini.readString("Download", "fileNameFormatObj", ""), "0");

    // Each row gives the field set, the text written and the value read back; only 9, which is out
    // of range, changes.
    const struct { int field; const char *written; int loaded; } formats[] = {{0, "0", 0}, {1, "1", 1}, {4, "4", 4}, {9, "0", 0}};
    for (const auto &c : formats) {
        DownloadOptions f;
        // The field is an 8-bit unsigned value, so the int from the table is cast to fit.
        f.fileNameFormat = static_cast<std::uint8_t>(c.field);
        ASSERT_TRUE(f.save(m_path));
        EXPECT_EQ(IniFile(m_path).readString("Download", "fileNameFormatObj", ""), c.written) << c.field;
        EXPECT_EQ(loaded().fileNameFormat, c.loaded) << c.field;
    }
}

TEST_F(DownloadOptionsTest, SaveWritesEveryKeyInItsOrder)
{
    ASSERT_TRUE(DownloadOptions().save(m_path));
    const IniFile ini(m_path);
    // The file holds the Download section and then the four lists, each in this fixed order; the
    // key list also shows that no run-time field is written.
    EXPECT_EQ(ini.sections(), (QStringList{"Download", "IncludeExtensions", "ExcludeExtensions", "IgnoreEmbbededSites",
                                           "AutoClickButtons"}));
    EXPECT_EQ(ini.keys("Download"),
              (QStringList{"strSaveDir", "boolDebugDownloads", "boolAllowOverwrite", "boolUseMessageDateFormat",
                           "boolIgnoreDuplicated", "m_boolIgnoreViewer", "intThreadCount", "intTimeOut",
                           "boolEnableDownloadDelay", "intDownloadDelay", "boolGrabOtherGroups", "boolGrabOtherURLs",
                           "fileNameFormatObj", "boolDownloadAllFiles", "boolEnableAutoClick", "strAutoLoginURL",
                           "strAutoLoginErrorURL", "strAutoLoginUserName", "strAutoLoginPassword",
                           "strAutoLoginSavePassword", "strAutoLoginSignInName", "strAutoLoginSignInText",
                           "boolEnableSoundEvents", "strSucessWaveFile", "strErrorWaveFile", "m_intLoginProcess",
                           "m_boolReloginBeforeDownload", "m_boolClearCacheBeforeDownload", "m_boolExtendedLoginCheck",
                           "m_boolEnableAppLogging", "m_boolDownloadDetailMessage", "m_boolDownloadDiffSizeDuplicates",
                           "m_boolMinTrayAfterCompletion", "m_boolLogoutAfterCompletion",
                           "m_boolKillViewerAfterCompletion", "m_boolEnableAdvDownloadDelay",
                           "m_intAdvDownloadDelayInMins", "m_intAdvMessageCount", "m_intAdvPhotoFilesCount",
                           "boolInfoLinks", "boolInfoPolls", "boolInfoCalendar", "boolInfoDatabase", "boolInfoMembers"}));
    EXPECT_EQ(ini.readString("Download", "boolGrabOtherGroups", ""), "1");
    EXPECT_EQ(ini.readString("Download", "boolDebugDownloads", ""), "0");
    // Lists are stored as a Count key plus numbered entries; 22 matches the size of the built-in
    // list.
    EXPECT_EQ(ini.readInteger("IgnoreEmbbededSites", "Count", 0), 22);
}

TEST_F(DownloadOptionsTest, EveryValueSurvivesSaveAndLoad)
{
    DownloadOptions o;
    // Every value stays inside the range load accepts, so a round trip must return it unchanged: 4
    // threads, a timeout of 33, a delay of 44, and login process -1, since negative values are
    // kept.
    o.saveDir = "/archive/";
    o.threadCount = 4;
    o.timeOut = 33;
    o.downloadDelay = 44;
    o.fileNameFormat = 2;
    o.loginProcess = -1;
    o.advancedDelayMinutes = 7;
    o.advancedDelayMessageCount = 8;
    o.advancedDelayFileCount = 9;
    o.autoLoginUrl = "http://login.example.invalid";
    o.autoLoginSignInText = "Go";
    o.errorWaveFile = "/sounds/err.wav";
    // List entries are given in upper case because load upper-cases stored list entries.
    o.ignoreEmbeddedSites = QStringList{"ADS.EXAMPLE", "TRACKER/"};
    o.autoClickButtons = QStringList{"HTTP://A/B     OK"};
    // The first loop turns on every flag that is off by default and the second turns off every
    // flag that is on, so each flag differs from its default. Relogin is on here, so
    // clearCacheBeforeDownload can survive the save.
    for (bool *flag : {&o.enableDownloadDelay, &o.useMessageDateFormat, &o.allowOverwrite,
                       &o.debugDownloads, &o.enableSoundEvents, &o.ignoreViewer,
                       &o.reloginBeforeDownload, &o.clearCacheBeforeDownload, &o.enableAppLogging,
                       &o.downloadDetailMessage, &o.downloadDiffSizeDuplicates,
                       &o.minTrayAfterCompletion, &o.logoutAfterCompletion,
                       &o.killViewerAfterCompletion, &o.enableAdvancedDelay, &o.infoMembers})
        *flag = true;
    for (bool *flag : {&o.grabOtherGroups, &o.grabOtherUrls, &o.downloadAllFiles, &o.enableAutoClick,
                       &o.ignoreDuplicated, &o.extendedLoginCheck, &o.infoLinks, &o.infoPolls, &o.infoCalendar,
                       &o.infoDatabase})
        *flag = false;
    ASSERT_TRUE(o.save(m_path));
    // Comparing the flattened values checks every stored field at once.
    EXPECT_EQ(storedValues(loaded()), storedValues(o));
}

// Section, message format and the last-login flag live only while the program runs: a reload gives
// their defaults, and none of their keys appears in the file.
TEST_F(DownloadOptionsTest, RunTimeValuesAreNotStored)
{
    DownloadOptions o;
    o.setSection(Section::Photos);
    o.messageFormat = MessageFormat::Thunderbird;
    o.lastLoginAutomated = true;
    ASSERT_TRUE(o.save(m_path));
    const DownloadOptions reloaded = loaded();
    EXPECT_EQ(reloaded.section(), Section::Attachments);
    EXPECT_EQ(reloaded.messageFormat, MessageFormat::Html);
    EXPECT_FALSE(reloaded.lastLoginAutomated);
    const IniFile ini(m_path);
    for (const char *key : {"m_intSection", "m_intMessageFormat", "m_boolLastLoginAutomated"})
        EXPECT_FALSE(ini.valueExists("Download", key)) << key;
}

TEST_F(DownloadOptionsTest, StoredListsReplaceTheDefaultsOnlyWhenTheyHaveEntries)
{
    const DownloadOptions defaults;
    // A stored list replaces the defaults only when it has entries; a Count of 0 and a section
    // with no Count both keep the built-in list.
    const struct { const char *section; QStringList expected; } cases[] = {
        {"[IgnoreEmbbededSites]\nCount=0\n", defaults.ignoreEmbeddedSites},
        {"[IgnoreEmbbededSites]\n", defaults.ignoreEmbeddedSites},
        {"[IgnoreEmbbededSites]\nCount=2\n1=ads.example.com\n2=Tracker.Net/\n", {"ADS.EXAMPLE.COM", "TRACKER.NET/"}},
    };
    for (const auto &c : cases) {
        writeDownloadSection("", c.section);
        // Load upper-cases the entries, so every expected list is upper-cased too, including the
        // built-in list kept in the first two cases.
        QStringList expected = c.expected;
        for (QString &entry : expected)
            entry = entry.toUpper();
        EXPECT_EQ(loaded().ignoreEmbeddedSites, expected) << c.section;
    }

    // The button entry is upper-cased as a whole, and the spaces between its address and label are
    // kept as stored.
    writeDownloadSection("", "[AutoClickButtons]\nCount=1\n1=http://x/y  Yes please\n");
    EXPECT_EQ(loaded().autoClickButtons, QStringList{"HTTP://X/Y  YES PLEASE"});
}

TEST_F(DownloadOptionsTest, ExtensionTicksSurviveSaveAndLoad)
{
    DownloadOptions o;
    // Replacing "C:EXE" with "EXE" unticks the entry without removing it.
    o.excludeExtensions.replace(o.excludeExtensions.indexOf("C:EXE"), "EXE");
    o.includeExtensions.append("c:webp");
    ASSERT_TRUE(o.save(m_path));

    const DownloadOptions reloaded = loaded();
    EXPECT_TRUE(reloaded.excludeExtensions.contains("EXE"));
    EXPECT_FALSE(reloaded.excludeExtensions.contains("C:EXE"));
    // The appended "c:webp" comes back upper-cased as "C:WEBP".
    EXPECT_EQ(reloaded.includeExtensions.last(), "C:WEBP");

    // A list with Count 0, or a list section with no Count, keeps the built-in extensions.
    writeDownloadSection("", "[ExcludeExtensions]\nCount=0\n[IncludeExtensions]\n");
    EXPECT_EQ(loaded().excludeExtensions, DownloadOptions().excludeExtensions);
    EXPECT_EQ(loaded().includeExtensions, DownloadOptions().includeExtensions);
}

TEST_F(DownloadOptionsTest, ExtensionEntries)
{
    // "C:" is matched in either case and at any position, every occurrence is dropped, and the
    // rest keeps its own case: "JPGC:" is ticked with "JPG", "c:jpg" gives "jpg", and "C:" alone
    // is ticked with an empty extension.
    const struct { const char *entry; bool ticked; const char *extension; } cases[] = {
        {"C:JPG", true, "JPG"}, {"JPG", false, "JPG"}, {"c:jpg", true, "jpg"}, {"JPGC:", true, "JPG"},
        {"C:C:GIF", true, "GIF"}, {"C:", true, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isTickedExtension(c.entry), c.ticked) << c.entry;
        EXPECT_EQ(extensionOfEntry(c.entry), c.extension) << c.entry;
    }
    EXPECT_EQ(makeExtensionEntry("PNG", true), "C:PNG");
    EXPECT_EQ(makeExtensionEntry("PNG", false), "PNG");
}

TEST_F(DownloadOptionsTest, FilterByExtension)
{
    // The extension is taken after the last '.' of the last path part, with '/' or '\' as
    // separators and case ignored. So "dir.exe/inner" has no extension, "a\b.exe" is an exe file,
    // and "archive.tar.ZIP" counts as zip.
    const QStringList names{"photo.gif", "setup.exe", "readme.txt", "data.xyz", "noextension", "Picture.Jpg",
                            "dir.exe/inner", "archive.tar.ZIP", "trailingdot.", "http://host/path/file.GIF",
                            "a\\b.exe", "scan.tiff"};
    // With downloadAll, names with a ticked excluded extension are dropped (exe and txt here) and
    // everything else stays, including names without an extension. Without it, only ticked
    // included extensions stay. Order is kept in both cases.
    const struct { bool downloadAll; QStringList kept; } cases[] = {
        {true, {"photo.gif", "data.xyz", "noextension", "Picture.Jpg", "dir.exe/inner", "archive.tar.ZIP", "trailingdot.",
                "http://host/path/file.GIF", "scan.tiff"}},
        {false, {"photo.gif", "Picture.Jpg", "archive.tar.ZIP", "http://host/path/file.GIF", "scan.tiff"}},
    };
    for (const auto &c : cases) {
        DownloadOptions o;
        o.downloadAllFiles = c.downloadAll;
        QStringList list = names;
        o.filterByExtension(list);
        EXPECT_EQ(list, c.kept) << "download all: " << c.downloadAll;
    }
}

TEST_F(DownloadOptionsTest, UntickedEntriesDoNotCountAndLastOnlyAsLongAsTheInstance)
{
    DownloadOptions o;
    // Unticking EXE in the exclude list lets setup.exe through, while notes.txt is still dropped.
    o.excludeExtensions.replace(o.excludeExtensions.indexOf("C:EXE"), "EXE");
    QStringList list{"setup.exe", "notes.txt"};
    o.filterByExtension(list);
    EXPECT_EQ(list, QStringList{"setup.exe"});

    o.downloadAllFiles = false;
    // With only included extensions kept, the unticked GIF now drops a.gif, and setup.exe is
    // dropped because no ticked included entry matches it.
    o.includeExtensions.replace(o.includeExtensions.indexOf("C:GIF"), "GIF");
    list = QStringList{"a.gif", "a.png", "setup.exe"};
    o.filterByExtension(list);
    EXPECT_EQ(list, QStringList{"a.png"});

    QStringList fresh{"setup.exe"};
    // A new instance still excludes exe files: the edits above changed only that one instance's
    // lists.
    DownloadOptions().filterByExtension(fresh);
    EXPECT_TRUE(fresh.isEmpty());
}

TEST_F(DownloadOptionsTest, DamagedOptionsFileLeavesTheValuesAndIsRepairedBySave)
{
    QDir().mkpath(m_folder);
    {
        QFile out(m_path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Three NUL bytes before the section make the file unreadable as options, so the thread
        // count of 7 must not be applied.
        out.write(QByteArray(3, '\0') + "[Download]\nintThreadCount=7\n");
    }
    DownloadOptions o;
    EXPECT_FALSE(o.load(m_path));
    // A failed load leaves every stored field at its default.
    EXPECT_EQ(storedValues(o), storedValues(DownloadOptions()));
    o.threadCount = 3;
    // Save replaces the damaged file with a readable one.
    EXPECT_TRUE(o.save(m_path));
    EXPECT_EQ(loaded().threadCount, 3);

    // A folder in the file's place can be neither read nor replaced.
    const QString blocked = m_folder + "blocked.ini";
    // A directory at the options path makes both load and save fail, and it must still be a
    // directory afterwards.
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_FALSE(o.load(blocked));
    EXPECT_FALSE(o.save(blocked));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}
