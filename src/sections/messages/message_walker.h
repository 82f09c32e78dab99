#pragma once

#include "common/download_status.h"
#include "settings/store/group_profile.h"
#include "site/model/group_site.h"

namespace brindle {

// The message walker's site model: a group's first and last message, and the
// group's record of the last message downloaded. One per group and run.
class MessageWalker : public GroupSite {
public:
    MessageWalker(PageAccess *worker, int to, int from, bool debug, const DownloadOptions *options,
                             const QString &password, const QString &userName, const QString &groupName);

    // Reads the group's message range. Ok when both numbers were found; NotAvailable
    // when the pages were read but name no first or last message; Error when they
    // could not be read.
    DownloadStatus init();

    // The group's record of the last message downloaded (the "A" item of its profile).
    void storeLastMessage(int n);
    // -1 when there is no record.
    int readLastMessage() const;
    void setGroupMark(GroupMark kind, bool on);

    // The first existing message at or after number from, as the group's message list
    // starting there shows it; -1 when the group holds none; from itself when the
    // list cannot be read.
    int firstMessageFrom(int from);

    // The numbers the user gave the group for this run (0: not given).
    int from() const { return m_from; }
    int to() const { return m_to; }

private:
    int m_from;
    int m_to;
};

} // namespace brindle
