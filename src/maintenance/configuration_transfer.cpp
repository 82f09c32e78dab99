/*
 * Runs a configuration export or import. ConfigurationTransfer::run checks refusal() first, then
 * does the registry step, then copies the folder tree, with source and target swapped by
 * direction. The export registry step writes the settings key through AtomicFile; the import step
 * reads registry.reg and passes it to importRegFile. The report gathers every step's outcome, and
 * logProblems logs them once at the end. startConfigurationTransfer runs the same run() as a
 * background task, feeding progress into the promise and turning cancellation into stopRequested.
 */
#include "maintenance/configuration_transfer.h"

#include "common/app_folders.h"
#include "common/log.h"
#include "maintenance/reg_file_reader.h"
#include "maintenance/reg_file_writer.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_system_kind.h"
#include "platform/files/safe_path.h"
#include "platform/registry/registry.h"
#include "platform/tasks/background_task.h"
#include "settings/store/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

namespace brindle {

namespace {

// Far above any configuration; a larger file is not read into memory.
constexpr qint64 kLargestRegFile = 64 * 1024 * 1024;

// The path of registry.reg below the folder; the SafePath can be invalid, which importRegistry
// checks before reading.
SafePath regFilePath(const QString &folder)
{
    return SafePath::below(folder, {QString::fromLatin1(kRegistryExportFileName)});
}

// The export file's bytes. Opened without following a link and without blocking,
// so a pipe or a device in its place is refused instead of waited on.
std::optional<QByteArray> readRegFile(const QString &path, QString &error)
{
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer, and
    // O_NOFOLLOW refuses a link as the last component; the fstat that follows judges what was
    // actually opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    // Declared before the checks so the cleanup below can tell whether the QFile took the
    // descriptor: once it is open with AutoCloseHandle, the QFile closes fd on destruction, and
    // closing it here as well would close it twice.
    QFile file;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        error = QStringLiteral("%1 is not a plain file").arg(path);
    else if (info.st_size > kLargestRegFile)
        error = QStringLiteral("%1 is larger than %2 MB; it is not a configuration export").arg(path).arg(kLargestRegFile / (1024 * 1024));
    else if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    // Only the last check opens the QFile, so any error means fd is still owned here and must be
    // closed by hand.
    if (!error.isEmpty()) {
        if (!file.isOpen())
            ::close(fd);
        return std::nullopt;
    }
    // Reading is capped at the same bound as the size check, so a file that grew after fstat still
    // yields at most 64 MB.
    return file.read(kLargestRegFile);
}

void logProblems(const ConfigurationTransferReport &report)
{
    // The same label starts every logged line, so export and import problems can be told apart in
    // the log.
    const QString what = report.direction == TransferDirection::Export ? QStringLiteral("Configuration export")
                                                                       : QStringLiteral("Configuration import");
    for (const QString &problem : report.problems())
        log(what + QStringLiteral(": ") + problem);
}

} // namespace

QString programDataRoot()
{
    return appDataFolder() + QStringLiteral("Brindle2/");
}

// Problems are ordered as the header promises: the refusal, the registry error, each left-out
// item, then the copy's own list.
QStringList ConfigurationTransferReport::problems() const
{
    QStringList all;
    if (!refused.isEmpty())
        all.append(refused);
    if (!registryError.isEmpty())
        all.append(registryError);
    for (const QString &item : leftOut)
        all.append(QStringLiteral("left out of %1: %2").arg(QLatin1String(kRegistryExportFileName), item));
    return all + files.problems;
}

TransferTexts transferTexts(TransferDirection direction)
{
    if (direction == TransferDirection::Export) {
        return {QStringLiteral("Select a configuration save Dir"), QStringLiteral("Exporting..."),
                QStringLiteral("Exporting the Configuration Files..."), QStringLiteral("Problem with Export Thread")};
    }
    return {QStringLiteral("Select a configuration Dir"), QStringLiteral("Importing..."),
            QStringLiteral("Importing the Configuration Files..."), QStringLiteral("Problem with Import Thread")};
}

// The folder is made absolute and cleaned so refusal()'s prefix comparison and SafePath both work
// on one spelling; the program root is used as given.
ConfigurationTransfer::ConfigurationTransfer(TransferDirection direction, QString configurationFolder,
                                             Registry &registry, QString programRoot)
    : m_direction(direction)
    , m_folder(QDir::cleanPath(QDir(configurationFolder).absolutePath()))
    , m_registry(registry)
    , m_programRoot(std::move(programRoot))
{
}

ConfigurationTransferReport ConfigurationTransfer::run(const Progress &progress,
                                                       const std::function<bool()> &stopRequested) const
{
    ConfigurationTransferReport report;
    report.direction = m_direction;
    // A refusal returns before any step, so registryOk stays false and files stays default (ok
    // true, nothing copied).
    report.refused = refusal();
    if (!report.refused.isEmpty()) {
        logProblems(report);
        return report;
    }
    const bool exporting = m_direction == TransferDirection::Export;
    // One progress line for the registry step, before the copy reports its files; in a background
    // transfer this is step 1.
    if (progress)
        progress(QString::fromLatin1(kRegistryExportFileName));
    // The result is kept but does not gate the copy: a failed registry step still lets the folder
    // copy run.
    report.registryOk = exporting ? exportRegistry(report) : importRegistry(report);

    FolderCopyOptions options;
    // Leaving registry.reg out at the top keeps an export from overwriting the file it just wrote
    // with the program root's older copy, and keeps an import from dropping it into the program
    // root.
    options.leftOutAtTop = QStringList{QString::fromLatin1(kRegistryExportFileName)};
    options.onFile = progress;
    options.stopRequested = stopRequested;
    report.files = exporting ? copyFolderTree(m_programRoot, m_folder, options)
                             : copyFolderTree(m_folder, m_programRoot, options);
    logProblems(report);
    return report;
}

QString ConfigurationTransfer::refusal() const
{
    if (const std::optional<QString> pseudo = pseudoFileSystemReason(m_folder))
        return *pseudo;
    if (m_direction == TransferDirection::Export) {
        // Both sides are resolved before comparing, so a link that leads into the program root is
        // caught too. The appended '/' keeps siblings apart: with root /h/Brindle2, target
        // /h/Brindle2-old passes, but /h/Brindle2/x is refused.
        const QString target = realLocation(m_folder);
        const QString programRoot = realLocation(m_programRoot);
        if (target == programRoot || target.startsWith(programRoot + QLatin1Char('/')))
            return QStringLiteral("%1 lies in the program's own folder %2, which is what an export copies; "
                                  "choose a folder outside it").arg(m_folder, programRoot);
        return {};
    }
    const QFileInfo folder(m_folder);
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder").arg(m_folder);
    const QFileInfo regFile(QDir(m_folder).filePath(QLatin1String(kRegistryExportFileName)));
    // QFileInfo::exists follows links, so a dangling link counts as missing; the isSymLink test
    // sends it to the plain-file refusal below instead of the "no registry.reg" one.
    if (!regFile.exists() && !regFile.isSymLink())
        return QStringLiteral("%1 holds no %2 at its top; it is not a configuration export")
            .arg(m_folder, QLatin1String(kRegistryExportFileName));
    // A link is refused even when it points at a plain file.
    if (regFile.isSymLink() || !regFile.isFile())
        return QStringLiteral("%1 is not a plain file").arg(regFile.filePath());
    return {};
}

bool ConfigurationTransfer::exportRegistry(ConfigurationTransferReport &report) const
{
    const SafePath file = regFilePath(m_folder);
    QString error;
    if (!file.makeFolders(false, &error)) {
        // makeFolders may fail without filling error; the SafePath's own error is used then.
        report.registryError = error.isEmpty() ? file.error() : error;
        return false;
    }
    const QString key = settingsRootKey();
    // Creating the key first lets an export with no settings yet still produce a valid file.
    m_registry.createKey(key);
    const RegFileExport exported = exportRegistryKey(m_registry, key);
    // Kept even when the write below fails, so the report still says what the file could not
    // carry.
    report.leftOut = exported.leftOut;
    if (!AtomicFile::writeAll(file.path(), exported.text, FileAccess::Private, &error)) {
        report.registryError = error;
        return false;
    }
    return true;
}

bool ConfigurationTransfer::importRegistry(ConfigurationTransferReport &report) const
{
    const SafePath path = regFilePath(m_folder);
    QString error;
    // An invalid path is not read; its error comes from the SafePath rather than from readRegFile.
    const std::optional<QByteArray> text = path.isValid() ? readRegFile(path.path(), error) : std::nullopt;
    if (!text) {
        report.registryError = path.isValid() ? error : path.error();
        return false;
    }
    const RegFileImport imported = importRegFile(m_registry, *text, path.path());
    report.valuesWritten = imported.valuesWritten;
    // Copied on success too; a successful import leaves it empty.
    report.registryError = imported.error;
    return imported.ok;
}

QFuture<ConfigurationTransferReport> startConfigurationTransfer(const ConfigurationTransfer &transfer)
{
    using Report = ConfigurationTransferReport;
    // The first lambda does the work and the second turns a thread fault into a report. The
    // transfer is captured by copy, so the caller's object need not outlive the thread, but its
    // Registry reference must.
    return startInBackground<Report>(
        [transfer](QPromise<Report> &promise) {
            // Counts progress calls so the future's value rises 1, 2, 3… with each line
            // (registry.reg first, then each file).
            int step = 0;
            // Capturing promise and step by reference is sound only because run() is synchronous
            // and returns before this lambda does.
            return transfer.run([&](const QString &text) { promise.setProgressValueAndText(++step, text); },
                                [&] { return promise.isCanceled(); });
        },
        [direction = transfer.direction()](const QString &fault) {
            log(transferTexts(direction).threadProblem + QStringLiteral(": ") + fault);
            Report failed;
            failed.direction = direction;
            // The fault goes into registryError and registryOk stays false, so ok() is false and
            // problems() shows it.
            failed.registryError = fault;
            return failed;
        });
}

} // namespace brindle
