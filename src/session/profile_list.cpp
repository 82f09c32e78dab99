/*
 * Keeps the profile editor's rows in memory; load and save move the whole list to and from the
 * settings store, and both name lists follow row order.
 */
#include "session/profile_list.h"

namespace brindle {

void ProfileList::load()
{
    m_rows = readLoginProfiles();
}

void ProfileList::save() const
{
    saveLoginProfiles(m_rows);
}

QStringList ProfileList::userNames() const
{
    QStringList names;
    for (const LoginProfile &p : m_rows)
        names.append(p.userName);
    return names;
}

QStringList ProfileList::passwords() const
{
    QStringList passwords;
    for (const LoginProfile &p : m_rows)
        passwords.append(p.password);
    return passwords;
}

} // namespace brindle
