/*
 * Reads and writes the program's single settings values: the stored version, the scrambled user
 * name and password, Boolean switches, the download mode, per-section download folders, login
 * profiles, and the grabbed group and URL lists. Credentials are scrambled into binary values by
 * scrambledCredential and recovered by unscrambledCredential, which accepts binary or string
 * values. The download mode is stored as a number, mapped to and from Section by a pair of
 * switches.
 */
#include "settings/store/program_settings.h"

#include "common/version.h"

#include "platform/registry/registry.h"
#include "settings/store/scrambler.h"
#include "settings/store/settings_store.h"

#include <QStringDecoder>

namespace brindle {

namespace {

const QString kStartValue = QStringLiteral("StartValue");
const QString kUserName = QStringLiteral("UMask");
const QString kPassword = QStringLiteral("Persistence");
const QString kProfiles = QStringLiteral("Profiles");

RegistryValue scrambledCredential(const QString &text, std::uint16_t key)
{
    // The text becomes UTF-8 bytes before scrambling, and credentialText undoes that on reading.
    return RegistryValue::fromBinary(scramble(text.toUtf8(), key));
}

// UTF-8 when the bytes are UTF-8; otherwise one character per byte, so a
// credential from elsewhere still comes back as the characters it was made of.
QString credentialText(const QByteArray &bytes)
{
    // Stateless: bytes that end inside a character are an error, not a character held back.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QString unscrambledCredential(const std::optional<RegistryValue> &stored, std::uint16_t key)
{
    if (!stored)
        return {};
    QByteArray scrambled;
    // A binary value is used as it is and a string value is turned back into bytes through
    // Latin-1; any other type unscrambles an empty byte string.
    if (stored->type == RegistryType::Binary)
        scrambled = stored->data;
    else if (const auto text = stored->toString())
        scrambled = text->toLatin1();
    return credentialText(unscramble(scrambled, key));
}

bool readSwitch(const QString &path)
{
    return readTypedSetting(path, SettingType::Boolean).toBool();
}

} // namespace

QString programVersionText()
{
    return QString::fromLatin1(kProgramVersion);
}

bool updateStartValue()
{
    // Returns false without writing when the stored text already matches this version, so true
    // means a new value was written.
    if (readSetting(kStartValue) == programVersionText())
        return false;
    return writeSetting(kStartValue, programVersionText());
}

bool storeUserName(const QString &userName)
{
    return writeRawSetting(kUserName, scrambledCredential(userName, kUserNameScrambleKey));
}

QString readUserName()
{
    return unscrambledCredential(readRawSetting(kUserName), kUserNameScrambleKey);
}

bool storePassword(const QString &password)
{
    // With the NoPass switch on, nothing is stored and false is returned; readPassword does not
    // check the switch and returns whatever was stored before.
    if (isNoPass())
        return false;
    return writeRawSetting(kPassword, scrambledCredential(password, kPasswordScrambleKey));
}

QString readPassword()
{
    return unscrambledCredential(readRawSetting(kPassword), kPasswordScrambleKey);
}

bool isNoPass()
{
    return readSwitch(QStringLiteral("NoPass"));
}

bool isOldFormat()
{
    return readSwitch(QStringLiteral("OldFormat"));
}

bool readUseCache()
{
    return readSwitch(QStringLiteral("UseCache"));
}

bool writeUseCache(bool useCache)
{
    return writeTypedSetting(QStringLiteral("UseCache"), useCache, SettingType::Boolean);
}

Section sectionFromDlMode(int dlMode)
{
    switch (dlMode) {
    // Any number outside 1 to 4, such as -1 or 7, falls to Files, the same as 0.
    case 1: return Section::Photos;
    case 2: return Section::Messages;
    case 3: return Section::Attachments;
    case 4: return Section::Info;
    default: return Section::Files;
    }
}

int dlModeFromSection(Section section)
{
    switch (section) {
    case Section::Files: return 0;
    case Section::Photos: return 1;
    case Section::Messages: return 2;
    case Section::Attachments: return 3;
    case Section::Info: return 4;
    }
    // Reached only for a value outside the enumerators, which maps to 0 and so to Files.
    return 0;
}

Section readDlMode()
{
    const QVariant stored = readTypedSetting(QStringLiteral("DLMode"), SettingType::Integer);
    // A missing DLMode value reads as 0, which gives Files.
    return sectionFromDlMode(stored.isValid() ? stored.toInt() : 0);
}

bool writeDlMode(Section section)
{
    return writeTypedSetting(QStringLiteral("DLMode"), dlModeFromSection(section), SettingType::Integer);
}

bool readAllSectionsMode()
{
    const QVariant stored = readTypedSetting(QStringLiteral("DLAllSections"), SettingType::Boolean);
    // A missing value reads as off.
    return stored.isValid() && stored.toBool();
}

bool writeAllSectionsMode(bool on)
{
    return writeTypedSetting(QStringLiteral("DLAllSections"), on, SettingType::Boolean);
}

QString downloadFolderSettingName(Section section)
{
    switch (section) {
    case Section::Files: return QStringLiteral("FilesDLDir");
    case Section::Photos: return QStringLiteral("PhotoDLDir");
    case Section::Messages: return QStringLiteral("MessageDLDir");
    // Attachments and Info have no folder setting, so readDownloadFolder returns empty text for
    // them and writeDownloadFolder returns false without writing.
    case Section::Attachments:
    case Section::Info:
        break;
    }
    return {};
}

QString readDownloadFolder(Section section)
{
    const QString name = downloadFolderSettingName(section);
    return name.isEmpty() ? QString() : readSetting(name);
}

bool writeDownloadFolder(Section section, const QString &folder)
{
    const QString name = downloadFolderSettingName(section);
    return !name.isEmpty() && writeSetting(name, folder);
}

QList<LoginProfile> readLoginProfiles()
{
    const QString key = resolveSettingKey(kProfiles);
    Registry &registry = settingsRegistry();
    QList<LoginProfile> profiles;
    // Each value name under Profiles is a user name, and its value is unscrambled with the same
    // key that saveLoginProfiles uses.
    for (const QString &user : registry.valueNames(key))
        profiles.append({user, unscrambledCredential(registry.read(key, user), kUserNameScrambleKey)});
    return profiles;
}

bool saveLoginProfiles(const QList<LoginProfile> &profiles)
{
    // A repeated user name rewrites the value in place, so the last password wins.
    QList<std::pair<QString, RegistryValue>> values;
    for (const LoginProfile &profile : profiles)
        values.append({profile.userName, scrambledCredential(profile.password, kUserNameScrambleKey)});
    return settingsRegistry().replaceValues(resolveSettingKey(kProfiles), values);
}

bool addGrabbedGroup(const QString &groupName)
{
    // The group name is the value's name and the stored string is empty, so the list lives in the
    // value names.
    return settingsRegistry().write(resolveSettingKey(QStringLiteral("GrabbedGroups")), groupName, RegistryValue::fromString(QString()));
}

bool addGrabbedUrl(const QString &url)
{
    // The same layout for URLs under GrabbedURLs.
    return settingsRegistry().write(resolveSettingKey(QStringLiteral("GrabbedURLs")), url, RegistryValue::fromString(QString()));
}

} // namespace brindle
