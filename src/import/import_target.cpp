#include "import/import_target.h"

#include "platform/files/atomic_file.h"

#include <QFile>
#include <QFileInfo>

namespace brindle {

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
    const QFileInfo existing(target.path());
    if (existing.exists() || existing.isSymLink()) {
        QByteArray stored;
        if (!existing.isFile() || !readSourceFile(target.path(), &stored, problem)) {
            *problem = QStringLiteral("%1 is in the way").arg(target.path());
            return ImportOutcome::Conflict;
        }
        if (stored == bytes)
            return ImportOutcome::Unchanged;
        *problem = QStringLiteral("%1 holds other content and was kept").arg(target.path());
        return ImportOutcome::Conflict;
    }
    if (!target.makeFolders(false, problem))
        return ImportOutcome::Failed;
    if (!AtomicFile::writeAll(target.path(), bytes, FileAccess::Shared, problem))
        return ImportOutcome::Failed;
    return ImportOutcome::Imported;
}

} // namespace brindle
