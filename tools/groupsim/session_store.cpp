/*
 * Keeps signed-in sessions in a mutex-guarded map from token to user and page count. open issues a
 * token, userOf and close look it up, and usePage counts pages against one limit shared by all
 * sessions. A session is erased once it goes past that limit.
 */
#include "groupsim/session_store.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>

namespace brindle::groupsim {

std::string SessionStore::open(const std::string &user)
{
    std::lock_guard lock(m_mutex);
    // The ever-rising counter gives each seed its own text, so signing the same user in twice
    // yields two distinct tokens, and both stay valid.
    const std::string seed = user + "#" + std::to_string(++m_counter);
    const std::string token = "v=1&n=" + QCryptographicHash::hash(QByteArray::fromStdString(seed), QCryptographicHash::Sha1)
                                              .toHex().left(24).toStdString();
    // The page count starts at 0, so usePage counts the first page as 1.
    m_sessions[token] = Session{user, 0};
    return token;
}

std::optional<std::string> SessionStore::userOf(const std::string &token) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return std::nullopt;
    return it->second.user;
}

void SessionStore::close(const std::string &token)
{
    std::lock_guard lock(m_mutex);
    m_sessions.erase(token);
}

void SessionStore::clear()
{
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
}

void SessionStore::setPageLimit(int pages)
{
    std::lock_guard lock(m_mutex);
    m_pageLimit = std::max(0, pages);
}

int SessionStore::pageLimit() const
{
    std::lock_guard lock(m_mutex);
    return m_pageLimit;
}

bool SessionStore::usePage(const std::string &token)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return false;
    // With a limit of 3, pages 1 to 3 pass, and the fourth raises the count to 4 > 3, which erases
    // the session. A limit of 0 skips the increment, so the count never grows.
    if (m_pageLimit > 0 && ++it->second.pages > m_pageLimit) {
        m_sessions.erase(it);
        return false;
    }
    return true;
}

} // namespace brindle::groupsim
