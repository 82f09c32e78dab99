#pragma once

#include "settings/store/group_profile.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace brindle {

// One account's groups as kept between runs: a value per group in the key
// "Profiles\" + user name, holding the group's profile string ("C:N" when new).
// With an empty user name nothing is read or written.
class GroupCache {
public:
    explicit GroupCache(QString userName);

    const QString &userName() const { return m_userName; }

    // The cached group names, in the store's order.
    QStringList load() const;
    // Removes every cached group. The names cached until then are kept among the
    // grabbed group names.
    void clear() const;
    // Writes a fresh "C:N" for every name.
    void cache(const QStringList &names) const;
    // The group's profile string; none when the group has no value.
    std::optional<QString> profile(const QString &group) const;
    void setMark(const QString &group, GroupMark mark, bool on) const;
    void forget(const QString &group) const;

private:
    bool hasUser() const;
    QString key() const;

    QString m_userName;
};

} // namespace brindle
