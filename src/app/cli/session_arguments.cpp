/*
 * Decides whether a command line is one of the session commands and turns it into a SessionParse.
 * isSessionCommand only looks at the raw words to find the command word. parseSessionCommand then
 * reads the options with QCommandLineParser and checks which of them go with which command. It
 * also settles the pacing factor, with the command line taking precedence over the environment.
 * Every refusal comes back as a SessionParse whose outcome stays Error and whose text holds the
 * message.
 */
#include "app/cli/session_arguments.h"

#include "common/text_utils.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace brindle {

namespace {

// The help text that sessionCommandsUsage returns unchanged.
const char kUsage[] = R"usage(
Session commands:
  brindle-cli login --user NAME --password-stdin [--debug] [--pacing FACTOR]
  brindle-cli logout [--pacing FACTOR]
  brindle-cli groups [--refresh] [--debug] [--pacing FACTOR]

  login               Sign in to the service with the account NAME; the password
                      is read from the first line of standard input (never from
                      the command line). On success the user name and the
                      scrambled password are stored as the desktop program stores
                      them (the password not when the settings store's NoPass
                      says so), the account's groups are cached, and the account's
                      name is printed. A refused login prints "Login Error : ..."
                      and exits with 1.
  logout              Signs the browser out of the service and forgets the stored
                      password; the user name and the cached groups stay.
  groups              The stored account's groups from the cache, one a line:
                      "[x]" ticked or "[ ]" not, the name, and "(favourite)".
    --refresh         Sign in with the stored credentials and read the groups
                      from My Groups; new groups join the cache.

While credentials are stored, download signs in with them before the first group,
and signs in again whenever a page asks for it during the run.
)usage";

// The default outcome of a SessionParse is Error, so only the text needs setting.
SessionParse error(const QString &text)
{
    SessionParse parse;
    parse.text = text;
    return parse;
}

// Any word other than logout or groups gives Login. The word itself is never checked here, so a
// word other than these three parses as a login command.
SessionCommand::Kind kindOf(const QString &word)
{
    if (word == QLatin1String("logout"))
        return SessionCommand::Kind::Logout;
    if (word == QLatin1String("groups"))
        return SessionCommand::Kind::Groups;
    return SessionCommand::Kind::Login;
}

} // namespace

// The first word that is neither an option nor an option's value.
bool isSessionCommand(const QStringList &arguments)
{
    // Options that take a separate value, including those of other commands, so the value is
    // skipped rather than taken for the command word. With "--group login download" the word
    // "login" is skipped as the group, "download" is the first word, and the result is false. An
    // inline "--pacing=2" strips to "pacing=2", which is not in the list, so nothing extra is
    // skipped.
    static const QStringList valueOptions = {QStringLiteral("pacing"), QStringLiteral("user"), QStringLiteral("section"),
                                             QStringLiteral("group"), QStringLiteral("dir"), QStringLiteral("format"),
                                             QStringLiteral("from"), QStringLiteral("to")};
    // Starts at 1 to pass over the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        if (word.startsWith(QLatin1Char('-'))) {
            // Strips every leading dash, so -user and --user both match.
            const QString name = QString(word).remove(QRegularExpression(QStringLiteral("^-+")));
            if (valueOptions.contains(name))
                ++i;
            continue;
        }
        return word == QLatin1String("login") || word == QLatin1String("logout") || word == QLatin1String("groups");
    }
    // No word outside the options means no session command.
    return false;
}

QString sessionCommandsUsage()
{
    return QString::fromUtf8(kUsage);
}

SessionParse parseSessionCommand(const QStringList &arguments, const QString &pacingFromEnvironment)
{
    QCommandLineParser parser;
    // A single-dash word such as -user is read as the long option user, not as the letters u, s,
    // e, r.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption user(QStringLiteral("user"), {}, QStringLiteral("NAME"));
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"), {});
    const QCommandLineOption refresh(QStringLiteral("refresh"), {});
    const QCommandLineOption debug(QStringLiteral("debug"), {});
    const QCommandLineOption pacing(QStringLiteral("pacing"), {}, QStringLiteral("FACTOR"));
    parser.addOptions({help, user, passwordStdin, refresh, debug, pacing});
    // An unknown option, or a value option given without its value, ends the parse with the
    // parser's message.
    if (!parser.parse(arguments))
        return error(parser.errorText());

    SessionParse result;
    // Help is answered before any other check, so --help with a wrong command still prints the
    // help.
    if (parser.isSet(help)) {
        result.outcome = SessionParse::Outcome::Help;
        return result;
    }
    const QStringList words = parser.positionalArguments();
    // Exactly one command word is allowed. With "login extra" the message reads "Unexpected words:
    // extra"; with no word at all the list after the colon is empty.
    if (words.size() != 1)
        return error(QStringLiteral("Unexpected words: ") + words.mid(1).join(QLatin1Char(' ')));
    SessionCommand &command = result.command;
    command.kind = kindOf(words.first());
    const bool login = command.kind == SessionCommand::Kind::Login;
    if (login) {
        // Trimmed, so a name of only blanks counts as missing.
        command.user = trim(parser.value(user));
        if (command.user.isEmpty())
            return error(QStringLiteral("login: --user NAME names the account"));
        // Only the flag is required here; the password itself is not read by this parse.
        if (!parser.isSet(passwordStdin))
            return error(QStringLiteral("login: give --password-stdin and the password on standard input"));
    } else if (parser.isSet(user) || parser.isSet(passwordStdin)) {
        return error(QStringLiteral("--user and --password-stdin belong to login"));
    }
    // --refresh is refused for login and logout.
    if (parser.isSet(refresh) && command.kind != SessionCommand::Kind::Groups)
        return error(QStringLiteral("--refresh belongs to groups"));
    command.refresh = parser.isSet(refresh);
    command.debug = parser.isSet(debug);
    // A --pacing on the command line overrides the environment's value. When both are empty, the
    // default of 1.0 stays.
    const QString pacingText = parser.isSet(pacing) ? parser.value(pacing) : pacingFromEnvironment;
    if (!pacingText.isEmpty()) {
        bool ok = false;
        // A value such as "0.5" halves every fixed wait, and 0 is accepted. A value such as
        // "fast", or any negative number, is refused.
        command.pacing = pacingText.toDouble(&ok);
        if (!ok || command.pacing < 0)
            return error(QStringLiteral("--pacing: not a factor of 0 or more: ") + pacingText);
    }
    result.outcome = SessionParse::Outcome::Run;
    return result;
}

} // namespace brindle
