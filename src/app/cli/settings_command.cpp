/*
 * Detects, parses and runs the settings export and import command line. parseSettingsCommand
 * checks for "settings", then export or import, then exactly one folder. runSettingsCommand checks
 * that the settings store can be used, runs a ConfigurationTransfer on it, and prints a summary
 * and each problem. settingsCommandMain ties these together under a core application. It routes
 * library notices to standard error for the time of the run and maps the outcome to exit status 0,
 * 1 or 2.
 */
#include "app/cli/settings_command.h"

#include "common/log.h"
#include "platform/registry/registry.h"
#include "settings/diagnostics/log_file.h"
#include "settings/options/download_options.h"
#include "settings/store/settings_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace brindle {

namespace {

// The help text printed on standard output for --help.
const char kUsage[] = R"(Usage: brindle-cli settings export DIR
       brindle-cli settings import DIR

Moves the program's configuration between accounts or machines, as the desktop
program's "Export Configuration Data" and "Import Configuration Data" do.

  export DIR   Writes every setting of the settings store to DIR/registry.reg
               and copies the program's folder ($XDG_DATA_HOME/Brindle2: the
               options file, the per-group records, the kept names) into DIR.
               DIR is created when missing; it may not be the program's folder
               or lie inside it.
  import DIR   Reads DIR/registry.reg into the settings store and copies the
               rest of DIR into the program's folder, replacing files of the
               same name. DIR must be an export: a folder with registry.reg at
               its top. The desktop program takes the imported settings when
               it next reads them; restart it to be sure.

Only plain files are copied; symbolic links are not followed. A folder on one of
the kernel's pseudo file systems (/proc, /sys, ...) or in /dev is refused, and a
copy stops once it would pass 4 GiB, far more than any configuration holds.

The exit status is 0 when everything was exported or imported, 1 when something
was not (each problem is printed; a refused folder moves nothing), and 2 for a
command line error.
)";

// The default outcome is Error, so only the message is set.
SettingsCommandParse error(const QString &text)
{
    SettingsCommandParse parse;
    parse.text = text;
    return parse;
}

// Also builds the past tense: appending "ed" gives "exported" or "imported".
QString verb(TransferDirection direction)
{
    return direction == TransferDirection::Export ? QStringLiteral("export") : QStringLiteral("import");
}

// Prints the settings line only when the registry step succeeded. It always prints the file count,
// with source and destination swapped by direction: export copies from the program's folder to
// DIR, import from DIR to the program's folder.
void printSummary(const ConfigurationTransfer &transfer, const ConfigurationTransferReport &report, QTextStream &out)
{
    const QString folder = transfer.configurationFolder();
    const QString programRoot = QDir::cleanPath(transfer.programRoot());
    const QString regFile = QDir(folder).filePath(QLatin1String(kRegistryExportFileName));
    const bool exporting = transfer.direction() == TransferDirection::Export;
    if (report.registryOk && exporting)
        out << "Settings written to " << regFile << Qt::endl;
    if (report.registryOk && !exporting)
        out << "Settings read from " << regFile << ": " << report.valuesWritten << " values" << Qt::endl;
    out << "Files copied from " << (exporting ? programRoot : folder) << " to " << (exporting ? folder : programRoot)
        << ": " << report.files.filesCopied << Qt::endl;
}

} // namespace

// Only the word right after the program name counts, so "brindle-cli --help settings" is not a
// settings command line.
bool isSettingsCommandLine(const QStringList &arguments)
{
    return arguments.size() > 1 && arguments.at(1) == QStringLiteral("settings");
}

SettingsCommandParse parseSettingsCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    parser.addOption(help);
    // Any option other than -h and --help, such as --force, fails the parse.
    if (!parser.parse(arguments))
        return error(parser.errorText());
    if (parser.isSet(help)) {
        SettingsCommandParse parse;
        parse.outcome = SettingsCommandParse::Outcome::Help;
        parse.text = QString::fromUtf8(kUsage);
        return parse;
    }
    const QStringList words = parser.positionalArguments(); // "settings", the action, DIR
    // Bare "settings", or a second word other than export or import, is refused.
    if (words.size() < 2 || (words.at(1) != QStringLiteral("export") && words.at(1) != QStringLiteral("import")))
        return error(QStringLiteral("settings: say export or import; see brindle-cli settings --help."));
    // "settings export a b" has four words and is refused, and so is a DIR of only blanks. The
    // folder itself is kept untrimmed.
    if (words.size() != 3 || words.at(2).trimmed().isEmpty())
        return error(QStringLiteral("settings %1: give one folder, DIR").arg(words.at(1)));
    SettingsCommandParse parse;
    parse.outcome = SettingsCommandParse::Outcome::Run;
    parse.command.direction = words.at(1) == QStringLiteral("export") ? TransferDirection::Export : TransferDirection::Import;
    parse.command.folder = words.at(2);
    return parse;
}

int runSettingsCommand(const SettingsCommand &command, QTextStream &out, QTextStream &err)
{
    Registry &registry = settingsRegistry();
    // When the store is not persistent, the command stops with status 1 before any file is
    // touched.
    if (!registry.isPersistent()) {
        err << "brindle-cli: the settings store " << registry.filePath()
            << " cannot be used; nothing was " << verb(command.direction) << "ed" << Qt::endl;
        return 1;
    }
    const ConfigurationTransfer transfer(command.direction, command.folder, registry);
    const ConfigurationTransferReport report = transfer.run();
    // A refusal moves nothing, so no summary is printed, only the reason.
    if (!report.refused.isEmpty()) {
        err << "brindle-cli: " << report.refused << "; nothing was " << verb(command.direction) << "ed" << Qt::endl;
        return 1;
    }
    printSummary(transfer, report, out);
    // Problems are printed after the summary. report.ok() alone then decides between status 0 and
    // 1.
    for (const QString &problem : report.problems())
        err << "brindle-cli: " << problem << Qt::endl;
    if (report.ok())
        return 0;
    err << "brindle-cli: the " << verb(command.direction) << " is not complete" << Qt::endl;
    return 1;
}

int settingsCommandMain(int argc, char **argv)
{
    // A core application only: no window or browser is created for this command.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The sink captures err by reference, so it is cleared before err goes out of scope at the end
    // of this function.
    setNoticeSink([&err](const QString &text) { err << "brindle-cli: " << text << Qt::endl; });
    const SettingsCommandParse parse = parseSettingsCommand(app.arguments());
    // Help goes to standard output with status 0. A command line error goes to standard error with
    // status 2.
    if (parse.outcome == SettingsCommandParse::Outcome::Help) {
        out << parse.text;
        return 0;
    }
    if (parse.outcome == SettingsCommandParse::Outcome::Error) {
        err << "brindle-cli: " << parse.text << Qt::endl;
        return 2;
    }
    // The options are loaded only to learn whether application logging is switched on.
    DownloadOptions options;
    options.load();
    installApplicationLog(options.enableAppLogging);
    const int status = runSettingsCommand(parse.command, out, err);
    setNoticeSink({});
    return status;
}

} // namespace brindle
