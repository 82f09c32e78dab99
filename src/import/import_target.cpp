/*
 * Writes import results into the archive without replacing anything. placeFile and placeCopy both
 * reject an invalid SafePath. Each hands an existing target to existingOutcome with a comparison
 * of its own. Otherwise they create the folders and write through AtomicFile. placeCopy moves the
 * source in pieces of 1 MiB, both when comparing and when writing.
 */
#include "import/import_target.h"

#include "platform/files/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace brindle {

namespace {

constexpr qint64 kPiece = 1 << 20;

bool sameBytes(QFile &a, QFile &b)
{
    // Sizes are compared first, so files of different lengths are never read. With equal sizes
    // both files are read in step, one piece at a time.
    if (a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        if (a.read(kPiece) != b.read(kPiece))
            return false;
    }
    return true;
}

ImportOutcome existingOutcome(const QString &path, const std::function<bool(QFile &)> &same, QString *problem)
{
    QFile stored(path);
    // A folder or any other non-file at the path, or a file that cannot be opened, counts as a
    // conflict and is left where it is.
    if (!QFileInfo(path).isFile() || !stored.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("%1 is in the way").arg(path);
        return ImportOutcome::Conflict;
    }
    if (same(stored))
        return ImportOutcome::Unchanged;
    *problem = QStringLiteral("%1 holds other content and was kept").arg(path);
    return ImportOutcome::Conflict;
}

bool exists(const QString &path)
{
    const QFileInfo info(path);
    // isSymLink catches a dangling link, for which exists() reports false, so a link is never
    // written through.
    return info.exists() || info.isSymLink();
}

} // namespace

bool readSourceFile(const QString &path, QByteArray *bytes, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read: ") + file.errorString();
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *problem = QStringLiteral("cannot read: ") + file.errorString();
        return false;
    }
    return true;
}

ImportOutcome placeFile(const SafePath &target, const QByteArray &bytes, QString *problem)
{
    if (!target.isValid()) {
        *problem = target.error();
        return ImportOutcome::Failed;
    }
    if (exists(target.path()))
        return existingOutcome(target.path(), [&bytes](QFile &stored) { return stored.readAll() == bytes; }, problem);
    if (!target.makeFolders(false, problem))
        return ImportOutcome::Failed;
    if (!AtomicFile::writeAll(target.path(), bytes, FileAccess::Shared, problem))
        return ImportOutcome::Failed;
    return ImportOutcome::Imported;
}

ImportOutcome placeCopy(const SafePath &target, const QString &sourcePath, QString *problem)
{
    // This is checked before the file is opened, because opening with QFile would follow the link.
    if (QFileInfo(sourcePath).isSymLink()) {
        *problem = QStringLiteral("a symbolic link; not followed");
        return ImportOutcome::Damaged;
    }
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read: ") + source.errorString();
        return ImportOutcome::Damaged;
    }
    if (!target.isValid()) {
        *problem = target.error();
        return ImportOutcome::Failed;
    }
    if (exists(target.path()))
        return existingOutcome(target.path(), [&source](QFile &stored) { return sameBytes(source, stored); }, problem);
    if (!target.makeFolders(false, problem))
        return ImportOutcome::Failed;
    AtomicFile file(target.path()); // discards its hidden file unless committed
    bool written = file.open();
    while (written && !source.atEnd()) {
        const QByteArray piece = source.read(kPiece);
        // A read error in mid-copy is counted against the source as Damaged. Returning here drops
        // the AtomicFile without committing it.
        if (source.error() != QFileDevice::NoError) {
            *problem = QStringLiteral("cannot read: ") + source.errorString();
            return ImportOutcome::Damaged;
        }
        written = file.write(piece);
    }
    // commit is reached only when every piece was written. A failed write skips it, and the target
    // is then not created.
    if (!written || !file.commit()) {
        *problem = file.errorString();
        return ImportOutcome::Failed;
    }
    return ImportOutcome::Imported;
}

} // namespace brindle
