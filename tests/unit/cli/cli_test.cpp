/*
 * Exercises the command-line front end: the download, archive and session parsers with their Run,
 * Help and Error outcomes, group-name and number checks, section and format name lookups, the
 * cleaning of text fields written to a terminal, and ProgressPrinter's status table, single
 * redrawn progress line and bar texts. Each parse helper puts a program name first, because the
 * parsers read a whole argument list in which that first word is the program.
 */
#include "app/cli/archive_command_line.h"
#include "app/cli/cli_arguments.h"
#include "app/cli/cli_session.h"
#include "app/cli/progress_printer.h"
#include "app/cli/session_arguments.h"
#include "app/cli/terminal_text.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace brindle {
namespace {

// Prepends the program name. pacingEnv is handed to the parser as the environment's pacing text
// and is empty unless a test passes one.
CliParse parse(QStringList words, const QString &pacingEnv = {})
{
    words.prepend("brindle-cli");
    return parseCliArguments(words, pacingEnv);
}

TEST(CliArguments, FullDownloadCommand)
{
    // Repeated --group options add up in order, and the spaces around " alpha " are trimmed away.
    const CliParse p = parse({"download", "--section", "messages", "--group", " alpha ", "--group", "beta",
                              "--dir", "/tmp/a", "--format", "windows-mail", "--from", "10", "--to", "20",
                              "--debug", "--pacing", "0.5"});
    ASSERT_EQ(p.outcome, CliParse::Outcome::Run) << p.text.toStdString();
    EXPECT_EQ(p.run.groups, QStringList({"alpha", "beta"}));
    EXPECT_EQ(p.run.dir, "/tmp/a");
    EXPECT_EQ(p.run.format, MessageFormat::WindowsMail);
    EXPECT_EQ(p.run.from, 10);
    EXPECT_EQ(p.run.to, 20);
    EXPECT_TRUE(p.run.debug);
    EXPECT_DOUBLE_EQ(p.run.pacing, 0.5);
}

TEST(CliArguments, Sections)
{
    // "Files" gives the same section as "files", so section names are matched without regard to
    // case.
    for (const char *name : {"messages", "files", "attachments", "photos", "info", "Files"}) {
        const CliParse p = parse({"download", "--section", name, "--group", "g"});
        ASSERT_EQ(p.outcome, CliParse::Outcome::Run) << name;
        EXPECT_EQ(p.run.sections, QList<Section>{*sectionByName(QString::fromLatin1(name).toLower())}) << name;
        EXPECT_FALSE(p.run.refetch);
    }
    // "all" expands to all five sections in this fixed order and is the only way to request more
    // than one section.
    const CliParse all = parse({"download", "--section", "all", "--group", "g", "--refetch"});
    ASSERT_EQ(all.outcome, CliParse::Outcome::Run);
    EXPECT_EQ(all.run.sections, (QList<Section>{Section::Messages, Section::Files, Section::Attachments,
                                                Section::Photos, Section::Info}));
    EXPECT_TRUE(all.run.refetch);
    EXPECT_EQ(sectionByName(QStringLiteral("files")), Section::Files);
    EXPECT_EQ(sectionByName(QStringLiteral("attachments")), Section::Attachments);
    EXPECT_EQ(sectionByName(QStringLiteral("photos")), Section::Photos);
    EXPECT_EQ(sectionByName(QStringLiteral("info")), Section::Info);
    EXPECT_FALSE(sectionByName(QStringLiteral("pictures")));
    // Every section at once is not a section of its own.
    EXPECT_FALSE(sectionByName(QStringLiteral("all")));
}

TEST(CliArguments, DefaultsAndEnvironmentPacing)
{
    // With environment pacing "0" and no --pacing option, pacing is zero. The format defaults to
    // Html, the message range to 0..0 and debug to off.
    const CliParse p = parse({"download", "--section", "messages", "--group", "g"}, "0");
    ASSERT_EQ(p.outcome, CliParse::Outcome::Run);
    EXPECT_EQ(p.run.format, MessageFormat::Html);
    EXPECT_EQ(p.run.from, 0);
    EXPECT_EQ(p.run.to, 0);
    EXPECT_FALSE(p.run.debug);
    EXPECT_DOUBLE_EQ(p.run.pacing, 0.0);
    // An explicit --pacing overrides the environment value.
    EXPECT_DOUBLE_EQ(parse({"download", "--section", "messages", "--group", "g", "--pacing", "2"}, "0").run.pacing, 2.0);
}

TEST(CliArguments, HelpAndErrors)
{
    // The help text has to mention every download option.
    const CliParse help = parse({"--help"});
    EXPECT_EQ(help.outcome, CliParse::Outcome::Help);
    for (const char *option : {"--section", "--group", "--dir", "--format", "--from", "--to", "--debug", "--pacing"})
        EXPECT_TRUE(help.text.contains(option)) << option;

    // Each entry has to fail with a message: no words at all, an unknown command, section, format
    // or option, a missing or blank group, a non-numeric --from, a negative --to or --pacing, a
    // range whose start is above its end, and group names with path, query, non-ASCII or
    // leading-dot characters.
    const QList<QStringList> bad = {
        {},
        {"upload", "--section", "messages", "--group", "g"},
        {"download", "--section", "pictures", "--group", "g"},
        {"download", "--section", "messages"},
        {"download", "--section", "messages", "--group", "  "},
        {"download", "--section", "messages", "--group", "g", "--format", "pdf"},
        {"download", "--section", "messages", "--group", "g", "--from", "x"},
        {"download", "--section", "messages", "--group", "g", "--to", "-3"},
        {"download", "--section", "messages", "--group", "g", "--pacing", "-1"},
        {"download", "--section", "messages", "--group", "g", "--bogus"},
        // Only group names reach an address.
        {"download", "--section", "messages", "--group", "../../etc"},
        {"download", "--section", "messages", "--group", "a/b"},
        {"download", "--section", "messages", "--group", "g?x=1"},
        {"download", "--section", "messages", "--group", "caf\u00e9"},
        {"download", "--section", "messages", "--group", ".hidden"},
        // No message lies between them.
        {"download", "--section", "messages", "--group", "g", "--from", "10", "--to", "5"},
    };
    for (const QStringList &words : bad) {
        const CliParse p = parse(words);
        EXPECT_EQ(p.outcome, CliParse::Outcome::Error) << words.join(' ').toStdString();
        EXPECT_FALSE(p.text.isEmpty());
    }
    // Path-like group names are turned down with a message naming the problem.
    EXPECT_TRUE(parse({"download", "--section", "messages", "--group", "../../etc"}).text.contains("not a group name"));
    // Letters, digits, hyphen, underscore and an inner dot are all accepted in group names.
    for (const char *name : {"VintageRadio", "cocina-latina", "Night_Owls.2", "1984"})
        EXPECT_EQ(parse({"download", "--section", "messages", "--group", name}).outcome, CliParse::Outcome::Run) << name;
    // An equal start and end is a valid one-message range.
    EXPECT_EQ(parse({"download", "--section", "messages", "--group", "g", "--from", "5", "--to", "5"}).outcome,
              CliParse::Outcome::Run);
}

// A search line is fields separated by tabs, one message a line, on a terminal that
// obeys escapes: no field may carry any of them.
TEST(TerminalField, NoControlCharacterReachesTheTerminal)
{
    // Each case shows the rules: printable and non-ASCII text passes unchanged; tab, LF, CR, VT,
    // FF, NEL and the two Unicode separators each become one space, so "\r\n" gives two; ESC, BEL,
    // NUL, DEL and the C1 CSI become the replacement character. The rest of an escape sequence
    // such as "[31m" stays as harmless text once its ESC is gone.
    const QChar fffd = QChar::ReplacementCharacter;
    const struct {
        QString text;
        QString printed;
    } cases[] = {
        {QStringLiteral("Swap meet \u00e9t\u00e9 \u6F22"), QStringLiteral("Swap meet \u00e9t\u00e9 \u6F22")},
        {QStringLiteral("x \x1b[31mRED\x1b[0m"), QStringLiteral("x %1[31mRED%1[0m").arg(fffd)},
        {QStringLiteral("a\tb\nc\r\nd\ve\ff"), QStringLiteral("a b c  d e f")},
        {QStringLiteral("next\u0085line\u2028sep\u2029para"), QStringLiteral("next line sep para")},
        {QStringLiteral("bell\x07 nul") + QChar(0) + QStringLiteral(" del\x7f csi\u009b"),
         QStringLiteral("bell%1 nul%1 del%1 csi%1").arg(fffd)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(terminalField(c.text), c.printed) << c.text.toStdString();
}

TEST(CliArguments, FormatNames)
{
    // "EML" in capitals resolves, so lookup ignores case; a name that is not in the list gives
    // nullopt rather than a default format.
    EXPECT_EQ(messageFormatByName("html"), MessageFormat::Html);
    EXPECT_EQ(messageFormatByName("EML"), MessageFormat::OutlookExpress);
    EXPECT_EQ(messageFormatByName("msg"), MessageFormat::OutlookMsg);
    EXPECT_EQ(messageFormatByName("thunderbird"), MessageFormat::Thunderbird);
    EXPECT_EQ(messageFormatByName("windows-mail"), MessageFormat::WindowsMail);
    EXPECT_EQ(messageFormatByName("outlook"), std::nullopt);
}

// A group counts as succeeded when its latest status is Completed or Ok. Skipped does not count, a
// later Completed replaces it, and a group that never reported keeps the whole run from
// succeeding.
TEST(ProgressPrinter, TableAndOutcome)
{
    QString text;
    QTextStream out(&text);
    ProgressPrinter printer({"alpha", "beta", "gamma"}, out);
    // Counters are merged by kind across rows: First 1 and Last 3 from this row stay, and Saved
    // ends at 3, giving the "1 3 3" table columns checked below.
    printer.groupRow(0, DownloadStatus::Downloading, {{RowCounterKind::First, 1}, {RowCounterKind::Last, 3}, {RowCounterKind::Saved, 0}});
    printer.groupRow(0, DownloadStatus::Downloading, {{RowCounterKind::Saved, 2}});
    printer.groupRow(0, DownloadStatus::Completed, {{RowCounterKind::Saved, 3}});
    printer.groupRow(1, DownloadStatus::Ok, {});
    EXPECT_FALSE(printer.allGroupsSucceeded());   // gamma never reported
    printer.groupRow(2, DownloadStatus::Skipped, {});
    EXPECT_FALSE(printer.allGroupsSucceeded());
    printer.groupRow(2, DownloadStatus::Completed, {});
    EXPECT_TRUE(printer.allGroupsSucceeded());
    printer.printTable();
    out.flush();
    // A status repeated for the same group is printed once, not once per report.
    EXPECT_EQ(text.count("[alpha] Downloading"), 1);
    EXPECT_TRUE(text.contains("[alpha] Completed"));
    EXPECT_TRUE(text.contains(QRegularExpression("alpha +Completed +1 +3 +3")));
    // A row without counters leaves its counter columns blank.
    EXPECT_TRUE(text.contains(QRegularExpression("\\nbeta +Ok *\\n")));
}

// On a terminal the item progress is one line drawn over and over; notes and group
// lines stay, and the bar follows the item range.
TEST(ProgressPrinter, TerminalDrawsOneProgressLine)
{
    QString text;
    QTextStream out(&text);
    // Terminal mode with a width of 100; every drawn line, after its last carriage return, may be
    // at most that width plus the three-space indent.
    ProgressPrinter printer({"alpha"}, out, ProgressPrinter::Output::Terminal, 100);
    printer.groupText("Downloading From Group - alpha (1 of 1)", 0);
    printer.itemRange(1, 4);
    for (int n = 1; n <= 4; ++n)
        printer.itemText(QStringLiteral("Downloading Message %1  of 4").arg(n), n);
    // A text that is not progress, such as this failure note, clears the progress line first and
    // then stays as a line of its own.
    printer.itemText("Message 3 could not be saved: cannot write /x/0000003.html: No space left on device", 3);
    printer.groupRow(0, DownloadStatus::Error, {{RowCounterKind::Saved, 2}});
    printer.runEnded();
    out.flush();

    const QStringList lines = text.split('\n');
    // A progress drawing is never ended by a line break: the next one draws over it,
    // and a line that stays clears it first.
    EXPECT_FALSE(text.contains("%\x1b[K\n")) << text.toStdString();
    EXPECT_EQ(text.count("\r\x1b[K   Message 3 could not be saved"), 1) << text.toStdString();
    // The double space in "Message 4  of 4" is collapsed for drawing; the bar is 20 cells, so 4 of
    // 4 is full and 2 of 4 is ten cells, with 50% padded to three places.
    EXPECT_TRUE(text.contains("\r   Downloading Message 4 of 4  [####################] 100%\x1b[K"));
    EXPECT_TRUE(text.contains("\r   Downloading Message 2 of 4  [##########----------]  50%\x1b[K"));
    EXPECT_TRUE(text.contains("   [alpha] Error\n"));
    // On a terminal the item range only feeds the bar and is not printed.
    EXPECT_FALSE(text.contains("items 1 to 4"));
    EXPECT_TRUE(text.endsWith("Run ended.\n"));
    for (const QString &line : lines)
        EXPECT_LE(line.section('\r', -1).size(), 100 + 3) << line.toStdString();

    // Piped into a file, every event is a line as before.
    QString piped;
    QTextStream pipeOut(&piped);
    // Piped output keeps each text exactly as given, double spaces included, indented by three
    // spaces, and the item range becomes a line of its own.
    ProgressPrinter lines2({"alpha"}, pipeOut);
    lines2.itemRange(1, 2);
    lines2.itemText("Downloading Message 1  of 2", 1);
    lines2.itemText("Downloading Message 2  of 2", 2);
    pipeOut.flush();
    EXPECT_EQ(piped, "   items 1 to 2\n   Downloading Message 1  of 2\n   Downloading Message 2  of 2\n");
    EXPECT_FALSE(piped.contains('\r'));
}

TEST(ProgressPrinter, BarAndProgressTexts)
{
    // A range of 1 to 4 at item 1 fills one of four cells, 25%. An item past the end, 9, is capped
    // at a full bar and 100%, and an empty 0..0 range gives no bar at all.
    EXPECT_EQ(ProgressPrinter::bar(1, 4, 1, 4), "[#---]  25%");
    EXPECT_EQ(ProgressPrinter::bar(1, 4, 9, 4), "[####] 100%");
    EXPECT_EQ(ProgressPrinter::bar(0, 0, 0, 4), "");
    // These downloading, checking and trying texts are progress and get drawn over; failure notes
    // and error messages are not, so they stay on screen.
    EXPECT_TRUE(ProgressPrinter::isProgressText("Downloading Message 3  of 9"));
    EXPECT_TRUE(ProgressPrinter::isProgressText("Checking Group - alpha"));
    EXPECT_TRUE(ProgressPrinter::isProgressText("Downloading File 2 of 9 From - /Docs/"));
    EXPECT_TRUE(ProgressPrinter::isProgressText("Trying to Download Directory - /Docs/"));
    EXPECT_FALSE(ProgressPrinter::isProgressText("Message 3 could not be fetched: HTTP 500"));
    EXPECT_FALSE(ProgressPrinter::isProgressText("Not a group name: \"a/b\""));
}

ArchiveCommandParse parseArchive(QStringList words)
{
    // Prepends the program name, as the other parse helpers do.
    words.prepend("brindle-cli");
    return parseArchiveCommand(words);
}

TEST(ArchiveCommandLine, Commands)
{
    // Whether a command line is an archive command depends on the command word, not on a later
    // value such as the group name "index".
    EXPECT_FALSE(isArchiveCommand({"brindle-cli", "download", "--group", "index"}));
    EXPECT_TRUE(isArchiveCommand({"brindle-cli", "search", "x"}));

    // Query words are joined with single spaces and their quotes are kept, the group is trimmed,
    // and a limit of 0 is accepted.
    const ArchiveCommandParse search = parseArchive({"search", "crème", "\"swap meet\"", "--group", " Radio ", "--limit", "0"});
    ASSERT_EQ(search.outcome, ArchiveCommandParse::Outcome::Run) << search.text.toStdString();
    EXPECT_EQ(search.command.query, QStringLiteral("crème \"swap meet\""));
    EXPECT_EQ(search.command.group, QStringLiteral("Radio"));
    EXPECT_EQ(search.command.limit, 0);

    const ArchiveCommandParse exported = parseArchive({"export", "--group", "Radio", "--maildir", "out", "--dir", "/a", "--skip-damaged"});
    ASSERT_EQ(exported.outcome, ArchiveCommandParse::Outcome::Run) << exported.text.toStdString();
    EXPECT_EQ(exported.command.format, MailboxFormat::Maildir);
    EXPECT_EQ(exported.command.target, QStringLiteral("out"));
    EXPECT_EQ(exported.command.dir, QStringLiteral("/a"));
    EXPECT_TRUE(exported.command.skipDamaged);

    // import takes one source path. --group is optional and stays empty when absent, and --user is
    // accepted here.
    const ArchiveCommandParse imported = parseArchive({"import", "old/group", "--group", " Radio ", "--user", "joe"});
    ASSERT_EQ(imported.outcome, ArchiveCommandParse::Outcome::Run) << imported.text.toStdString();
    EXPECT_EQ(imported.command.kind, ArchiveCommand::Kind::Import);
    EXPECT_EQ(imported.command.source, QStringLiteral("old/group"));
    EXPECT_EQ(imported.command.group, QStringLiteral("Radio"));
    EXPECT_EQ(imported.command.user, QStringLiteral("joe"));
    EXPECT_TRUE(parseArchive({"import", "box.mbox"}).command.group.isEmpty());

    EXPECT_EQ(parseArchive({"index", "--help"}).outcome, ArchiveCommandParse::Outcome::Help);
    // index takes no arguments or group. search needs a query and a limit of zero or more. export
    // needs a group and exactly one of --mbox and --maildir. import needs exactly one source, a
    // valid group and no --mbox. --user is refused on search.
    const QStringList wrong[] = {
        {"index", "extra"}, {"index", "--group", "g"}, {"search"}, {"search", "x", "--limit", "-1"},
        {"export", "--mbox", "f"}, {"export", "--group", "g"}, {"export", "--group", "g", "--mbox", "f", "--maildir", "d"},
        {"import"}, {"import", "a", "b"}, {"import", "a", "--group", "a/b"}, {"import", "a", "--mbox", "f"},
        {"search", "x", "--user", "joe"},
    };
    for (const QStringList &words : wrong)
        EXPECT_EQ(parseArchive(words).outcome, ArchiveCommandParse::Outcome::Error) << words.join(' ').toStdString();
}

} // namespace
} // namespace brindle

namespace brindle {
namespace {

SessionParse parseSession(QStringList words)
{
    words.prepend("brindle-cli");
    // Passes no environment pacing text.
    return parseSessionCommand(words, QString());
}

TEST(CliSessionArguments, CommandsAndTheirOptions)
{
    // The command word is found after leading options such as "--pacing 0", but "login" given as a
    // --group value does not make a session command, nor does the program name alone.
    EXPECT_TRUE(isSessionCommand({"brindle-cli", "--pacing", "0", "login"}));
    EXPECT_TRUE(isSessionCommand({"brindle-cli", "groups"}));
    EXPECT_FALSE(isSessionCommand({"brindle-cli", "download", "--group", "login"}));
    EXPECT_FALSE(isSessionCommand({"brindle-cli"}));

    // The user name is trimmed.
    const SessionParse login = parseSession({"login", "--user", " joe ", "--password-stdin", "--debug"});
    ASSERT_EQ(login.outcome, SessionParse::Outcome::Run) << login.text.toStdString();
    EXPECT_EQ(login.command.kind, SessionCommand::Kind::Login);
    EXPECT_EQ(login.command.user, "joe");
    EXPECT_TRUE(login.command.debug);
    const SessionParse groups = parseSession({"groups", "--refresh", "--pacing", "0"});
    ASSERT_EQ(groups.outcome, SessionParse::Outcome::Run);
    EXPECT_TRUE(groups.command.refresh);
    EXPECT_DOUBLE_EQ(groups.command.pacing, 0.0);
    EXPECT_EQ(parseSession({"logout"}).command.kind, SessionCommand::Kind::Logout);
    EXPECT_EQ(parseSession({"login", "--help"}).outcome, SessionParse::Outcome::Help);

    // login needs both --user and --password-stdin, a password on the command line or an extra
    // word is refused, logout takes no options, and pacing must be a number.
    const QList<QStringList> bad = {
        {"login", "--password-stdin"},
        {"login", "--user", "joe"},
        {"login", "--user", "joe", "--password", "secret"},
        {"login", "--user", "joe", "--password-stdin", "secret"},
        {"logout", "--user", "joe"},
        {"logout", "--refresh"},
        {"groups", "--pacing", "fast"},
    };
    for (const QStringList &words : bad) {
        const SessionParse p = parseSession(words);
        EXPECT_EQ(p.outcome, SessionParse::Outcome::Error) << words.join(' ').toStdString();
        EXPECT_FALSE(p.text.isEmpty());
    }
    // A password typed on the command line must not be echoed back in the error text.
    EXPECT_FALSE(parseSession({"login", "--user", "joe", "--password", "secret"}).text.contains("secret"));
}

TEST(CliSessionArguments, GroupLines)
{
    // The first flag ticks the box and the second appends "(favourite)".
    EXPECT_EQ(CliSession::groupLine({QStringLiteral("Radio"), true, false}), "[x] Radio");
    EXPECT_EQ(CliSession::groupLine({QStringLiteral("Club"), false, true}), "[ ] Club (favourite)");
}

} // namespace
} // namespace brindle
