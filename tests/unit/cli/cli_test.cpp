#include "app/cli/cli_arguments.h"
#include "app/cli/cli_session.h"
#include "app/cli/progress_printer.h"
#include "app/cli/session_arguments.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace brindle {
namespace {

CliParse parse(QStringList words, const QString &pacingEnv = {})
{
    words.prepend("brindle-cli");
    return parseCliArguments(words, pacingEnv);
}

TEST(CliArguments, FullDownloadCommand)
{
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

TEST(CliArguments, DefaultsAndEnvironmentPacing)
{
    const CliParse p = parse({"download", "--section", "messages", "--group", "g"}, "0");
    ASSERT_EQ(p.outcome, CliParse::Outcome::Run);
    EXPECT_EQ(p.run.format, MessageFormat::Html);
    EXPECT_EQ(p.run.from, 0);
    EXPECT_EQ(p.run.to, 0);
    EXPECT_FALSE(p.run.debug);
    EXPECT_DOUBLE_EQ(p.run.pacing, 0.0);
    EXPECT_DOUBLE_EQ(parse({"download", "--section", "messages", "--group", "g", "--pacing", "2"}, "0").run.pacing, 2.0);
}

TEST(CliArguments, HelpAndErrors)
{
    const CliParse help = parse({"--help"});
    EXPECT_EQ(help.outcome, CliParse::Outcome::Help);
    for (const char *option : {"--section", "--group", "--dir", "--format", "--from", "--to", "--debug", "--pacing"})
        EXPECT_TRUE(help.text.contains(option)) << option;

    const QList<QStringList> bad = {
        {},
        {"upload", "--section", "messages", "--group", "g"},
        {"download", "--section", "files", "--group", "g"},
        {"download", "--section", "messages"},
        {"download", "--section", "messages", "--group", "  "},
        {"download", "--section", "messages", "--group", "g", "--format", "pdf"},
        {"download", "--section", "messages", "--group", "g", "--from", "x"},
        {"download", "--section", "messages", "--group", "g", "--to", "-3"},
        {"download", "--section", "messages", "--group", "g", "--pacing", "-1"},
        {"download", "--section", "messages", "--group", "g", "--bogus"},
    };
    for (const QStringList &words : bad)
        EXPECT_EQ(parse(words).outcome, CliParse::Outcome::Error) << words.join(' ').toStdString();
}

TEST(CliArguments, FormatNames)
{
    EXPECT_EQ(messageFormatByName("html"), MessageFormat::Html);
    EXPECT_EQ(messageFormatByName("EML"), MessageFormat::OutlookExpress);
    EXPECT_EQ(messageFormatByName("msg"), MessageFormat::OutlookMsg);
    EXPECT_EQ(messageFormatByName("thunderbird"), MessageFormat::Thunderbird);
    EXPECT_EQ(messageFormatByName("windows-mail"), MessageFormat::WindowsMail);
    EXPECT_EQ(messageFormatByName("outlook"), std::nullopt);
}

TEST(ProgressPrinter, TableAndOutcome)
{
    QString text;
    QTextStream out(&text);
    ProgressPrinter printer({"alpha", "beta", "gamma"}, out);
    printer.groupRow(0, DownloadStatus::Downloading, {{"First", 1}, {"Last", 3}, {"Saved", 0}});
    printer.groupRow(0, DownloadStatus::Downloading, {{"Saved", 2}});
    printer.groupRow(0, DownloadStatus::Completed, {{"Saved", 3}});
    printer.groupRow(1, DownloadStatus::Ok, {});
    EXPECT_FALSE(printer.allGroupsSucceeded());   // gamma never reported
    printer.groupRow(2, DownloadStatus::Skipped, {});
    EXPECT_FALSE(printer.allGroupsSucceeded());
    printer.groupRow(2, DownloadStatus::Completed, {});
    EXPECT_TRUE(printer.allGroupsSucceeded());
    printer.printTable();
    out.flush();
    EXPECT_EQ(text.count("[alpha] Downloading"), 1);
    EXPECT_TRUE(text.contains("[alpha] Completed"));
    EXPECT_TRUE(text.contains(QRegularExpression("alpha +Completed +1 +3 +3")));
    EXPECT_TRUE(text.contains(QRegularExpression("\\nbeta +Ok *\\n")));
}

} // namespace
} // namespace brindle

namespace brindle {
namespace {

SessionParse parseSession(QStringList words)
{
    words.prepend("brindle-cli");
    return parseSessionCommand(words, QString());
}

TEST(CliSessionArguments, CommandsAndTheirOptions)
{
    EXPECT_TRUE(isSessionCommand({"brindle-cli", "--pacing", "0", "login"}));
    EXPECT_TRUE(isSessionCommand({"brindle-cli", "groups"}));
    EXPECT_FALSE(isSessionCommand({"brindle-cli", "download", "--group", "login"}));
    EXPECT_FALSE(isSessionCommand({"brindle-cli"}));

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
    EXPECT_FALSE(parseSession({"login", "--user", "joe", "--password", "secret"}).text.contains("secret"));
}

TEST(CliSessionArguments, GroupLines)
{
    EXPECT_EQ(CliSession::groupLine({QStringLiteral("Radio"), true, false}), "[x] Radio");
    EXPECT_EQ(CliSession::groupLine({QStringLiteral("Club"), false, true}), "[ ] Club (favourite)");
}

} // namespace
} // namespace brindle
