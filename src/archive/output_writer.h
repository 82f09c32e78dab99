#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brindle {

class ArchiveDatabase;

// Writes the files of the index below the archive root, each through the path guard
// and the atomic writer. A file whose bytes are the same as last time and which is
// still in place is not written again, so an update touches only what changed.
class OutputWriter {
public:
    OutputWriter(QString root, ArchiveDatabase &database);

    // names: the path below the root, one name each. False, with the reason among
    // errors(), when the path is refused or the file cannot be written.
    bool write(const QStringList &names, const QByteArray &bytes);

    // Whether the file exists below the root.
    bool exists(const QStringList &names) const;

    int written() const { return m_written; }
    const QStringList &errors() const { return m_errors; }

private:
    QString m_root;
    ArchiveDatabase &m_database;
    int m_written = 0;
    QStringList m_errors;
};

} // namespace brindle
