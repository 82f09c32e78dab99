/*
 * Tracks a group's message folder while an import runs. The constructor lists the folder once,
 * mapping each numbered file to its number and hashing every readable one with SHA-256. store
 * keeps both structures current as it writes. holds answers from the hashes alone, so it
 * recognises a message whatever number it is stored under.
 */
#include "import/message_store.h"

#include "archive/archive_scan.h"
#include "import/import_target.h"
#include "sections/messages/message_files.h"

#include <QCryptographicHash>
#include <QDir>

namespace brindle {

namespace {

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

MessageStore::MessageStore(SafePath folder)
    : m_folder(std::move(folder))
{
    if (!m_folder.isValid())
        return;
    const QDir dir(m_folder.path());
    for (const QString &name : dir.entryList(QDir::Files)) {
        const std::optional<int> number = messageNumberOf(name);
        if (!number)
            continue;
        // A file that cannot be read is still known by its number, so that number counts as taken.
        m_names.insert(*number, name);
        QByteArray bytes;
        QString problem;
        if (readSourceFile(dir.filePath(name), &bytes, &problem))
            m_digests.insert(digest(bytes));
    }
}

ImportOutcome MessageStore::store(int number, const QByteArray &mail, QString *problem)
{
    const QString name = messageFileName(QString(), number, true);
    const auto stored = m_names.constFind(number);
    // Only a number stored under a different file name is handled here. The standard name goes to
    // placeFile, which compares the bytes itself and reports Unchanged or Conflict.
    if (stored != m_names.cend() && *stored != name) {
        if (holds(mail))
            return ImportOutcome::Unchanged;
        *problem = QStringLiteral("message %1 is already stored as %2").arg(number).arg(m_folder.child(*stored).path());
        return ImportOutcome::Conflict;
    }
    const ImportOutcome outcome = placeFile(m_folder.child(name), mail, problem);
    if (outcome == ImportOutcome::Imported) {
        m_names.insert(number, name);
        m_digests.insert(digest(mail));
    }
    return outcome;
}

bool MessageStore::holds(const QByteArray &mail) const
{
    return m_digests.contains(digest(mail));
}

int MessageStore::highestNumber() const
{
    return m_names.isEmpty() ? 0 : m_names.lastKey();
}

} // namespace brindle
