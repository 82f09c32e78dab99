/*
 * Writes index files below the root through SafePath and AtomicFile. The database keeps an MD5 of
 * each file's bytes under its slash-joined path, and a file is skipped when its hash matches and
 * it still exists.
 */
#include "archive/output_writer.h"

#include "archive/archive_database.h"
#include "platform/files/atomic_file.h"
#include "platform/files/safe_path.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace brindle {

OutputWriter::OutputWriter(QString root, ArchiveDatabase &database)
    : m_root(std::move(root))
    , m_database(database)
{
}

bool OutputWriter::exists(const QStringList &names) const
{
    const SafePath path = SafePath::below(m_root, names);
    return path.isValid() && QFileInfo::exists(path.path());
}

bool OutputWriter::write(const QStringList &names, const QByteArray &bytes)
{
    const SafePath path = SafePath::below(m_root, names);
    if (!path.isValid()) {
        m_errors.append(path.error());
        return false;
    }
    const QString key = names.join(QLatin1Char('/'));
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    // Both tests are needed: a file deleted from disk is written again even if its bytes are
    // unchanged.
    if (m_database.outputHash(key) == hash && QFileInfo::exists(path.path()))
        return true;
    QString error;
    if (!path.makeFolders(false, &error) || !AtomicFile::writeAll(path.path(), bytes, FileAccess::Shared, &error)) {
        m_errors.append(error);
        return false;
    }
    // Counts only real writes; skipped files are not counted.
    ++m_written;
    // The hash is stored only after a successful write, so a failed file is tried again next time.
    m_database.storeOutputHash(key, hash);
    return true;
}

} // namespace brindle
