#pragma once

#include "common/message_format.h"
#include "common/section.h"

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace brindle {

// One `brindle-cli download` run as the command line asks for it.
struct CliRun {
    QList<Section> sections;  // in run order; "all" gives every section
    QStringList groups;       // in download order
    QString dir;              // archive root; empty: the options' folder
    MessageFormat format = MessageFormat::Html; // the start dialog's default
    int from = 0;             // 0: each group's first message
    int to = 0;               // 0: each group's last message
    bool debug = false;       // page dumps
    double pacing = 1.0;      // scale of every fixed wait; 1 = the documented values
    bool refetch = false;     // fetch again what the archive holds ("Skip previously
                              // downloaded files" off for this run)
};

// The result of reading the command line: a run, help, or an error text.
struct CliParse {
    enum class Outcome { Run, Help, Error } outcome = Outcome::Error;
    CliRun run;
    QString text;             // the help text, or the error
};

// Reads arguments (program name first). BRINDLE_PACING in env is the pacing
// default; --pacing overrides it.
CliParse parseCliArguments(const QStringList &arguments, const QString &pacingFromEnvironment);

// Why a --group value cannot be a group: only group names (isGroupName) reach an
// address or a folder. "--group: ..." for the command line error; empty when it can.
QString groupNameProblem(const QString &name);

// Why a --dir value cannot be an archive folder, as "--dir: ..." for the command line
// error; empty when it can. An empty value is refused (it would quietly mean the
// options' folder), and so is a folder on a pseudo file system or in /dev. Every
// command that takes --dir asks this.
QString archiveDirProblem(const QString &dir);

// "messages", "files", "attachments", "photos", "info"; none when unknown.
std::optional<Section> sectionByName(const QString &name);

// "html", "eml", "msg", "thunderbird", "windows-mail"; none when unknown.
std::optional<MessageFormat> messageFormatByName(const QString &name);

} // namespace brindle
