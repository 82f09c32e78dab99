#pragma once

#include "common/section.h"
#include "platform/files/safe_path.h"

#include <QList>
#include <QString>

namespace brindle {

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
// Every item thread of a run may write at once, and each write rewrites the file.
// The writes of one file therefore go through one writer per file, which takes them
// in turns and writes everything that queued up meanwhile in one save; a write
// returns once its values are on disk, and no value is ever lost to another.
class PoolRecord {
public:
    PoolRecord() = default; // no record: nothing is read, writes fail
    explicit PoolRecord(SafePath file);
    // The record of a group's section for the user (sectionRecordFile); when that path
    // is refused, the reason goes to the log and the record is invalid.
    static PoolRecord forGroup(Section section, const QString &userName, const QString &group);

    bool isValid() const { return m_file.isValid(); }
    const QString &path() const { return m_file.path(); }

    // Writes "Y" for each key under its section (trimmed).
    bool markDone(const QList<RecordValue> &keys) const;
    // The size stored for key under section + "-Size"; -1 when none is stored.
    qint64 storedSize(const QString &section, const QString &key) const;
    bool storeSize(const QString &section, const QString &key, qint64 size) const;
    // Writes the values, creating the file and its folders when needed.
    bool write(const QList<RecordValue> &values) const;

    static QString sizeSection(const QString &section);

private:
    SafePath m_file;
};

} // namespace brindle
