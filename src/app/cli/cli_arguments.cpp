/*
 * Reads the download command line into a CliRun and holds the checks and name lookups the archive
 * commands reuse. parseCliArguments registers every download option with QCommandLineParser and
 * answers --help before anything else. It accepts "download" as the only positional word. It then
 * checks section, groups, folder, format, the message range and pacing in that order, returning
 * the first problem as an Error text. groupNameProblem and archiveDirProblem return empty text for
 * a usable value and a ready "--group:" or "--dir:" message otherwise, so callers only test for
 * emptiness.
 */
#include "app/cli/cli_arguments.h"

#include "common/text_utils.h"
#include "platform/files/file_system_kind.h"
#include "site/model/site_addresses.h"

#include <QCommandLineParser>

namespace brindle {

namespace {

// The general help, returned as the parse's text for --help; each archive command has its own
// usage text in archive_command_line.cpp.
const char kUsage[] = R"(Usage: brindle-cli download --section messages|files|attachments|photos|info|all
                   --group NAME [--group NAME ...] [--dir DIR]
                   [--format html|eml|msg|thunderbird|windows-mail]
                   [--from N] [--to N] [--refetch] [--debug] [--pacing FACTOR]
       brindle-cli login | logout | groups ...    (see "Session commands" below)
       brindle-cli settings export|import DIR
       brindle-cli index | search | export | import ...   (see brindle-cli COMMAND --help)
       brindle-cli --help

Archives groups without the desktop window. It uses the same options file
($XDG_DATA_HOME/Brindle2/Data/Options.ini) and settings store
($XDG_CONFIG_HOME/brindle/registry.sqlite3) as the desktop program and reads the
service through the same embedded browser, which runs without a display.

Commands:
  download            Download a section of the given groups, or all of them;
                      the archive's offline index (DIR/index.html) is brought up
                      to date after it. What the archive holds already is not
                      fetched again (see --refetch).
  login, logout       Sign in to the service or out of it.
  groups              List the account's groups.
  settings            Export the configuration to a folder or import it from
                      one (see brindle-cli settings --help).
  index               Bring the archive's offline index and search up to date.
  search              Search the archived messages.
  export              Write a group's messages as an mbox file or a Maildir.
  import              Bring another archiver's group folder, an mbox file or a
                      Maildir into the archive.

Options of download:
  --section NAME      The section to download: "messages", "files" (the Files
                      section's tree of folders), "attachments" (the
                      Attachments section, folder by folder) or "photos" (the
                      photo albums with their original pictures, from
                      whichever of the service's three generations of photo
                      pages serves each group). Files, attachments and
                      photos are fetched as the options say (Options, General
                      page): "Number of Concurrent Downloads" files at once,
                      "Download duplicates files only when files are changed
                      in server" (files whose size has not changed since the
                      last run are not fetched again), the extension filter
                      and "Enable Simple Delay betwen downloads". No picture
                      viewer is started. "info" (Group Info) stores each
                      group's description, links, polls, calendar and
                      database tables, and the member list when the options
                      ask for it ("Archive the member list", Options, Group
                      Info page), below DIR/Info/GROUP. "all" archives
                      every section of each group, one section after the
                      other: messages, files, attachments, photos and info;
                      there a section the group does not have (Not
                      Available) does not make the exit status 1.
  --group NAME        A group to download; repeat it for more groups, which are
                      downloaded in the order given.
  --dir DIR           Archive folder for this run (the options' folder otherwise;
                      the options file is not changed). It may not be empty, on
                      one of the kernel's pseudo file systems (/proc, /sys, ...)
                      or in /dev.
  --format NAME       Message format (messages only): html (the page, .html, the default), eml
                      (Outlook Express mail), msg (mail, then converted to .msg
                      by "tessel" beside the program), thunderbird, windows-mail
                      (both mail files, .eml).
  --from N            Start each group at message N, or at the first existing
                      message after it (0: the group's first message).
  --to N              End each group once the walk passes message N (0: the
                      group's last message). For a group in the list of the
                      desktop program's last user, the last message downloaded
                      is recorded (the desktop's group order dialog shows it);
                      --from set to that number plus one continues a run where
                      the last one stopped.
  --refetch           Fetch every message and file again, also those the
                      archive holds ("Skip previously downloaded files" off
                      for this run; the options file is not changed). Without
                      it a message is not fetched again when its file is in
                      the archive in the chosen format, and a file, attachment
                      or photo when the group's record names it and the
                      archive holds it with the recorded size; a run that was
                      stopped or failed goes on where it ended.
  --debug             Keep a copy of every page fetched in the debug folder.
  --pacing FACTOR     Scale every fixed wait (1 = the documented waits, 0 = none;
                      for tests and demonstrations). Also BRINDLE_PACING.
  -h, --help          Show this text.

Progress is printed as it happens; at the end a table shows each group (and
section) with its status and counts; "Archived" counts what was already in
the archive. The exit status is 0 only when every group ended Completed or
Ok, 1 otherwise, and 2 for a command line error.
)";

struct FormatName {
    const char *name;
    MessageFormat format;
};

// Looked up case-insensitively; "eml" selects the Outlook Express format, while thunderbird and
// windows-mail have their own entries.
constexpr FormatName kFormats[] = {
    {"html", MessageFormat::Html},
    {"eml", MessageFormat::OutlookExpress},
    {"msg", MessageFormat::OutlookMsg},
    {"thunderbird", MessageFormat::Thunderbird},
    {"windows-mail", MessageFormat::WindowsMail},
};

// Sets the Error outcome explicitly, though a default CliParse already has it.
CliParse error(const QString &text)
{
    CliParse parse;
    parse.outcome = CliParse::Outcome::Error;
    parse.text = text;
    return parse;
}

// number is written even on refusal: "-5" leaves -5 and returns false, "abc" leaves 0 and returns
// false; callers then return a fresh error result, so that value goes nowhere.
bool readNumber(const QString &text, int &number)
{
    bool ok = false;
    number = text.toInt(&ok);
    return ok && number >= 0;
}

// Any non-negative decimal passes, e.g. "0.5" halves every wait; a negative value is refused with
// factor already overwritten.
bool readPacing(const QString &text, double &factor)
{
    bool ok = false;
    factor = text.toDouble(&ok);
    return ok && factor >= 0;
}

} // namespace

// What counts as a group name is isGroupName's rule; this only wraps its answer in the
// command-line message, with the rejected text quoted.
QString groupNameProblem(const QString &name)
{
    if (isGroupName(name))
        return {};
    return QStringLiteral("--group: \"%1\" is not a group name (letters, digits, \"_\", \"-\" and \".\")").arg(name);
}

// A value of only blanks counts as empty; otherwise pseudoFileSystemReason supplies the reason
// text when it has one.
QString archiveDirProblem(const QString &dir)
{
    if (dir.trimmed().isEmpty())
        return QStringLiteral("--dir: the folder is empty; leave --dir out to use the options' folder");
    if (const std::optional<QString> pseudo = pseudoFileSystemReason(dir))
        return QStringLiteral("--dir: %1; give another folder").arg(*pseudo);
    return {};
}

// Exact lower-case names only; the caller lowercases first and handles "all" itself.
std::optional<Section> sectionByName(const QString &name)
{
    if (name == QLatin1String("messages"))
        return Section::Messages;
    if (name == QLatin1String("files"))
        return Section::Files;
    if (name == QLatin1String("attachments"))
        return Section::Attachments;
    if (name == QLatin1String("photos"))
        return Section::Photos;
    if (name == QLatin1String("info"))
        return Section::Info;
    return std::nullopt;
}

std::optional<MessageFormat> messageFormatByName(const QString &name)
{
    for (const FormatName &f : kFormats) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return f.format;
    }
    return std::nullopt;
}

CliParse parseCliArguments(const QStringList &arguments, const QString &pacingFromEnvironment)
{
    QCommandLineParser parser;
    // "-group g" is read as --group, not as one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption section(QStringLiteral("section"), {}, QStringLiteral("NAME"));
    const QCommandLineOption group(QStringLiteral("group"), {}, QStringLiteral("NAME"));
    const QCommandLineOption dir(QStringLiteral("dir"), {}, QStringLiteral("DIR"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("NAME"));
    const QCommandLineOption from(QStringLiteral("from"), {}, QStringLiteral("N"));
    const QCommandLineOption to(QStringLiteral("to"), {}, QStringLiteral("N"));
    const QCommandLineOption debug(QStringLiteral("debug"), {});
    const QCommandLineOption refetch(QStringLiteral("refetch"), {});
    const QCommandLineOption pacing(QStringLiteral("pacing"), {}, QStringLiteral("FACTOR"));
    // Every option is registered at once, so parse() fails only on unknown options or a missing
    // value.
    parser.addOptions({help, section, group, dir, format, from, to, refetch, debug, pacing});

    // parse() instead of process(), so errors come back as text instead of exiting.
    if (!parser.parse(arguments))
        return error(parser.errorText());

    CliParse result;
    result.text = QString::fromUtf8(kUsage);
    // Help is answered before the command word is checked, so "brindle-cli --help" alone works.
    if (parser.isSet(help)) {
        result.outcome = CliParse::Outcome::Help;
        return result;
    }
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return error(QStringLiteral("No command given; see brindle-cli --help."));
    // The program name is not a positional argument, so exactly one word, "download", must remain;
    // "download now" is reported as the unknown command "download now".
    if (words.size() > 1 || words.first() != QStringLiteral("download"))
        return error(QStringLiteral("Unknown command: ") + words.join(QLatin1Char(' ')));

    CliRun &run = result.run;
    // Lowercased so "Photos" or "ALL" work; a missing --section gives an empty text that matches
    // nothing and ends in the error.
    const QString sectionText = parser.value(section).toLower();
    if (sectionText == QLatin1String("all"))
        run.sections = everySection();
    else if (const std::optional<Section> one = sectionByName(sectionText))
        run.sections = {*one};
    else
        return error(QStringLiteral("--section: \"messages\", \"files\", \"attachments\", \"photos\", \"info\" or \"all\""));
    // --group may repeat; values are trimmed, blank ones skipped and the rest kept in the order
    // given, and the first bad name stops the parse.
    for (const QString &name : parser.values(group)) {
        const QString trimmed = trim(name);
        if (trimmed.isEmpty())
            continue;
        if (const QString problem = groupNameProblem(trimmed); !problem.isEmpty())
            return error(problem);
        run.groups.append(trimmed);
    }
    // Also reached when every --group value was blank.
    if (run.groups.isEmpty())
        return error(QStringLiteral("--group: give at least one group"));
    run.dir = parser.value(dir);
    // Checked only when --dir was given, so --dir "" is refused instead of falling back to the
    // options' folder.
    if (const QString problem = parser.isSet(dir) ? archiveDirProblem(run.dir) : QString(); !problem.isEmpty())
        return error(problem);
    // Without --format the run keeps CliRun's Html default.
    if (parser.isSet(format)) {
        const std::optional<MessageFormat> chosen = messageFormatByName(parser.value(format));
        if (!chosen)
            return error(QStringLiteral("--format: unknown format ") + parser.value(format));
        run.format = *chosen;
    }
    // 0 is accepted and means the group's first or last message.
    if (parser.isSet(from) && !readNumber(parser.value(from), run.from))
        return error(QStringLiteral("--from: not a message number: ") + parser.value(from));
    if (parser.isSet(to) && !readNumber(parser.value(to), run.to))
        return error(QStringLiteral("--to: not a message number: ") + parser.value(to));
    // Compared only when both are above 0: --from 50 --to 20 is refused, while --from 50 --to 0
    // runs from 50 to the end.
    if (run.from > 0 && run.to > 0 && run.from > run.to)
        return error(QStringLiteral("--from %1 is after --to %2: no message lies between them").arg(run.from).arg(run.to));
    run.debug = parser.isSet(debug);
    run.refetch = parser.isSet(refetch);
    // The option wins over the environment; with neither, pacingText is empty and pacing stays
    // 1.0. A bad BRINDLE_PACING is also reported under --pacing.
    const QString pacingText = parser.isSet(pacing) ? parser.value(pacing) : pacingFromEnvironment;
    if (!pacingText.isEmpty() && !readPacing(pacingText, run.pacing))
        return error(QStringLiteral("--pacing: not a factor of 0 or more: ") + pacingText);
    // Run is set only after every check passed.
    result.outcome = CliParse::Outcome::Run;
    return result;
}

} // namespace brindle
