/*
 * Each method holds the mutex for its whole body, so add, clear and toJson may run on different
 * threads and toJson builds its array from a consistent snapshot.
 */
#include "groupsim/request_journal.h"

#include <QJsonObject>
#include <QString>

namespace brindle::groupsim {

void RequestJournal::add(const std::string &method, const std::string &url, int status)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back({method, url, status});
    // Adding one entry at a time and dropping the oldest once the count passes kLimit keeps at
    // most 20000 entries.
    if (m_entries.size() > kLimit)
        m_entries.pop_front();
}

void RequestJournal::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

QJsonArray RequestJournal::toJson() const
{
    std::lock_guard lock(m_mutex);
    QJsonArray array;
    for (const Entry &e : m_entries)
        array.append(QJsonObject{{QStringLiteral("method"), QString::fromStdString(e.method)},
                                 {QStringLiteral("url"), QString::fromStdString(e.url)},
                                 {QStringLiteral("status"), e.status}});
    return array;
}

} // namespace brindle::groupsim
