#pragma once

#include "import/import_report.h"
#include "platform/files/safe_path.h"

#include <QByteArray>
#include <QString>

namespace brindle {

// Puts bytes at a place in the archive without ever replacing other content: a
// missing file is written (through AtomicFile, its folders made); a file with the
// same bytes is left as it is (Unchanged); a file with other bytes is kept and the
// outcome is a Conflict. A refused path or a failed write is Failed, with the
// reason in problem.
ImportOutcome placeFile(const SafePath &target, const QByteArray &bytes, QString *problem);

// The same for a source file, read and compared in pieces so that a large file
// never lies in memory whole. A source that cannot be read, or is a symbolic link
// (which could lead anywhere), is Damaged.
ImportOutcome placeCopy(const SafePath &target, const QString &sourcePath, QString *problem);

// Reads a source file whole; false with the reason in problem.
bool readSourceFile(const QString &path, QByteArray *bytes, QString *problem);

} // namespace brindle
