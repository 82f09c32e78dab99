/*
 * Tells whether the archive already holds an entry's file from the record's "-Stored" section,
 * keyed by the SHA-1 of the entry's address with a value of "SIZE PATH". storedLine builds such a
 * value; holds checks it against the file on disk; leaveOutHeld drops held entries from a list and
 * counts them.
 */
#include "pool/stored_files.h"

#include "common/text_utils.h"
#include "platform/ini/ini_file.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace brindle {

namespace {

// Longest value the record keeps whole: a longer one was cut and names no file.
constexpr qsizetype kWholeValue = 254;

QString storedSection(const QString &poolFolder)
{
    return trim(poolFolder) + QStringLiteral("-Stored");
}

QString entryKey(const QString &address)
{
    // A hex SHA-1 gives every address a key of 40 characters, well under the 255 the record keeps.
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

StoredFiles::StoredFiles(const QString &recordPath, SafePath groupFolder)
    : m_record(std::make_shared<const RecordIniFile>(recordPath)), m_groupFolder(std::move(groupFolder))
{
}

bool StoredFiles::holds(const QString &poolFolder, const PoolEntry &entry) const
{
    if (!m_record || !m_groupFolder.isValid())
        return false;
    const QString value = m_record->readString(storedSection(poolFolder), entryKey(entry.address), QString());
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    // A blank at index -1 (none) or 0 (no size) rejects the value, and so does a value over 254
    // characters that may have been cut.
    if (blank <= 0 || value.size() > kWholeValue)
        return false;
    bool ok = false;
    const qint64 size = value.left(blank).toLongLong(&ok);
    const SafePath file = SafePath::belowRelative(m_groupFolder.path(), value.mid(blank + 1));
    if (!ok || !file.isValid())
        return false;
    const QFileInfo info(file.path());
    // With "1024 photos/a.jpg" the entry counts as held only if photos/a.jpg below the group
    // folder is a plain file of 1024 bytes and not a symlink.
    return info.isFile() && !info.isSymLink() && info.size() == size;
}

int StoredFiles::leaveOutHeld(const QString &poolFolder, QList<PoolEntry> &entries) const
{
    const qsizetype before = entries.size();
    entries.removeIf([&](const PoolEntry &entry) { return holds(poolFolder, entry); });
    return int(before - entries.size());
}

RecordValue StoredFiles::storedLine(const QString &poolFolder, const QString &address, const QString &relativePath,
                                    qint64 size)
{
    return {storedSection(poolFolder), entryKey(address), QString::number(size) + QLatin1Char(' ') + relativePath};
}

} // namespace brindle
