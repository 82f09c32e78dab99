/*
 * Extends GroupSite with the group's message range and the user's profile bookkeeping. init reads
 * the range through the base class, and firstMessageFrom reads the group's message list. The
 * store, read and mark calls forward to the group profile only when a user name is set.
 */
#include "sections/messages/message_walker.h"

#include "common/log.h"
#include "common/text_utils.h"
#include "settings/store/group_profile.h"

namespace brindle {

// Mind the order: to comes before from, as in the declaration.
MessageWalker::MessageWalker(PageAccess *worker, int to, int from, bool debug,
                                                   const DownloadOptions *options, const QString &password,
                                                   const QString &userName, const QString &groupName)
    : GroupSite(worker, debug, options, password, userName, groupName)
    , m_from(from)
    , m_to(to)
{
}

DownloadStatus MessageWalker::init()
{
    DownloadStatus result = initMessageRange();
    // An Ok read that found no first or last number becomes NotAvailable, and the range is logged
    // whatever the result.
    if (result == DownloadStatus::Ok && (m_firstMessage == -1 || m_lastMessage == -1))
        result = DownloadStatus::NotAvailable;
    const QString rule(36, QLatin1Char('-'));
    log(rule);
    log(QStringLiteral("Group -") + m_groupName);
    log(QStringLiteral("First Page - ") + QString::number(m_firstMessage));
    log(QStringLiteral("Last Page - ") + QString::number(m_lastMessage));
    log(rule);
    return result;
}

int MessageWalker::firstMessageFrom(int from)
{
    QStringList lines;
    if (fetchPage(messagesUrl() + QString::number(from), lines) != DownloadStatus::Ok)
        return from;
    // The message after from - 1 among the list's links is the first one at or after from.
    const int found = nextMessageNumber(false, from - 1, pageText(lines));
    // A result below from means the list held no message at or after it; a list from 100 that
    // leads to 103 gives 103.
    return found >= from ? found : -1;
}

// Without a user there is no group list: "Profiles" itself holds the login profiles.
void MessageWalker::storeLastMessage(int n)
{
    if (!trim(userName).isEmpty())
        brindle::storeLastMessage(userName, m_groupName, n);
}

int MessageWalker::readLastMessage() const
{
    return trim(userName).isEmpty() ? -1 : brindle::readLastMessage(userName, m_groupName);
}

void MessageWalker::setGroupMark(GroupMark kind, bool on)
{
    if (!trim(userName).isEmpty())
        brindle::setGroupMark(userName, m_groupName, kind, on);
}

} // namespace brindle
