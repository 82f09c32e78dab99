/*
 * Gives each message a thread, a parent and a depth in one pass over the messages in number order.
 * A first pass maps each Message-ID to the lowest-numbered message carrying it. Each message then
 * looks for its parent among its references, nearest first, and failing that joins by normalised
 * subject within the time window. bySubject remembers, for each subject, the thread and the latest
 * message, so a subject match attaches under that message. Because the processing goes in number
 * order, a parent's place is settled before its answers look it up.
 */
#include "archive/message_threads.h"

#include <QRegularExpression>

#include <algorithm>

namespace brindle {

namespace {

// Depth is capped, so long chains stop growing deeper past 64.
constexpr int kDeepest = 64;

struct SubjectThread {
    int thread = 0;
    int last = 0;      // the thread's latest message with this subject
    qint64 date = 0;
};

bool withinWindow(qint64 earlier, qint64 later, qint64 window)
{
    // An unknown date (0) on either side always counts as within the window.
    return earlier == 0 || later == 0 || std::abs(later - earlier) <= window;
}

} // namespace

QString threadSubject(const QString &subject)
{
    // Each match removes one reply or forward prefix, with an optional counter as in "Re[2]:" or
    // "Re(2):" and an ASCII or full-width colon, or one bracketed tag.
    static const QRegularExpression prefix(
        QStringLiteral("^\\s*(?:(?:re|fwd?|aw|sv|wg|antw|tr|rif|vs)\\s*(?:\\[\\d+\\]|\\(\\d+\\))?\\s*[:\\x{ff1a}]|\\[[^\\]]*\\])\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    QString base = subject;
    // Repeats until nothing matches, so "Re: [grp] Fwd: Hello" becomes "hello".
    for (;;) {
        const QRegularExpressionMatch match = prefix.match(base);
        if (!match.hasMatch() || match.capturedLength() == 0)
            break;
        base = base.mid(match.capturedLength());
    }
    return base.simplified().toCaseFolded();
}

QHash<int, ThreadPlace> threadMessages(QList<ThreadInput> messages, qint64 window)
{
    // The list is taken by value, so sorting it leaves the caller's list alone.
    std::sort(messages.begin(), messages.end(), [](const ThreadInput &a, const ThreadInput &b) { return a.number < b.number; });
    QHash<QString, int> byId;
    for (const ThreadInput &m : messages) {
        // When an id repeats, the lowest-numbered message keeps it.
        if (!m.messageId.isEmpty() && !byId.contains(m.messageId))
            byId.insert(m.messageId, m.number);
    }
    QHash<int, ThreadPlace> places;
    places.reserve(messages.size());
    QHash<QString, SubjectThread> bySubject;
    for (const ThreadInput &m : messages) {
        ThreadPlace place{m.number, 0, 0};
        // Walking in reverse tries the direct parent first.
        for (auto ref = m.references.crbegin(); ref != m.references.crend(); ++ref) {
            const int parent = byId.value(*ref, 0);
            // Only earlier messages qualify, so a reference to the message itself or a later one
            // can make no loop.
            if (parent > 0 && parent < m.number) {
                const ThreadPlace &above = places[parent];
                place = {above.thread, parent, std::min(above.depth + 1, kDeepest)};
                break;
            }
        }
        const QString subject = threadSubject(m.subject);
        // A subject match is tried only when no reference gave a parent.
        if (place.parent == 0 && !subject.isEmpty()) {
            const auto same = bySubject.constFind(subject);
            if (same != bySubject.cend() && withinWindow(same->date, m.date, window))
                place = {same->thread, same->last, std::min(places[same->last].depth + 1, kDeepest)};
        }
        places.insert(m.number, place);
        if (!subject.isEmpty()) {
            SubjectThread &entry = bySubject[subject];
            // The entry is updated even for messages placed by reference. An unknown date keeps
            // the previous one, so the window counts from the last known date.
            entry = {place.thread, m.number, m.date ? m.date : entry.date};
        }
    }
    return places;
}

} // namespace brindle
