#pragma once

#include "maintenance/configuration_transfer.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace brindle {

// `brindle-cli settings export DIR` and `brindle-cli settings import DIR`: the
// desktop program's configuration export and import without the desktop. DIR holds
// "registry.reg" and the copy of the program's folder.
struct SettingsCommand {
    TransferDirection direction = TransferDirection::Export;
    QString folder;
};

struct SettingsCommandParse {
    enum class Outcome { Run, Help, Error } outcome = Outcome::Error;
    SettingsCommand command;
    QString text; // the help text, or the error
};

// True when the command line (program name first) is a settings command: its first
// argument is "settings".
bool isSettingsCommandLine(const QStringList &arguments);
SettingsCommandParse parseSettingsCommand(const QStringList &arguments);

// Runs the command on the user's settings store and program folder. Says what was
// done on out and every problem on err; returns the exit status: 0 when everything
// was exported or imported, 1 otherwise.
int runSettingsCommand(const SettingsCommand &command, QTextStream &out, QTextStream &err);

// The whole settings command: a core application (no browser), the command line
// read, the command run. Exit status 2 for a command line error.
int settingsCommandMain(int argc, char **argv);

} // namespace brindle
