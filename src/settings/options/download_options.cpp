/*
 * Loads, clamps and saves DownloadOptions as an INI file, and filters download names by extension.
 * Each scalar option is a row of kOptionKeys that pairs a key of the [Download] section with a
 * member pointer. readKey and writeKey visit that pointer and pick the bool, int, string or
 * file-name-format call from its type, so a new option needs a member and one row. The four string
 * lists each fill their own section through kOptionLists. load reads keys, then lists, then runs
 * applyLimits, and save runs applyLimits before writing.
 */
#include "settings/options/download_options.h"

#include "common/app_folders.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "platform/ini/ini_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace brindle {

namespace {

// Section of every scalar key; the lists of kOptionLists use their own section names instead.
const QString kDownload = QStringLiteral("Download");

// Marks each extension as ticked, so every default entry takes part in filtering: "JPG" becomes
// "C:JPG".
QStringList tickedEntries(const QStringList &extensions)
{
    QStringList entries;
    for (const QString &extension : extensions)
        entries.append(makeExtensionEntry(extension, true));
    return entries;
}

QStringList defaultIncludeExtensions()
{
    return tickedEntries({"BMP", "GIF", "DIB", "JPG", "JPEG", "JPE", "JP2", "JPC", "J2K", "PCX",
                          "PNG", "TGA", "TIFF", "TIFF", "AVI", "MPEG", "MPG", "MPE", "MOV", "RM",
                          "RAM", "ASF", "ASX", "WM", "WMX", "WMP", "M1V", "MP2V", "MPV2", "IVF",
                          "WVX", "WAV", "DAT", "WMV", "M3U", "MP3", "ZIP", "RAR", "PDF", "EML"});
}

QStringList defaultExcludeExtensions()
{
    return tickedEntries({"VBS", "VB", "JS", "CMD", "LNK", "COM", "BAT", "PIF", "BIN", "DLL", "EXE",
                          "SCR", "HTM", "HTML", "SHTML", "PHP", "ASP", "ASPX", "PL", "CGI", "TXT", "DOC"});
}

// Hosts whose links and pictures a message page scan does not follow: the
// service's own image, help, login and portal hosts, the group hosts, the
// service's former domain, other portals and list hosts, and ad servers.
QStringList defaultIgnoredSites()
{
    const QString login = QString::fromLatin1(hosts::LOGIN_HOST);
    // QString::section from index 1 keeps everything after the first dot, so a login host
    // "login.example.com" gives "example.com", and most entries below are built on it.
    const QString domain = login.section(QLatin1Char('.'), 1); // the service's domain
    return {
        QString::fromLatin1(hosts::IMAGE_HOST) + "/",
        domain + "/img/",
        "help." + domain,
        login + "/",
        "rd." + domain + "/",
        "profiles." + domain,
        "clubs." + domain,
        "mail." + domain,
        "docs." + domain,
        QString::fromLatin1(hosts::PHOTO_HOST),
        QString::fromLatin1(hosts::GROUP_HOST),
        "egroups.com",
        "google.com",
        "hotmail.com",
        "aol.com",
        "topica.com",
        "listbot.com",
        "doubleclick.net",
        "atdmt.com",
        "valueclick.com",
        "googlesyndication.com",
        "javascript",
    };
}

// Takes the list by value and returns the upper-cased copy.
QStringList upperCase(QStringList entries)
{
    for (QString &entry : entries)
        entry = entry.toUpper();
    return entries;
}

// A stored list replaces the current one only when it has entries.
void readList(const IniFile &ini, const QString &section, QStringList &list)
{
    const QStringList stored = ini.readStringList(section);
    if (!stored.isEmpty())
        list = stored;
    // Runs even when the stored list was empty, so defaults such as the ignored sites come out
    // upper case too.
    list = upperCase(list);
}

// Maps the stored number to the in-memory format: 0, 2, 3 and 4 are kept and any other value
// becomes 1, so a stored 7 reads as 1.
std::uint8_t fileNameFormatFromFile(int stored)
{
    return (stored == 0 || stored == 2 || stored == 3 || stored == 4) ? static_cast<std::uint8_t>(stored) : 1;
}

// The writing direction: 1 to 4 are written as they are and anything else as 0, so an in-memory 0
// round-trips as 0.
int fileNameFormatForFile(std::uint8_t value)
{
    return (value >= 1 && value <= 4) ? value : 0;
}

// How a stored value is taken.
enum class Reading {
    AsStored,
    NonEmpty, // a login form string keeps its built-in value unless a non-empty one is stored
};

// One key of the file's [Download] section and the option it holds. The option's
// default is its member's initial value; its limits are applied by applyLimits().
struct OptionKey {
    // Converted with QLatin1String when used, so a key name must stay Latin-1.
    const char *name;
    // The alternative held decides which typed INI call readKey and writeKey make; a member of
    // another type needs a new alternative and a branch in both lambdas.
    std::variant<bool DownloadOptions::*, int DownloadOptions::*, QString DownloadOptions::*,
                 std::uint8_t DownloadOptions::*> member; // the last: the file name format
    Reading reading = Reading::AsStored;
};

// Every key, in the order the file holds them; the four lists below are sections
// of their own.
const OptionKey kOptionKeys[] = {
    {"strSaveDir", &DownloadOptions::saveDir},
    {"boolDebugDownloads", &DownloadOptions::debugDownloads},
    {"boolAllowOverwrite", &DownloadOptions::allowOverwrite},
    {"boolUseMessageDateFormat", &DownloadOptions::useMessageDateFormat},
    {"boolIgnoreDuplicated", &DownloadOptions::ignoreDuplicated},
    {"m_boolIgnoreViewer", &DownloadOptions::ignoreViewer},
    {"intThreadCount", &DownloadOptions::threadCount},
    {"intTimeOut", &DownloadOptions::timeOut},
    {"boolEnableDownloadDelay", &DownloadOptions::enableDownloadDelay},
    {"intDownloadDelay", &DownloadOptions::downloadDelay},
    {"boolGrabOtherGroups", &DownloadOptions::grabOtherGroups},
    {"boolGrabOtherURLs", &DownloadOptions::grabOtherUrls},
    {"fileNameFormatObj", &DownloadOptions::fileNameFormat},
    {"boolDownloadAllFiles", &DownloadOptions::downloadAllFiles},
    {"boolEnableAutoClick", &DownloadOptions::enableAutoClick},
    {"strAutoLoginURL", &DownloadOptions::autoLoginUrl, Reading::NonEmpty},
    {"strAutoLoginErrorURL", &DownloadOptions::autoLoginErrorUrl, Reading::NonEmpty},
    {"strAutoLoginUserName", &DownloadOptions::autoLoginUserNameField, Reading::NonEmpty},
    {"strAutoLoginPassword", &DownloadOptions::autoLoginPasswordField, Reading::NonEmpty},
    {"strAutoLoginSavePassword", &DownloadOptions::autoLoginSavePasswordField, Reading::NonEmpty},
    {"strAutoLoginSignInName", &DownloadOptions::autoLoginSignInName, Reading::NonEmpty},
    {"strAutoLoginSignInText", &DownloadOptions::autoLoginSignInText, Reading::NonEmpty},
    {"boolEnableSoundEvents", &DownloadOptions::enableSoundEvents},
    {"strSucessWaveFile", &DownloadOptions::successWaveFile},
    {"strErrorWaveFile", &DownloadOptions::errorWaveFile},
    {"m_intLoginProcess", &DownloadOptions::loginProcess},
    {"m_boolReloginBeforeDownload", &DownloadOptions::reloginBeforeDownload},
    {"m_boolClearCacheBeforeDownload", &DownloadOptions::clearCacheBeforeDownload},
    {"m_boolExtendedLoginCheck", &DownloadOptions::extendedLoginCheck},
    {"m_boolEnableAppLogging", &DownloadOptions::enableAppLogging},
    {"m_boolDownloadDetailMessage", &DownloadOptions::downloadDetailMessage},
    {"m_boolDownloadDiffSizeDuplicates", &DownloadOptions::downloadDiffSizeDuplicates},
    {"m_boolMinTrayAfterCompletion", &DownloadOptions::minTrayAfterCompletion},
    {"m_boolLogoutAfterCompletion", &DownloadOptions::logoutAfterCompletion},
    {"m_boolKillViewerAfterCompletion", &DownloadOptions::killViewerAfterCompletion},
    {"m_boolEnableAdvDownloadDelay", &DownloadOptions::enableAdvancedDelay},
    {"m_intAdvDownloadDelayInMins", &DownloadOptions::advancedDelayMinutes},
    {"m_intAdvMessageCount", &DownloadOptions::advancedDelayMessageCount},
    {"m_intAdvPhotoFilesCount", &DownloadOptions::advancedDelayFileCount},
    {"boolInfoLinks", &DownloadOptions::infoLinks},
    {"boolInfoPolls", &DownloadOptions::infoPolls},
    {"boolInfoCalendar", &DownloadOptions::infoCalendar},
    {"boolInfoDatabase", &DownloadOptions::infoDatabase},
    {"boolInfoMembers", &DownloadOptions::infoMembers},
};

// The lists, each a section of its own.
const std::pair<const char *, QStringList DownloadOptions::*> kOptionLists[] = {
    {"IncludeExtensions", &DownloadOptions::includeExtensions},
    {"ExcludeExtensions", &DownloadOptions::excludeExtensions},
    {"IgnoreEmbbededSites", &DownloadOptions::ignoreEmbeddedSites},
    {"AutoClickButtons", &DownloadOptions::autoClickButtons},
};

// For bool, int and AsStored string keys, the member's current value is passed as the fallback, so
// a key the file lacks is meant to leave the default or earlier value in place.
void readKey(const IniFile &ini, const OptionKey &key, DownloadOptions &options)
{
    const QString name = QLatin1String(key.name);
    std::visit(
        [&](auto member) {
            auto &field = options.*member;
            using Field = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, bool>) {
                field = ini.readBool(kDownload, name, field);
            } else if constexpr (std::is_same_v<Field, int>) {
                field = ini.readInteger(kDownload, name, field);
            } else if constexpr (std::is_same_v<Field, std::uint8_t>) {
                // Only the file name format falls back to the constant 4 instead of the field,
                // then passes through fileNameFormatFromFile.
                field = fileNameFormatFromFile(ini.readInteger(kDownload, name, 4));
            } else {
                // NonEmpty keys get an empty fallback, and the check below keeps the built-in
                // string whether the key is missing or stored empty; AsStored keys take whatever
                // comes back, an empty string included.
                const QString stored = ini.readString(kDownload, name, key.reading == Reading::NonEmpty ? QString() : field);
                if (key.reading == Reading::AsStored || !stored.isEmpty())
                    field = stored;
            }
        },
        key.member);
}

// Writes one key with the writer that matches its type; the format goes through
// fileNameFormatForFile.
void writeKey(IniFile &ini, const OptionKey &key, const DownloadOptions &options)
{
    const QString name = QLatin1String(key.name);
    std::visit(
        [&](auto member) {
            const auto &value = options.*member;
            using Field = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Field, bool>)
                ini.writeBool(kDownload, name, value);
            else if constexpr (std::is_same_v<Field, int>)
                ini.writeInteger(kDownload, name, value);
            else if constexpr (std::is_same_v<Field, std::uint8_t>)
                ini.writeInteger(kDownload, name, fileNameFormatForFile(value));
            else
                ini.writeString(kDownload, name, value);
        },
        key.member);
}

// The extension of a name's last path part, without dots, in upper case.
QString nameExtension(const QString &name)
{
    // Works on a copy with '/' turned into '\', so either separator ends the last path part.
    QString path = name;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A separator after the last dot means the dot belongs to a folder: "a.b/c" gives no
    // extension, "pic.jpg" gives "JPG", and "file." gives an empty one.
    if (dot < 0 || path.indexOf(QLatin1Char('\\'), dot) >= 0)
        return {};
    return path.mid(dot + 1).toUpper();
}

bool hasTickedEntry(const QStringList &entries, const QString &extension)
{
    // Only ticked entries count, compared on the entry with its "C:" removed.
    return std::any_of(entries.begin(), entries.end(), [&](const QString &entry) {
        return isTickedExtension(entry) && sameText(extensionOfEntry(entry), extension);
    });
}

} // namespace

QString defaultSaveDir()
{
    return homeFolder() + QStringLiteral("Yahoo Groups Files/");
}

bool isTickedExtension(const QString &entry)
{
    // Case-insensitive and anywhere in the entry, so "c:JPG" and "JPGC:" are both ticked.
    return entry.contains(QLatin1String("C:"), Qt::CaseInsensitive);
}

QString extensionOfEntry(const QString &entry)
{
    // Removes every "C:" in any case from a copy and leaves the rest of the entry's casing as it
    // was.
    return QString(entry).remove(QLatin1String("C:"), Qt::CaseInsensitive);
}

QString makeExtensionEntry(const QString &extension, bool ticked)
{
    return ticked ? QStringLiteral("C:") + extension : extension;
}

// Defaults built from folders or host constants are set here; the remaining defaults are member
// initialisers in the header.
DownloadOptions::DownloadOptions()
    : saveDir(defaultSaveDir())
    , includeExtensions(defaultIncludeExtensions())
    , excludeExtensions(defaultExcludeExtensions())
    , ignoreEmbeddedSites(defaultIgnoredSites())
    , autoClickButtons{QStringLiteral("http://") + hosts::GROUP_HOST + QStringLiteral("/adultconf     I Accept")}
    , autoLoginUrl(QStringLiteral("http://") + hosts::LOGIN_HOST)
    , autoLoginErrorUrl(QString::fromLatin1(hosts::LOGIN_HOST) + QStringLiteral("/config/login"))
    , successWaveFile(programFolder() + QStringLiteral("ok.wav"))
    , errorWaveFile(programFolder() + QStringLiteral("error.wav"))
{
}

QString DownloadOptions::filePath()
{
    return dataFolder() + QStringLiteral("Options.ini");
}

void DownloadOptions::applyLimits()
{
    // Each value is clamped to its own range: threadCount 0 becomes 1 and 12 becomes 9, and
    // timeOut 5 becomes 10.
    threadCount = std::clamp(threadCount, 1, 9);
    timeOut = std::clamp(timeOut, 10, 120);
    downloadDelay = std::clamp(downloadDelay, 10, 500);
    loginProcess = std::min(loginProcess, 2); // no lower bound
    // Clearing the cache is only kept together with a relogin before download.
    if (!reloginBeforeDownload)
        clearCacheBeforeDownload = false;
    // Values below 1 are replaced rather than clamped, and minutes become 5, not the member
    // default of 10.
    if (advancedDelayMinutes < 1)
        advancedDelayMinutes = 5;
    if (advancedDelayMessageCount < 1)
        advancedDelayMessageCount = 100;
    if (advancedDelayFileCount < 1)
        advancedDelayFileCount = 50;
}

bool DownloadOptions::load(const QString &path)
{
    const QString file = path.isEmpty() ? filePath() : path;
    // A missing file counts as success, and every value keeps what it had, unclamped ones
    // included.
    if (!QFileInfo::exists(file))
        return true;
    const IniFile ini(file);
    // Any other load result returns before a key is read, so the object never ends up mixing file
    // values with old ones.
    if (ini.loaded() != IniFile::LoadResult::Read)
        return false;

    for (const OptionKey &key : kOptionKeys)
        readKey(ini, key, *this);
    // An empty stored folder would otherwise pass through AsStored unchanged.
    if (saveDir.isEmpty())
        saveDir = defaultSaveDir();
    for (const auto &[section, list] : kOptionLists)
        readList(ini, QLatin1String(section), this->*list);

    // Every clamp depends on its own field only, so clamping once here gives
    // what clamping after each read would.
    applyLimits();
    return true;
}

bool DownloadOptions::save(const QString &path)
{
    const QString file = path.isEmpty() ? filePath() : path;
    // The containing folder is created only when the file itself is missing.
    if (!QFileInfo::exists(file))
        QDir().mkpath(QFileInfo(file).absolutePath());
    // Clamping changes this object as well as what is written, so callers see the limited values
    // after save.
    applyLimits();

    IniFile ini(file);
    for (const OptionKey &key : kOptionKeys)
        writeKey(ini, key, *this);
    for (const auto &[section, list] : kOptionLists)
        ini.writeStringList(QLatin1String(section), this->*list);
    return ini.save();
}

void DownloadOptions::filterByExtension(QStringList &names) const
{
    // Builds a new list and assigns it at the end, which keeps the order without erasing inside
    // the loop.
    QStringList kept;
    for (const QString &name : names) {
        const QString extension = nameExtension(name);
        // Exclusion wins: a name whose extension is ticked in excludeExtensions is dropped even
        // when downloadAllFiles is set.
        if (hasTickedEntry(excludeExtensions, extension))
            continue;
        // With downloadAllFiles off, only ticked include extensions pass: "a.jpg" stays with JPG
        // ticked, and "notes.xyz" goes when XYZ is not listed.
        if (!downloadAllFiles && !hasTickedEntry(includeExtensions, extension))
            continue;
        kept.append(name);
    }
    names = kept;
}

} // namespace brindle
