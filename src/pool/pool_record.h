#pragma once

#include "common/section.h"
#include "platform/files/safe_path.h"

#include <QList>
#include <QString>

#include <memory>

namespace brindle {

class RecordWriter;

// One "key=value" of a record.
struct RecordValue {
    QString section;
    QString key;
    QString value;
};

// The record a section keeps of what its pools fetched for a group: an INI file in
// the data folder (sectionRecordFile), with "Y" for every finished entry under the
// folder's section and, for Files, every file's size under the folder's "-Size"
// section. Paths, sections and keys are cut at 255 characters.
//
// Every item thread of a run may write at once, and each save rewrites the file.
// All writes of one file therefore go through one writer for that file (shared by
// every PoolRecord of the file): a write queues its values and returns; the writer's
// own thread saves whatever has queued up within a quarter of a second in one go, so
// neither a slow disk nor a file rewritten per value holds an item back, and no value
// is ever lost to another. flush() saves at once and waits until everything queued so
// far is on disk; the writer also flushes when its last user lets go.
class PoolRecord {
public:
    PoolRecord() = default; // no record: nothing is read, writes fail
    explicit PoolRecord(SafePath file);
    // The record of a group's section for the user (sectionRecordFile); when that path
    // is refused, the reason goes to the log and the record is invalid.
    static PoolRecord forGroup(Section section, const QString &userName, const QString &group);

    bool isValid() const { return bool(m_writer); }
    const QString &path() const { return m_file.path(); }

    // Queues "Y" for each key under its section (trimmed).
    bool markDone(const QList<RecordValue> &keys) const;
    // The size stored (or queued) for key under section + "-Size"; -1 when none is.
    qint64 storedSize(const QString &section, const QString &key) const;
    // Queues the size of key under section + "-Size".
    bool storeSize(const QString &section, const QString &key, qint64 size) const;
    // Queues the values; false for an invalid record.
    bool write(const QList<RecordValue> &values) const;
    // Waits until every value queued so far is saved; false when a save failed.
    bool flush() const;

    static QString sizeSection(const QString &section);

private:
    SafePath m_file;
    std::shared_ptr<RecordWriter> m_writer;
};

} // namespace brindle
