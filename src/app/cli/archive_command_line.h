#pragma once

#include "archive/mailbox_export.h"

#include <QString>
#include <QStringList>

namespace brindle {

// One of brindle-cli's archive commands (index, search, export, import) as the
// command line asks for it. None of them starts the browser engine.
struct ArchiveCommand {
    enum class Kind { Index, Search, Export, Import } kind = Kind::Index;
    QString dir;          // the archive; empty: the options' folder
    QString query;        // search
    QString group;        // search (optional), export
    int limit = 100;      // search: most hits shown; 0 for all
    MailboxFormat format = MailboxFormat::Mbox; // export
    QString target;       // export: the mbox file or the Maildir folder
    bool skipDamaged = false; // export
    QString source;       // import: the other archiver's folder, the mbox file or the Maildir
    QString user;         // import (optional): whose group list learns the last message number
};

struct ArchiveCommandParse {
    enum class Outcome { Run, Help, Error } outcome = Outcome::Error;
    ArchiveCommand command;
    QString text; // the help text, or the error
};

// True when the arguments (program name first) name an archive command first.
bool isArchiveCommand(const QStringList &arguments);

ArchiveCommandParse parseArchiveCommand(const QStringList &arguments);

} // namespace brindle
