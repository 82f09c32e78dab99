#include "settings/options/download_options.h"

#include "common/app_folders.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "platform/ini/ini_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace brindle {

namespace {

const QString kDownload = QStringLiteral("Download");
const QString kIncludeExtensions = QStringLiteral("IncludeExtensions");
const QString kExcludeExtensions = QStringLiteral("ExcludeExtensions");
const QString kIgnoreEmbbededSites = QStringLiteral("IgnoreEmbbededSites");
const QString kAutoClickButtons = QStringLiteral("AutoClickButtons");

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
    list = upperCase(list);
}

void read(const IniFile &ini, const QString &key, bool &field)
{
    field = ini.readBool(kDownload, key, field);
}

void read(const IniFile &ini, const QString &key, int &field)
{
    field = ini.readInteger(kDownload, key, field);
}

void read(const IniFile &ini, const QString &key, QString &field)
{
    field = ini.readString(kDownload, key, field);
}

void writeField(IniFile &ini, const QString &key, bool value)
{
    ini.writeBool(kDownload, key, value);
}

void writeField(IniFile &ini, const QString &key, int value)
{
    ini.writeInteger(kDownload, key, value);
}

void writeField(IniFile &ini, const QString &key, const QString &value)
{
    ini.writeString(kDownload, key, value);
}

// The login form strings keep their built-in value unless a non-empty one is stored.
void readNonEmpty(const IniFile &ini, const QString &key, QString &field)
{
    const QString stored = ini.readString(kDownload, key, QString());
    if (!stored.isEmpty())
        field = stored;
}

std::uint8_t fileNameFormatFromFile(int stored)
{
    return (stored == 0 || stored == 2 || stored == 3 || stored == 4) ? static_cast<std::uint8_t>(stored) : 1;
}

int fileNameFormatForFile(std::uint8_t value)
{
    return (value >= 1 && value <= 4) ? value : 0;
}

// The extension of a name's last path part, without dots, in upper case.
QString nameExtension(const QString &name)
{
    QString path = name;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || path.indexOf(QLatin1Char('\\'), dot) >= 0)
        return {};
    return path.mid(dot + 1).toUpper();
}

bool hasTickedEntry(const QStringList &entries, const QString &extension)
{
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
    return entry.contains(QLatin1String("C:"), Qt::CaseInsensitive);
}

QString extensionOfEntry(const QString &entry)
{
    return QString(entry).remove(QLatin1String("C:"), Qt::CaseInsensitive);
}

QString makeExtensionEntry(const QString &extension, bool ticked)
{
    return ticked ? QStringLiteral("C:") + extension : extension;
}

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
    threadCount = std::clamp(threadCount, 1, 9);
    timeOut = std::clamp(timeOut, 10, 120);
    downloadDelay = std::clamp(downloadDelay, 10, 500);
    loginProcess = std::min(loginProcess, 2); // no lower bound
    if (!reloginBeforeDownload)
        clearCacheBeforeDownload = false;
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
    if (!QFileInfo::exists(file))
        return true;
    const IniFile ini(file);
    if (ini.loaded() != IniFile::LoadResult::Read)
        return false;

    read(ini, QStringLiteral("strSaveDir"), saveDir);
    if (saveDir.isEmpty())
        saveDir = defaultSaveDir();
    read(ini, QStringLiteral("boolDebugDownloads"), debugDownloads);
    read(ini, QStringLiteral("boolAllowOverwrite"), allowOverwrite);
    read(ini, QStringLiteral("boolUseMessageDateFormat"), useMessageDateFormat);
    read(ini, QStringLiteral("boolIgnoreDuplicated"), ignoreDuplicated);
    read(ini, QStringLiteral("m_boolIgnoreViewer"), ignoreViewer);

    read(ini, QStringLiteral("intThreadCount"), threadCount);
    read(ini, QStringLiteral("intTimeOut"), timeOut);
    read(ini, QStringLiteral("boolEnableDownloadDelay"), enableDownloadDelay);
    read(ini, QStringLiteral("intDownloadDelay"), downloadDelay);
    read(ini, QStringLiteral("boolGrabOtherGroups"), grabOtherGroups);
    read(ini, QStringLiteral("boolGrabOtherURLs"), grabOtherUrls);

    fileNameFormat = fileNameFormatFromFile(ini.readInteger(kDownload, QStringLiteral("fileNameFormatObj"), 4));
    read(ini, QStringLiteral("boolDownloadAllFiles"), downloadAllFiles);

    readList(ini, kIncludeExtensions, includeExtensions);
    readList(ini, kExcludeExtensions, excludeExtensions);
    readList(ini, kIgnoreEmbbededSites, ignoreEmbeddedSites);
    read(ini, QStringLiteral("boolEnableAutoClick"), enableAutoClick);
    readList(ini, kAutoClickButtons, autoClickButtons);

    readNonEmpty(ini, QStringLiteral("strAutoLoginURL"), autoLoginUrl);
    readNonEmpty(ini, QStringLiteral("strAutoLoginErrorURL"), autoLoginErrorUrl);
    readNonEmpty(ini, QStringLiteral("strAutoLoginUserName"), autoLoginUserNameField);
    readNonEmpty(ini, QStringLiteral("strAutoLoginPassword"), autoLoginPasswordField);
    readNonEmpty(ini, QStringLiteral("strAutoLoginSavePassword"), autoLoginSavePasswordField);
    readNonEmpty(ini, QStringLiteral("strAutoLoginSignInName"), autoLoginSignInName);
    readNonEmpty(ini, QStringLiteral("strAutoLoginSignInText"), autoLoginSignInText);

    read(ini, QStringLiteral("boolEnableSoundEvents"), enableSoundEvents);
    read(ini, QStringLiteral("strSucessWaveFile"), successWaveFile);
    read(ini, QStringLiteral("strErrorWaveFile"), errorWaveFile);

    read(ini, QStringLiteral("m_intLoginProcess"), loginProcess);
    read(ini, QStringLiteral("m_boolReloginBeforeDownload"), reloginBeforeDownload);
    if (reloginBeforeDownload)
        read(ini, QStringLiteral("m_boolClearCacheBeforeDownload"), clearCacheBeforeDownload);
    else
        clearCacheBeforeDownload = false;

    read(ini, QStringLiteral("m_boolExtendedLoginCheck"), extendedLoginCheck);
    read(ini, QStringLiteral("m_boolEnableAppLogging"), enableAppLogging);
    read(ini, QStringLiteral("m_boolDownloadDetailMessage"), downloadDetailMessage);
    read(ini, QStringLiteral("m_boolDownloadDiffSizeDuplicates"), downloadDiffSizeDuplicates);
    read(ini, QStringLiteral("m_boolMinTrayAfterCompletion"), minTrayAfterCompletion);
    read(ini, QStringLiteral("m_boolLogoutAfterCompletion"), logoutAfterCompletion);
    read(ini, QStringLiteral("m_boolEnableAdvDownloadDelay"), enableAdvancedDelay);
    read(ini, QStringLiteral("m_boolKillViewerAfterCompletion"), killViewerAfterCompletion);

    read(ini, QStringLiteral("m_intAdvDownloadDelayInMins"), advancedDelayMinutes);
    read(ini, QStringLiteral("m_intAdvMessageCount"), advancedDelayMessageCount);
    read(ini, QStringLiteral("m_intAdvPhotoFilesCount"), advancedDelayFileCount);
    read(ini, QStringLiteral("boolInfoLinks"), infoLinks);
    read(ini, QStringLiteral("boolInfoPolls"), infoPolls);
    read(ini, QStringLiteral("boolInfoCalendar"), infoCalendar);
    read(ini, QStringLiteral("boolInfoDatabase"), infoDatabase);
    read(ini, QStringLiteral("boolInfoMembers"), infoMembers);

    // Every clamp depends on its own field only, so clamping once here gives
    // what clamping after each read would.
    applyLimits();
    return true;
}

bool DownloadOptions::save(const QString &path)
{
    const QString file = path.isEmpty() ? filePath() : path;
    if (!QFileInfo::exists(file))
        QDir().mkpath(QFileInfo(file).absolutePath());
    applyLimits();

    IniFile ini(file);
    const auto write = [&ini](const QString &key, const auto &value) { writeField(ini, key, value); };
    write(QStringLiteral("strSaveDir"), saveDir);
    write(QStringLiteral("boolDebugDownloads"), debugDownloads);
    write(QStringLiteral("boolAllowOverwrite"), allowOverwrite);
    write(QStringLiteral("boolUseMessageDateFormat"), useMessageDateFormat);
    write(QStringLiteral("boolIgnoreDuplicated"), ignoreDuplicated);
    write(QStringLiteral("m_boolIgnoreViewer"), ignoreViewer);
    write(QStringLiteral("intThreadCount"), threadCount);
    write(QStringLiteral("intTimeOut"), timeOut);
    write(QStringLiteral("boolEnableDownloadDelay"), enableDownloadDelay);
    write(QStringLiteral("intDownloadDelay"), downloadDelay);
    write(QStringLiteral("boolGrabOtherGroups"), grabOtherGroups);
    write(QStringLiteral("boolGrabOtherURLs"), grabOtherUrls);
    write(QStringLiteral("fileNameFormatObj"), fileNameFormatForFile(fileNameFormat));
    write(QStringLiteral("boolDownloadAllFiles"), downloadAllFiles);
    ini.writeStringList(kIncludeExtensions, includeExtensions);
    ini.writeStringList(kExcludeExtensions, excludeExtensions);
    ini.writeStringList(kIgnoreEmbbededSites, ignoreEmbeddedSites);
    write(QStringLiteral("boolEnableAutoClick"), enableAutoClick);
    ini.writeStringList(kAutoClickButtons, autoClickButtons);
    write(QStringLiteral("strAutoLoginURL"), autoLoginUrl);
    write(QStringLiteral("strAutoLoginErrorURL"), autoLoginErrorUrl);
    write(QStringLiteral("strAutoLoginUserName"), autoLoginUserNameField);
    write(QStringLiteral("strAutoLoginPassword"), autoLoginPasswordField);
    write(QStringLiteral("strAutoLoginSavePassword"), autoLoginSavePasswordField);
    write(QStringLiteral("strAutoLoginSignInName"), autoLoginSignInName);
    write(QStringLiteral("strAutoLoginSignInText"), autoLoginSignInText);
    write(QStringLiteral("boolEnableSoundEvents"), enableSoundEvents);
    write(QStringLiteral("strSucessWaveFile"), successWaveFile);
    write(QStringLiteral("strErrorWaveFile"), errorWaveFile);
    write(QStringLiteral("m_intLoginProcess"), loginProcess);
    write(QStringLiteral("m_boolReloginBeforeDownload"), reloginBeforeDownload);
    write(QStringLiteral("m_boolClearCacheBeforeDownload"), clearCacheBeforeDownload);
    write(QStringLiteral("m_boolExtendedLoginCheck"), extendedLoginCheck);
    write(QStringLiteral("m_boolEnableAppLogging"), enableAppLogging);
    write(QStringLiteral("m_boolDownloadDetailMessage"), downloadDetailMessage);
    write(QStringLiteral("m_boolDownloadDiffSizeDuplicates"), downloadDiffSizeDuplicates);
    write(QStringLiteral("m_boolMinTrayAfterCompletion"), minTrayAfterCompletion);
    write(QStringLiteral("m_boolLogoutAfterCompletion"), logoutAfterCompletion);
    write(QStringLiteral("m_boolKillViewerAfterCompletion"), killViewerAfterCompletion);
    write(QStringLiteral("m_boolEnableAdvDownloadDelay"), enableAdvancedDelay);
    write(QStringLiteral("m_intAdvDownloadDelayInMins"), advancedDelayMinutes);
    write(QStringLiteral("m_intAdvMessageCount"), advancedDelayMessageCount);
    write(QStringLiteral("m_intAdvPhotoFilesCount"), advancedDelayFileCount);
    write(QStringLiteral("boolInfoLinks"), infoLinks);
    write(QStringLiteral("boolInfoPolls"), infoPolls);
    write(QStringLiteral("boolInfoCalendar"), infoCalendar);
    write(QStringLiteral("boolInfoDatabase"), infoDatabase);
    write(QStringLiteral("boolInfoMembers"), infoMembers);
    return ini.save();
}

void DownloadOptions::filterByExtension(QStringList &names) const
{
    QStringList kept;
    for (const QString &name : names) {
        const QString extension = nameExtension(name);
        if (hasTickedEntry(excludeExtensions, extension))
            continue;
        if (!downloadAllFiles && !hasTickedEntry(includeExtensions, extension))
            continue;
        kept.append(name);
    }
    names = kept;
}

} // namespace brindle
