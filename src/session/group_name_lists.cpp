/*
 * Reads and changes the name lists of the group name manager, and stores each change at once. File
 * sources are INI files whose DATA section holds one key per name, with the value "y". Every other
 * source is a registry key whose value names are the names. Each public operation picks between
 * the two stores through isFile, and registryKey picks the key: fixed names for the two collected
 * lists, the account's profile key otherwise. File writes first make sure the data folder exists,
 * and failures are logged with the operation and the name.
 */
#include "session/group_name_lists.h"

#include "common/app_folders.h"
#include "common/log.h"
#include "platform/files/safe_path.h"
#include "platform/ini/ini_file.h"
#include "platform/registry/registry.h"
#include "settings/store/data_files.h"
#include "settings/store/group_profile.h"
#include "settings/store/settings_store.h"

#include <QRegularExpression>

namespace brindle {

namespace {

// The section and value shared by every listed name in the two files; only the key carries the
// name.
const QString kDataSection = QStringLiteral("DATA");
const QString kListedValue = QStringLiteral("y");

QString filePath(NameSourceKind kind)
{
    // Called only after isFile, so GroupsFile and UrlsFile are the kinds that arrive here.
    return kind == NameSourceKind::GroupsFile ? grabbedGroupsFile() : grabbedUrlsFile();
}

// The registry key of a source that lives in the registry.
QString registryKey(const NameSource &source)
{
    switch (source.kind) {
    case NameSourceKind::CollectedGroups:
        return resolveSettingKey(QStringLiteral("GrabbedGroups"));
    case NameSourceKind::CollectedUrls:
        return resolveSettingKey(QStringLiteral("GrabbedURLs"));
    default:
        // The account is trimmed before the key is made, so an account listed as " a " uses the
        // same key as "a".
        return resolveSettingKey(groupListKey(source.account.trimmed()));
    }
}

// A key of an INI line cannot hold "=" or a line break, and one that starts with
// "[" or ";" would read back as a section or a comment.
bool fitsIniKey(const QString &name)
{
    // Static, so the pattern is built once. The second branch allows leading blanks, so "  [x" is
    // refused too.
    static const QRegularExpression unfit(QStringLiteral("[=\\r\\n]|^\\s*[\\[;]"));
    return !name.contains(unfit);
}

bool saveFile(IniFile &file)
{
    QString error;
    // The folder is created first; saving into a missing folder would fail.
    if (!makeFolderPath(dataFolder(), FolderAccess::Shared, &error)) {
        log(QStringLiteral("Group name manager: ") + error);
        return false;
    }
    if (file.save())
        return true;
    log(QStringLiteral("Group name manager: cannot write ") + file.path());
    return false;
}

bool logged(bool ok, const QString &what, const QString &name)
{
    if (!ok)
        log(QStringLiteral("Group name manager: cannot %1 \"%2\"").arg(what, name));
    return ok;
}

} // namespace

QList<NameSource> GroupNameLists::sources()
{
    QList<NameSource> all{{NameSourceKind::GroupsFile, QStringLiteral("[Grabbed Groups]"), {}},
                          {NameSourceKind::UrlsFile, QStringLiteral("[Grabbed URLs]"), {}},
                          {NameSourceKind::CollectedGroups, QStringLiteral("[Collected Groups]"), {}},
                          {NameSourceKind::CollectedUrls, QStringLiteral("[Collected URLs]"), {}}};
    for (const QString &account : settingKeyNames(QStringLiteral("Profiles")))
        all.append({NameSourceKind::AccountCache, account, account});
    return all;
}

bool GroupNameLists::isFile(const NameSource &source)
{
    return source.kind == NameSourceKind::GroupsFile || source.kind == NameSourceKind::UrlsFile;
}

QStringList GroupNameLists::names(const NameSource &source)
{
    if (isFile(source))
        return IniFile(filePath(source.kind)).keys(kDataSection);
    return settingsRegistry().valueNames(registryKey(source));
}

NameProblem GroupNameLists::check(const NameSource &source, const QStringList &names, const QString &text, qsizetype except)
{
    const QString wanted = text.trimmed();
    // The INI test uses the untrimmed text. A name ending in a line break is reported as Empty
    // even though its trimmed form would fit.
    if (wanted.isEmpty() || (isFile(source) && !fitsIniKey(text)))
        return NameProblem::Empty;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // With names {"Alpha", "beta "}, renaming index 1 to "Beta" passes because index 1 is
        // skipped. Renaming index 0 to "BETA" gives Duplicate.
        if (i != except && names.at(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return NameProblem::Duplicate;
    }
    return NameProblem::None;
}

bool GroupNameLists::add(const NameSource &source, const QString &name)
{
    if (isFile(source)) {
        IniFile file(filePath(source.kind));
        file.writeString(kDataSection, name, kListedValue);
        return saveFile(file);
    }
    // Registry sources get an empty string as data. logged writes a failure to the log and passes
    // the result on.
    return logged(settingsRegistry().write(registryKey(source), name, RegistryValue::fromString(QString())), QStringLiteral("add"), name);
}

bool GroupNameLists::rename(const NameSource &source, const QString &oldName, const QString &newName)
{
    if (oldName == newName)
        return true; // nothing changes, and a cached group keeps its state
    if (isFile(source)) {
        // The section is written anew so that the name keeps its place.
        IniFile file(filePath(source.kind));
        // Every key equal to oldName without regard to case becomes newName with "y". The other
        // keys keep their value, and "y" is used when a value cannot be read.
        QList<std::pair<QString, QString>> entries;
        for (const QString &key : file.keys(kDataSection)) {
            if (key.compare(oldName, Qt::CaseInsensitive) == 0)
                entries.append({newName, kListedValue});
            else
                entries.append({key, file.readString(kDataSection, key, kListedValue)});
        }
        file.eraseSection(kDataSection);
        for (const auto &[key, value] : entries)
            file.writeString(kDataSection, key, value);
        return saveFile(file);
    }
    // One transaction that keeps the name's place: the other values are written back as they are.
    const QString key = registryKey(source);
    Registry &registry = settingsRegistry();
    QList<std::pair<QString, RegistryValue>> values;
    for (const QString &name : registry.valueNames(key)) {
        if (name.compare(oldName, Qt::CaseInsensitive) == 0)
            values.append({newName, RegistryValue::fromString(QString())});
        else if (const auto value = registry.read(key, name))
            values.append({name, *value});
    }
    return logged(registry.replaceValues(key, values), QStringLiteral("rename"), oldName);
}

bool GroupNameLists::remove(const NameSource &source, const QString &name)
{
    if (isFile(source)) {
        IniFile file(filePath(source.kind));
        // A missing key is not an error: the file is still saved, and the result reflects only
        // that write.
        file.deleteKey(kDataSection, name);
        return saveFile(file);
    }
    return logged(settingsRegistry().deleteValue(registryKey(source), name), QStringLiteral("delete"), name);
}

} // namespace brindle
