/*
 * Keeps, for each group, ranges of message numbers known to hold no message. They are loaded from
 * an ini record when the object is built and rewritten whole after each change. markAbsent merges
 * a range through join and then saves. isAbsent answers from the in-memory map, which join keeps
 * sorted, disjoint and never adjacent.
 */
#include "sections/messages/message_record.h"

#include "common/log.h"
#include "platform/ini/ini_file.h"
#include "settings/store/data_files.h"

namespace brindle {

namespace {

const QString kAbsent = QStringLiteral("Absent");

} // namespace

MessageRecord::MessageRecord(SafePath file) : m_file(std::move(file))
{
    load();
}

MessageRecord MessageRecord::forGroup(const QString &userName, const QString &group)
{
    SafePath file = sectionRecordFile(Section::Messages, userName, group);
    if (!file.isValid())
        log(QStringLiteral("No record of the messages of %1 is kept: %2").arg(group, file.error()));
    return MessageRecord(std::move(file));
}

void MessageRecord::load()
{
    if (!m_file.isValid())
        return;
    const RecordIniFile ini(m_file.path());
    for (const QString &key : ini.keys(kAbsent)) {
        bool firstOk = false;
        bool lastOk = false;
        const int first = key.toInt(&firstOk);
        const int last = ini.readString(kAbsent, key, QString()).toInt(&lastOk);
        // A damaged line is left out: at worst a number is asked for again.
        if (firstOk && lastOk)
            join(first, last);
    }
}

bool MessageRecord::isAbsent(int number) const
{
    // The range holding number, if there is one, is the last range starting at or before it. With
    // {3→5, 10→12}, 4 finds 3→5 and is absent; 7 also finds 3→5 but lies past 5.
    auto it = m_absent.upper_bound(number);
    if (it == m_absent.begin())
        return false;
    --it;
    return number <= it->second;
}

bool MessageRecord::markAbsent(int first, int last)
{
    auto it = m_absent.upper_bound(first);
    const bool known = it != m_absent.begin() && std::prev(it)->second >= last;
    // A range that is already covered is not written again. An invalid range is left out and still
    // returns true.
    return known || !join(first, last) || save();
}

bool MessageRecord::join(int first, int last)
{
    if (first <= 0 || last < first)
        return false;
    // Join every range that overlaps first..last or touches it.
    auto it = m_absent.upper_bound(first);
    // Stepping back also takes in a range that ends just before first. With {3→5, 8→9}, join(6, 7)
    // starts at 3→5, swallows both ranges and leaves 3→9.
    if (it != m_absent.begin() && std::prev(it)->second >= first - 1)
        --it;
    while (it != m_absent.end() && it->first <= last + 1) {
        first = std::min(first, it->first);
        last = std::max(last, it->second);
        it = m_absent.erase(it);
    }
    m_absent.emplace(first, last);
    return true;
}

bool MessageRecord::save() const
{
    if (!m_file.isValid())
        return false;
    QString error;
    if (!m_file.makeFolders(false, &error)) {
        log(QStringLiteral("The record %1 cannot be written: %2").arg(m_file.path(), error));
        return false;
    }
    RecordIniFile ini(m_file.path());
    // The section is rebuilt from the map, so ranges that were merged leave no old keys behind.
    ini.eraseSection(kAbsent);
    for (const auto &[first, last] : m_absent)
        ini.writeString(kAbsent, QString::number(first), QString::number(last));
    if (ini.save())
        return true;
    log(QStringLiteral("The record %1 could not be saved").arg(m_file.path()));
    return false;
}

} // namespace brindle
