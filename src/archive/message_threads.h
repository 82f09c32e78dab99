#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace brindle {

// What threading needs of one message of a group.
struct ThreadInput {
    int number = 0;
    qint64 date = 0;        // seconds since 1970; 0 when unknown
    QString messageId;
    QStringList references; // ancestors' ids, oldest first, the direct parent last
    QString subject;
};

// Where a message sits in its group's conversations.
struct ThreadPlace {
    int thread = 0; // the number of the thread's first message
    int parent = 0; // the message it answers; 0 for a thread's first message
    int depth = 0;  // 0 for the first message, its answers 1, and so on
};

// Messages whose subjects agree join one thread only when they lie at most this far apart.
inline constexpr qint64 kSubjectThreadWindow = 30LL * 24 * 3600;

// Groups a group's messages into threads. A message answers the nearest of its
// references (In-Reply-To, References) that is an earlier message of the group; a
// message without one joins the latest thread with the same subject (reply and
// forward prefixes and list tags left out) when that thread's latest message lies
// within the window; otherwise it starts a thread.
QHash<int, ThreadPlace> threadMessages(QList<ThreadInput> messages, qint64 window = kSubjectThreadWindow);

// The subject without "Re:", "Fwd:" and the like, list tags such as "[group]" and
// case, for comparing subjects of one conversation.
QString threadSubject(const QString &subject);

} // namespace brindle
