/*
 * Keeps one account's group list in the settings registry, under the key derived from the user
 * name. Each group is a value whose data is its profile string. Every operation first checks that
 * the trimmed user name is not empty; without one, it does nothing or returns nothing.
 */
#include "session/group_cache.h"

#include "common/text_utils.h"
#include "platform/registry/registry.h"
#include "settings/store/program_settings.h"
#include "settings/store/settings_store.h"

namespace brindle {

GroupCache::GroupCache(QString userName)
    : m_userName(std::move(userName))
{
}

bool GroupCache::hasUser() const
{
    // A name of blanks only counts as no user, so "  " never reaches the registry.
    return !trim(m_userName).isEmpty();
}

QString GroupCache::key() const
{
    return resolveSettingKey(groupListKey(m_userName));
}

QStringList GroupCache::load() const
{
    if (!hasUser())
        return {};
    return settingsRegistry().valueNames(key());
}

void GroupCache::clear() const
{
    if (!hasUser())
        return;
    // The names are read before replaceValues empties the key. The other way round, nothing would
    // be passed on to the grabbed groups.
    for (const QString &name : load())
        addGrabbedGroup(name);
    settingsRegistry().replaceValues(key(), {});
}

void GroupCache::cache(const QStringList &names) const
{
    if (!hasUser())
        return;
    for (const QString &name : names)
        settingsRegistry().write(key(), name, RegistryValue::fromString(newGroupProfile()));
}

std::optional<QString> GroupCache::profile(const QString &group) const
{
    if (!hasUser())
        return std::nullopt;
    const auto stored = settingsRegistry().read(key(), group);
    if (!stored)
        return std::nullopt;
    // A value whose data cannot be read as text gives an empty profile, not none, so the group
    // still counts as cached.
    return stored->toString().value_or(QString());
}

void GroupCache::setMark(const QString &group, GroupMark mark, bool on) const
{
    if (hasUser())
        setGroupMark(m_userName, group, mark, on);
}

void GroupCache::forget(const QString &group) const
{
    if (hasUser())
        settingsRegistry().deleteValue(key(), group);
}

} // namespace brindle
