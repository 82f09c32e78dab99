/*
 * Maps setting paths to registry key and value names below the program's root, then passes each
 * read, write, delete and listing to one shared Registry. That Registry is the installed one when
 * set, else a default created on first use. Typed reads and writes go through the stored-form
 * conversions, and string reads drop values of other types.
 */
#include "settings/store/settings_store.h"

#include "platform/registry/registry.h"

#include <atomic>

namespace brindle {

namespace {

const QLatin1Char kSeparator('\\');

// Atomic so the pointer stored by setSettingsRegistry is loaded whole by settingsRegistry; null
// means none is installed.
std::atomic<Registry *> &installedRegistry()
{
    static std::atomic<Registry *> installed{nullptr};
    return installed;
}

} // namespace

QString settingsRootKey()
{
    return QStringLiteral("Software\\Brindle2");
}

// Strips every leading backslash: "\\Profiles" gives "Profiles", and a text of backslashes only
// gives "".
static QString withoutLeadingSeparators(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == kSeparator)
        ++start;
    return text.mid(start);
}

// The test includes the backslash, so a bare "Software" fails here and resolveSettingKey checks it
// on its own.
static bool namesFromUserRoot(const QString &text)
{
    return text.startsWith(QLatin1String("Software\\"), Qt::CaseInsensitive);
}

static QString belowRoot(const QString &relative)
{
    // An empty key names the root itself, with no separator after it.
    return relative.isEmpty() ? settingsRootKey() : settingsRootKey() + kSeparator + relative;
}

QString resolveSettingKey(const QString &key)
{
    const QString relative = withoutLeadingSeparators(key);
    // "Software" alone names that key itself rather than a key below the root.
    if (namesFromUserRoot(relative) || relative.compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        return relative;
    return belowRoot(relative);
}

SettingPath resolveSettingPath(const QString &path)
{
    const QString relative = withoutLeadingSeparators(path);
    // A leading "Software\" is the only test; any other path goes below the root.
    const QString full = namesFromUserRoot(relative) ? relative : settingsRootKey() + kSeparator + relative;
    // Splits at the last separator. "\UseCache" becomes key "Software\Brindle2" and name
    // "UseCache". A path ending in "\" gives an empty value name.
    const qsizetype last = full.lastIndexOf(kSeparator);
    return {full.left(last), full.mid(last + 1)};
}

Registry &settingsRegistry()
{
    // An installed registry wins on every call, so installing or clearing one takes effect for the
    // next call.
    if (Registry *installed = installedRegistry().load())
        return *installed;
    static Registry user;
    return user;
}

void setSettingsRegistry(Registry *registry)
{
    installedRegistry().store(registry);
}

std::optional<RegistryValue> readRawSetting(const QString &path)
{
    const SettingPath where = resolveSettingPath(path);
    return settingsRegistry().read(where.key, where.name);
}

bool writeRawSetting(const QString &path, const RegistryValue &value)
{
    const SettingPath where = resolveSettingPath(path);
    return settingsRegistry().write(where.key, where.name, value);
}

QString readSetting(const QString &path)
{
    const auto stored = readRawSetting(path);
    // A value that exists but is not a string reads as empty, the same as a missing one.
    return stored ? stored->toString().value_or(QString()) : QString();
}

bool writeSetting(const QString &path, const QString &text)
{
    return writeRawSetting(path, RegistryValue::fromString(text));
}

QVariant readTypedSetting(const QString &path, SettingType type)
{
    const auto stored = readRawSetting(path);
    return stored ? fromStoredSetting(*stored, type) : QVariant();
}

bool writeTypedSetting(const QString &path, const QVariant &value, SettingType type)
{
    const auto stored = toStoredSetting(value, type);
    // Short-circuits: when the value does not convert, the registry is not touched.
    return stored && writeRawSetting(path, *stored);
}

bool settingExists(const QString &path)
{
    return readRawSetting(path).has_value();
}

bool deleteSetting(const QString &path)
{
    const SettingPath where = resolveSettingPath(path);
    return settingsRegistry().deleteValue(where.key, where.name);
}

QStringList settingValueNames(const QString &key)
{
    return settingsRegistry().valueNames(resolveSettingKey(key));
}

QStringList settingKeyNames(const QString &key)
{
    return settingsRegistry().keyNames(resolveSettingKey(key));
}

} // namespace brindle
