/*
 * Recognises brindle-cli's four archive commands by the word after the program name and turns the
 * rest of the command line into an ArchiveCommandParse. isArchiveCommand only looks the word up in
 * kCommands. parseArchiveCommand looks it up again and registers with QCommandLineParser just the
 * options that command takes, so any other option fails as unknown. It then checks positional
 * words and values in a fixed order, returning at the first problem. The result is help with the
 * command's usage text, an error text, or a filled ArchiveCommand; the --dir and --group checks
 * are the same ones the download command uses.
 */
#include "app/cli/archive_command_line.h"

#include "app/cli/cli_arguments.h"

#include <QCommandLineParser>

namespace brindle {

namespace {

// Each usage text is the whole of what help prints for its command, and parseArchiveCommand keeps
// it in the result's text even when the outcome is Run.
const char kIndexUsage[] = R"(Usage: brindle-cli index [--dir DIR]

Brings the archive's offline index up to date: DIR/index.html lists the groups
with their messages, threads, files, photos and attachments, and opens in any
browser without a network. The search database, the group pages and the photo
thumbnails are kept in DIR/.brindle. Only files that are new or changed since
the last update are read. brindle-cli download does this after every run.

  --dir DIR      The archive (the options' folder otherwise; not empty, not on
                 a pseudo file system such as /proc or /sys, not in /dev).
  -h, --help     Show this text.

Exit status: 0 when the index is up to date, 1 when it could not be made (the
folder is no archive, or files could not be written), 2 for a command line error.
)";

const char kSearchUsage[] = R"(Usage: brindle-cli search QUERY [--group NAME] [--dir DIR] [--limit N]

Finds the archived messages that hold every word of QUERY in their subject,
sender or text, and prints one line per message, best matches first:
group, number, date, sender, subject and file, separated by tabs.
"Quoted words" are found as a phrase; a word ending in * as a prefix.
The search uses the index that brindle-cli index (and every download) keeps.
No control character from a message reaches the terminal: inside a field,
tabs and line breaks are printed as a blank and every other control character
(an escape, for one) as U+FFFD, the replacement character.

  --group NAME   Search one group only (letters, digits, "_", "-" and ".").
  --dir DIR      The archive (the options' folder otherwise; not empty, not on
                 a pseudo file system such as /proc or /sys, not in /dev).
  --limit N      Print at most N messages (default 100; 0 prints all).
  -h, --help     Show this text.

Exit status: 0 when messages were found, 1 when none were, 2 for a command line
error or an archive without a search index.
)";

const char kExportUsage[] = R"(Usage: brindle-cli export --group NAME (--mbox FILE | --maildir DIR) [--dir DIR]
                         [--skip-damaged]

Writes a group's archived messages, in number order, as a mailbox that mail
programs import: an mbox file (mboxrd) or a Maildir folder. The messages come
from the group's mail files, and from message pages saved with the message
source; pages saved without it are left out and named.

  --group NAME     The group to export (letters, digits, "_", "-" and ".").
  --mbox FILE      Write an mbox file (an existing file is replaced).
  --maildir DIR    Write a Maildir (DIR must be empty, missing, or a Maildir).
  --dir DIR        The archive (the options' folder otherwise; not empty, not
                   on a pseudo file system such as /proc or /sys, not in /dev).
  --skip-damaged   Leave out message files that cannot be read; without it, such
                   a file stops the export and nothing is written.
  -h, --help       Show this text.

Exit status: 0 when the mailbox was written, 1 when it was not, 2 for a command
line error.
)";

const char kImportUsage[] = R"(Usage: brindle-cli import SOURCE [--group NAME] [--dir DIR] [--user NAME]

Brings a group's history that other tools kept into the archive: SOURCE is a
group folder another archiver of the service made (email/, files/, photos/,
attachments/ ...), an mbox file or a Maildir folder. Messages become the
archive's mail files, Messages/GROUP/0000042.eml by message number: from the
other archiver's folder with character references resolved, CR LF line ends,
shortened addresses made valid ("fred@..." of the poster fjones becomes
fred@fjones.yahoo.invalid, the original kept in an X-Original- header) and the
detached attachments put back; from a mailbox as they are, numbered by their
X-Yahoo-Message-Num header or else by date after the highest number stored.
Files, photos and attachments go into their section folders. SOURCE is only
read, and no file of the archive is replaced: one with other content is kept
and reported as a conflict. Importing the same source again changes nothing.
The archive's index is brought up to date at the end.

  --group NAME   The archive's group (needed for a mailbox; the other
                 archiver's folder gives its own name otherwise).
  --dir DIR      The archive (the options' folder otherwise; not empty, not on
                 a pseudo file system such as /proc or /sys, not in /dev).
  --user NAME    The login whose group list learns the highest message number,
                 so that a later download goes on from there.
  -h, --help     Show this text.

Exit status: 0 when everything was imported or already there, 1 when something
was damaged, conflicting or could not be written (the rest is imported all the
same) or the source could not be read, 2 for a command line error.
)";

// Ties the word after the program name to the command's kind and its usage text.
struct CommandName {
    const char *name;
    ArchiveCommand::Kind kind;
    const char *usage;
};

// Adding a command needs a row here, its options in parseArchiveCommand and a case in
// runArchiveCommand's switch.
constexpr CommandName kCommands[] = {
    {"index", ArchiveCommand::Kind::Index, kIndexUsage},
    {"search", ArchiveCommand::Kind::Search, kSearchUsage},
    {"export", ArchiveCommand::Kind::Export, kExportUsage},
    {"import", ArchiveCommand::Kind::Import, kImportUsage},
};

// Index 0 is the program name, so the command is the second argument; the match is exact and
// case-sensitive, so "Index" or "--index" is no archive command. The returned pointer points into
// the static table.
const CommandName *commandOf(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return nullptr;
    for (const CommandName &command : kCommands) {
        if (arguments.at(1) == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

// A default ArchiveCommandParse already has the Error outcome, so only the text is set.
ArchiveCommandParse error(const QString &text)
{
    ArchiveCommandParse parse;
    parse.text = text;
    return parse;
}

} // namespace

// Needs no QCoreApplication; runArchiveCommand uses it to leave every other command line to its
// caller.
bool isArchiveCommand(const QStringList &arguments)
{
    return commandOf(arguments) != nullptr;
}

ArchiveCommandParse parseArchiveCommand(const QStringList &arguments)
{
    const CommandName *name = commandOf(arguments);
    if (!name)
        return error(QStringLiteral("not an archive command"));
    QCommandLineParser parser;
    // Makes "-dir X" mean --dir rather than a bundle of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // No descriptions are given because the parser's own help is never printed; the usage texts
    // take its place.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption dir(QStringLiteral("dir"), {}, QStringLiteral("DIR"));
    const QCommandLineOption group(QStringLiteral("group"), {}, QStringLiteral("NAME"));
    const QCommandLineOption limit(QStringLiteral("limit"), {}, QStringLiteral("N"));
    const QCommandLineOption mbox(QStringLiteral("mbox"), {}, QStringLiteral("FILE"));
    const QCommandLineOption maildir(QStringLiteral("maildir"), {}, QStringLiteral("DIR"));
    const QCommandLineOption skipDamaged(QStringLiteral("skip-damaged"), {});
    const QCommandLineOption user(QStringLiteral("user"), {}, QStringLiteral("NAME"));
    // Only --help and --dir are common to all four; since parse() refuses unregistered options,
    // "index --group g" or "search --mbox f" ends as an error with the parser's text.
    parser.addOptions({help, dir});
    if (name->kind != ArchiveCommand::Kind::Index)
        parser.addOption(group);
    if (name->kind == ArchiveCommand::Kind::Search)
        parser.addOption(limit);
    if (name->kind == ArchiveCommand::Kind::Export)
        parser.addOptions({mbox, maildir, skipDamaged});
    if (name->kind == ArchiveCommand::Kind::Import)
        parser.addOption(user);
    // parse() rather than process(), so a mistake becomes an error result instead of ending the
    // program.
    if (!parser.parse(arguments))
        return error(parser.errorText());

    ArchiveCommandParse result;
    result.text = QString::fromUtf8(name->usage);
    // Help wins once the options parse: "search --help" gives the usage even with no query, and a
    // bad --dir is never checked.
    if (parser.isSet(help)) {
        result.outcome = ArchiveCommandParse::Outcome::Help;
        return result;
    }
    ArchiveCommand &command = result.command;
    command.kind = name->kind;
    command.dir = parser.value(dir);
    // --dir is checked only when given, so an explicitly empty value is refused instead of
    // silently meaning the options' folder.
    if (const QString problem = parser.isSet(dir) ? archiveDirProblem(command.dir) : QString(); !problem.isEmpty())
        return error(problem);
    // The first positional argument is the command word itself (the program name is not among
    // them), so mid(1) leaves what follows it.
    const QStringList words = parser.positionalArguments().mid(1);
    if (command.kind == ArchiveCommand::Kind::Search) {
        // Words join with single blanks: search foo bar and search "foo bar" give the same query
        // text foo bar.
        command.query = words.join(QLatin1Char(' ')).trimmed();
        if (command.query.isEmpty())
            return error(QStringLiteral("search: give the words to search for"));
        command.group = parser.value(group).trimmed();
        // The group is optional here and validated only when something other than blanks was
        // given.
        if (const QString problem = command.group.isEmpty() ? QString() : groupNameProblem(command.group); !problem.isEmpty())
            return error(problem);
        bool ok = true;
        // Without --limit the field keeps its default of 100 and ok stays true.
        if (parser.isSet(limit))
            command.limit = parser.value(limit).toInt(&ok);
        // "--limit abc" fails toInt and "--limit -3" fails the range; 0 passes and means all hits.
        if (!ok || command.limit < 0)
            return error(QStringLiteral("--limit: not a number of 0 or more: ") + parser.value(limit));
    } else if (command.kind == ArchiveCommand::Kind::Import) {
        // Exactly one source: none, two, or one of only blanks is refused; the source itself is
        // kept untrimmed.
        if (words.size() != 1 || words.first().trimmed().isEmpty())
            return error(QStringLiteral("import: give one folder or mailbox to import"));
        command.source = words.first();
        command.group = parser.value(group).trimmed();
        if (const QString problem = command.group.isEmpty() ? QString() : groupNameProblem(command.group); !problem.isEmpty())
            return error(problem);
        command.user = parser.value(user).trimmed();
    } else if (!words.isEmpty()) {
        return error(QStringLiteral("%1: unexpected argument %2").arg(QLatin1String(name->name), words.first()));
    }
    // Kept outside the chain above, so the no-extra-words check has already run for export.
    if (command.kind == ArchiveCommand::Kind::Export) {
        command.group = parser.value(group).trimmed();
        // Unlike search, export needs a group.
        if (command.group.isEmpty())
            return error(QStringLiteral("export: --group: give the group to export"));
        if (const QString problem = groupNameProblem(command.group); !problem.isEmpty())
            return error(problem);
        // Both set or neither set compares equal, so this demands exactly one format.
        if (parser.isSet(mbox) == parser.isSet(maildir))
            return error(QStringLiteral("export: give either --mbox FILE or --maildir DIR"));
        command.format = parser.isSet(mbox) ? MailboxFormat::Mbox : MailboxFormat::Maildir;
        // The target is kept as given; the trim only serves the emptiness check, so --mbox " " is
        // refused.
        command.target = parser.isSet(mbox) ? parser.value(mbox) : parser.value(maildir);
        if (command.target.trimmed().isEmpty())
            return error(QStringLiteral("export: the mailbox needs a name"));
        command.skipDamaged = parser.isSet(skipDamaged);
    }
    // Run is set only here, after every check for the kind passed.
    result.outcome = ArchiveCommandParse::Outcome::Run;
    return result;
}

} // namespace brindle
