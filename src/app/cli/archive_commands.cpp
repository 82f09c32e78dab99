/*
 * Runs the archive commands without the browser engine. runArchiveCommand decodes argv and hands
 * back nullopt when the second argument names no archive command. Otherwise it creates a
 * QCoreApplication, sends notices to stderr, parses, installs the application log as the options
 * say and dispatches on the command's kind. Each run function finds the archive folder through
 * archiveFolder, calls the archive library, writes results to out and problems to err behind
 * "brindle-cli: ", and returns the exit status. indexAfterDownload is the quieter index update the
 * download command calls at its end.
 */
#include "app/cli/archive_commands.h"

#include "app/cli/archive_command_line.h"
#include "app/cli/terminal_text.h"
#include "archive/archive_indexer.h"
#include "archive/archive_search.h"
#include "archive/mailbox_export.h"
#include "common/log.h"
#include "import/archive_import.h"
#include "settings/diagnostics/log_file.h"
#include "settings/options/download_options.h"
#include "settings/store/program_settings.h"

#include <QCoreApplication>
#include <QDir>

namespace brindle {

namespace {

// An explicit --dir is made absolute against the current directory; otherwise the options file is
// read for its save folder, which is only cleaned.
QString archiveFolder(const ArchiveCommand &command)
{
    if (!command.dir.isEmpty())
        return QDir(command.dir).absolutePath();
    DownloadOptions options;
    options.load();
    return QDir::cleanPath(options.saveDir);
}

int runIndex(const ArchiveCommand &command, QTextStream &out, QTextStream &err)
{
    const QString root = archiveFolder(command);
    ArchiveIndexer indexer(root);
    // Progress lines reach stdout as the indexer produces them, each flushed by Qt::endl.
    indexer.setProgress([&out](const QString &line) { out << line << Qt::endl; });
    const IndexReport report = indexer.update();
    for (const QString &problem : report.problems)
        err << "brindle-cli: " << problem << Qt::endl;
    // Two failures: with no index page only the error is printed; with a page written despite
    // problems, the summary and page come first, then the error, and the status is still 1.
    if (!report.ok && report.indexPage.isEmpty()) {
        err << "brindle-cli: " << report.error << Qt::endl;
        return 1;
    }
    out << QStringLiteral("%1 groups, %2 messages (%3 read, %4 gone); %5 index files written")
               .arg(report.groups).arg(report.messages).arg(report.read).arg(report.removed).arg(report.written)
        << Qt::endl;
    out << "Index: " << report.indexPage << Qt::endl;
    if (!report.ok)
        err << "brindle-cli: " << report.error << Qt::endl;
    return report.ok ? 0 : 1;
}

int runSearch(const ArchiveCommand &command, QTextStream &out, QTextStream &err)
{
    const QString root = archiveFolder(command);
    QString error;
    const std::unique_ptr<ArchiveSearch> search = ArchiveSearch::open(root, &error);
    // A missing search database is treated as status 2, and the hint names the index command with
    // the same folder.
    if (!search) {
        err << "brindle-cli: " << error << "; brindle-cli index --dir " << root << " makes it" << Qt::endl;
        return 2;
    }
    const SearchResults results = search->find(command.query, command.group, command.limit);
    // An error from the query itself, not an empty result, also gives 2.
    if (!results.error.isEmpty()) {
        err << "brindle-cli: " << results.error << Qt::endl;
        return 2;
    }
    // Every text field passes through terminalField; the file column joins the archive folder and
    // the hit's file with a slash.
    for (const SearchHit &hit : results.hits) {
        out << terminalField(hit.group) << '\t' << hit.number << '\t' << terminalField(hit.dateText) << '\t'
            << terminalField(hit.sender) << '\t' << terminalField(hit.subject) << '\t'
            << terminalField(root + QLatin1Char('/') + hit.file) << '\n';
    }
    // Links of the groups' Group Info: "link" in place of a message number, the address in place of a file.
    const QList<LinkHit> links = search->findLinks(command.query, command.group, command.limit, &error);
    // A failed link search is reported but neither stops the output nor changes the status.
    if (!error.isEmpty())
        err << "brindle-cli: " << error << Qt::endl;
    for (const LinkHit &link : links) {
        out << terminalField(link.group) << "\tlink\t" << terminalField(link.date) << '\t' << terminalField(link.poster)
            << '\t' << terminalField(link.title) << '\t' << terminalField(link.address) << '\n';
    }
    if (!links.isEmpty())
        err << QStringLiteral("%1 %2 found").arg(links.size()).arg(links.size() == 1 ? "link" : "links") << Qt::endl;
    // Summaries go to stderr so stdout carries only tab-separated rows. When counting stopped at
    // kCountedMatches only "more than" is known; when --limit cut a known total, e.g. 100 of 250,
    // the line points at --limit 0; otherwise the plain count is printed.
    if (results.moreThanCounted && results.hits.size() <= kCountedMatches)
        err << QStringLiteral("%1 of more than %2 messages shown, the newest first; more words narrow the search")
                   .arg(results.hits.size()).arg(kCountedMatches)
            << Qt::endl;
    else if (!results.moreThanCounted && results.hits.size() < results.total)
        err << QStringLiteral("%1 of %2 messages shown; --limit 0 shows all").arg(results.hits.size()).arg(results.total)
            << Qt::endl;
    else
        err << QStringLiteral("%1 %2 found").arg(results.hits.size()).arg(results.hits.size() == 1 ? "message" : "messages")
            << Qt::endl;
    // The rows end in a bare newline, which unlike Qt::endl does not flush.
    out.flush();
    // A link alone counts as found, so status 1 means neither messages nor links matched.
    return results.total > 0 || !links.isEmpty() ? 0 : 1;
}

int runExport(const ArchiveCommand &command, QTextStream &out, QTextStream &err)
{
    MailboxExport request;
    request.root = archiveFolder(command);
    request.group = command.group;
    request.format = command.format;
    request.target = command.target;
    request.skipDamaged = command.skipDamaged;
    const ExportReport report = exportMailbox(request);
    // Left-out messages are listed even when the export as a whole succeeds.
    for (const QString &note : report.leftOut)
        err << "brindle-cli: left out " << note << Qt::endl;
    if (!report.ok) {
        err << "brindle-cli: " << report.error << Qt::endl;
        return 1;
    }
    out << QStringLiteral("%1 messages of %2 written to %3").arg(report.written).arg(command.group, report.target) << Qt::endl;
    return 0;
}

int runImport(const ArchiveCommand &command, QTextStream &out, QTextStream &err)
{
    ImportRequest request;
    // The source is made absolute against the current directory before the import sees it.
    request.source = QDir(command.source).absolutePath();
    request.root = archiveFolder(command);
    request.group = command.group;
    request.user = command.user;
    request.oldFormat = isOldFormat();
    const ImportResult result = importArchive(request, [&out](const QString &line) { out << line << Qt::endl; });
    if (!result.ok) {
        err << "brindle-cli: " << result.error << Qt::endl;
        return 1;
    }
    for (const QString &note : result.report.notes())
        err << "brindle-cli: " << terminalField(note) << Qt::endl;
    out << "Group: " << terminalField(result.report.group) << Qt::endl;
    for (const QString &line : result.report.summary())
        out << line << Qt::endl;
    if (!result.indexPage.isEmpty())
        out << "Index: " << result.indexPage << Qt::endl;
    // 0 needs both a clean report and a written index page; anything reported, or an index that
    // could not be made, gives 1.
    return result.report.clean() && !result.indexPage.isEmpty() ? 0 : 1;
}

} // namespace

std::optional<int> runArchiveCommand(int argc, char **argv)
{
    QStringList arguments;
    // Decoded in the local 8-bit encoding only to test the command word before a QCoreApplication
    // exists; the parse itself reads app.arguments().
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!isArchiveCommand(arguments))
        return std::nullopt;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Notices from the archive code go to stderr with the same prefix as every other problem.
    setNoticeSink([&err](const QString &text) { err << "brindle-cli: " << text << Qt::endl; });
    const ArchiveCommandParse parse = parseArchiveCommand(app.arguments());
    if (parse.outcome == ArchiveCommandParse::Outcome::Help) {
        out << parse.text;
        return 0;
    }
    if (parse.outcome == ArchiveCommandParse::Outcome::Error) {
        err << "brindle-cli: " << parse.text << Qt::endl;
        return 2;
    }
    // Help and parse errors have already returned, so only a command that runs installs the
    // application log.
    DownloadOptions options;
    options.load();
    installApplicationLog(options.enableAppLogging);
    switch (parse.command.kind) {
    case ArchiveCommand::Kind::Index:
        return runIndex(parse.command, out, err);
    case ArchiveCommand::Kind::Search:
        return runSearch(parse.command, out, err);
    case ArchiveCommand::Kind::Export:
        return runExport(parse.command, out, err);
    case ArchiveCommand::Kind::Import:
        return runImport(parse.command, out, err);
    }
    return 2;
}

void indexAfterDownload(const QString &root, QTextStream &out, QTextStream &err)
{
    // Unlike runIndex, no progress callback is set: only problems and the page's place are
    // printed.
    ArchiveIndexer indexer(root);
    const IndexReport report = indexer.update();
    for (const QString &problem : report.problems)
        err << "brindle-cli: " << problem << Qt::endl;
    // Only a missing page counts as not updated; a page written with problems is still announced.
    if (report.indexPage.isEmpty()) {
        err << "brindle-cli: the archive's index was not updated: " << report.error << Qt::endl;
        return;
    }
    out << "Index: " << report.indexPage << Qt::endl;
}

} // namespace brindle
