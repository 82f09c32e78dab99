#pragma once

#include "platform/files/safe_path.h"

#include <QString>

#include <map>

namespace brindle {

// What earlier walks of a group learned about message numbers that hold no message:
// numbers the service answered as deleted, and numbers a message's link to the next
// one stepped over. The archive's own files say which messages are stored; this
// record says which numbers need not be asked for again. Kept in the data folder
// (sectionRecordFile for Messages) as ranges: section "Absent", key = first number,
// value = last number.
class MessageRecord {
public:
    MessageRecord() = default; // none kept: nothing is known, nothing is written
    explicit MessageRecord(SafePath file);
    // The record of the user's group; an invalid path gives a record that keeps nothing.
    static MessageRecord forGroup(const QString &userName, const QString &group);

    bool isAbsent(int number) const;
    // Records first..last (inclusive) as holding no message and writes the record.
    // False when the record could not be written (it is then kept in memory only).
    bool markAbsent(int first, int last);

    // The ranges, first to last, in order.
    const std::map<int, int> &absentRanges() const { return m_absent; }

private:
    void load();
    // Adds first..last to the ranges; false when it is no range of message numbers.
    bool join(int first, int last);
    bool save() const;

    SafePath m_file;
    std::map<int, int> m_absent; // first -> last; disjoint and never adjacent
};

} // namespace brindle
