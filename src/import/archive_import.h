#pragma once

#include "import/import_report.h"

#include <QString>

#include <functional>
#include <optional>

namespace brindle {

// What an import reads.
enum class ImportSourceKind : std::uint8_t {
    ArchiverFolder, // another archiver's group folder (email/, files/, photos/, ...)
    Mbox,
    Maildir,
};

// The kind of source at path; nullopt, with the reason in problem, when it is none.
std::optional<ImportSourceKind> importSourceKind(const QString &path, QString *problem);

struct ImportRequest {
    QString source;
    QString root;          // the archive
    QString group;         // the archive's group; empty: the archiver folder's own name
    QString user;          // whose group list learns the last message number; may be empty
    bool oldFormat = false; // the archive's old layout (root/GROUP/Messages)
};

struct ImportResult {
    bool ok = false; // false: nothing was imported (error says why)
    QString error;
    ImportReport report;
    QString indexPage;   // the updated index; empty when it could not be updated
};

// Imports the source into the archive (the source is only read; nothing in the
// archive is replaced), then brings the archive's index up to date. progress is
// called with a line for the user as each step begins. Runs in the calling thread.
ImportResult importArchive(const ImportRequest &request, const std::function<void(const QString &)> &progress = {});

} // namespace brindle
