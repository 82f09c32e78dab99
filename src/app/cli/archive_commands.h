#pragma once

#include <QString>
#include <QTextStream>

#include <optional>

namespace brindle {

// Runs brindle-cli's index, search, export or import command, with a plain QCoreApplication
// (the browser engine is never started). nullopt when the command line names none
// of them; otherwise the exit status.
std::optional<int> runArchiveCommand(int argc, char **argv);

// After a download: brings the archive's index up to date and says where it is, or
// why it could not (on err). Never changes the run's outcome.
void indexAfterDownload(const QString &root, QTextStream &out, QTextStream &err);

} // namespace brindle
