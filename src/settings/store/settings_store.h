#pragma once

#include "platform/registry/registry_value.h"
#include "settings/store/typed_setting.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace brindle {

class Registry;

// The program's settings: values of the registry below HKEY_CURRENT_USER
// "Software\Brindle2".
//
// A setting path names a key and a value together: the part after the last "\"
// is the value name, the part before it the key below "Software\Brindle2"
// ("Profiles\joe\mygroup" is the value "mygroup" of "Software\Brindle2\Profiles\joe").
// A leading "\" changes nothing. A path that starts with "Software\" names its key
// from HKEY_CURRENT_USER instead ("Software\Brindle2\frmYahooOptions\x").
// Names compare without regard to case.
//
// Reads never create keys; writes create missing keys. Failures are logged and
// otherwise only reported by the boolean results, which callers may ignore.

// "Software\Brindle2"
QString settingsRootKey();

struct SettingPath {
    QString key;  // from HKEY_CURRENT_USER
    QString name; // value name
};
SettingPath resolveSettingPath(const QString &path);
// A key named as above (no value part), from HKEY_CURRENT_USER.
QString resolveSettingKey(const QString &key);

// The registry every function here works on: the user's registry file unless
// another was installed. setSettingsRegistry(nullptr) returns to the user's file.
// Install only while no other thread uses settings (start-up, tests).
Registry &settingsRegistry();
void setSettingsRegistry(Registry *registry);

// The text of a string value; empty when missing or not a string.
QString readSetting(const QString &path);
bool writeSetting(const QString &path, const QString &text);

// The value read as the type says (see SettingType); an invalid variant when the
// value is missing or stored as another type.
QVariant readTypedSetting(const QString &path, SettingType type);
// False (and nothing written) when value does not convert to the type.
bool writeTypedSetting(const QString &path, const QVariant &value, SettingType type);

// A value of any type, as stored.
std::optional<RegistryValue> readRawSetting(const QString &path);
bool writeRawSetting(const QString &path, const RegistryValue &value);

bool settingExists(const QString &path);
// Deletes the value; true when it is gone.
bool deleteSetting(const QString &path);

// Names of the key's values and of its subkeys, in creation order; the key is
// named like a setting path without its value part ("" is "Software\Brindle2").
QStringList settingValueNames(const QString &key);
QStringList settingKeyNames(const QString &key);

} // namespace brindle
