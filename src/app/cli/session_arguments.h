#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

// A `brindle-cli login`, `logout` or `groups` command as the command line asks for it.
struct SessionCommand {
    enum class Kind { Login, Logout, Groups } kind = Kind::Login;
    QString user;           // login: the account
    bool refresh = false;   // groups: read My Groups instead of the cache
    bool debug = false;     // log and page copies
    double pacing = 1.0;    // scale of every fixed wait
};

struct SessionParse {
    enum class Outcome { Run, Help, Error } outcome = Outcome::Error;
    SessionCommand command;
    QString text; // the error
};

// True when the command line names one of the session commands.
bool isSessionCommand(const QStringList &arguments);
// Reads arguments (program name first). login needs --user and --password-stdin:
// a password is never taken from the command line.
SessionParse parseSessionCommand(const QStringList &arguments, const QString &pacingFromEnvironment);
// The help text of the session commands.
QString sessionCommandsUsage();

} // namespace brindle
