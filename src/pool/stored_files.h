#pragma once

#include "platform/files/safe_path.h"
#include "pool/pool_kind.h"
#include "pool/pool_record.h"

#include <QList>
#include <QString>

#include <memory>

namespace brindle {

class RecordIniFile;

// What a group's record says the archive already holds of the entries of its pools,
// for "Skip previously downloaded files".
//
// Every item that stores its file leaves a line under its pool folder's "-Stored"
// section of the group's record: the key is a digest of the entry's address (an
// address holds characters an INI key cannot), the value the file's size, a blank
// and the file's path below the group's section folder. An entry is held when that
// line names a regular file below the group's folder with the recorded size. A file
// the archive holds without such a line is fetched again: only the record shows that
// the file is what the service sent for this entry.
class StoredFiles {
public:
    StoredFiles() = default; // holds nothing: every entry is fetched
    // The record as it is on disk now, for the files below groupFolder.
    StoredFiles(const QString &recordPath, SafePath groupFolder);

    bool holds(const QString &poolFolder, const PoolEntry &entry) const;
    // Removes the entries held from the list; returns how many were removed.
    int leaveOutHeld(const QString &poolFolder, QList<PoolEntry> &entries) const;

    // The record line of an entry whose file was stored at relativePath (below the
    // group's folder) with size bytes.
    static RecordValue storedLine(const QString &poolFolder, const QString &address, const QString &relativePath,
                                  qint64 size);

private:
    std::shared_ptr<const RecordIniFile> m_record;
    SafePath m_groupFolder;
};

} // namespace brindle
