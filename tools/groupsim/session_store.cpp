#include "groupsim/session_store.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace brindle::groupsim {

std::string SessionStore::open(const std::string &user)
{
    std::lock_guard lock(m_mutex);
    const std::string seed = user + "#" + std::to_string(++m_counter);
    const std::string token = "v=1&n=" + QCryptographicHash::hash(QByteArray::fromStdString(seed), QCryptographicHash::Sha1)
                                              .toHex().left(24).toStdString();
    m_users[token] = user;
    return token;
}

std::optional<std::string> SessionStore::userOf(const std::string &token) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_users.find(token);
    if (it == m_users.end())
        return std::nullopt;
    return it->second;
}

void SessionStore::close(const std::string &token)
{
    std::lock_guard lock(m_mutex);
    m_users.erase(token);
}

void SessionStore::clear()
{
    std::lock_guard lock(m_mutex);
    m_users.clear();
}

} // namespace brindle::groupsim
