/*
 * Copies one folder tree onto another, file by file. copyFolderTree builds a TreeCopy whose run()
 * validates both roots, then copyFolder walks the source depth first. Every path is rebuilt with
 * SafePath from a root plus a list of names. Each folder's files are copied through copyFileBytes
 * into AtomicFile before its subfolders are entered. The running byte total, the over-bound flag
 * and the stop flag are shared by the whole walk: once either flag is set, every loop returns, and
 * each failure adds a problem and clears ok.
 */
#include "maintenance/folder_copy.h"

#include "platform/files/atomic_file.h"
#include "platform/files/file_system_kind.h"
#include "platform/files/safe_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens a regular file to read. It is opened without following a link and without
// blocking, so a link or a pipe put in its place is refused, not read. -1 with the
// reason when it cannot be.
int openPlainFile(const QString &path, struct stat &info, QString &error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("cannot read %1: %2").arg(path, systemError(errno));
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = QStringLiteral("%1 is not a plain file").arg(path);
        return -1;
    }
    return fd;
}

enum class FileCopy { Copied, Failed, OverBound };

// Copies one regular file's bytes, at most allowed of them: a file that is larger,
// or grows past it while it is read, is not written. bytes receives what was read.
FileCopy copyFileBytes(const QString &from, const QString &to, qint64 allowed, qint64 &bytes, QString &error)
{
    struct stat info {};
    const int in = openPlainFile(from, info, error);
    if (in < 0)
        return FileCopy::Failed;
    const auto closeSource = qScopeGuard([in] { ::close(in); });
    // Checked before the target is opened, so a file known to be too large writes nothing. For
    // example, with allowed 100 and st_size 150 the result is OverBound.
    if (info.st_size > allowed)
        return FileCopy::OverBound;
    // A source with no group or other permission bits is copied private: 0600 becomes Private,
    // 0644 becomes Shared.
    AtomicFile out(to, (info.st_mode & 077) == 0 ? FileAccess::Private : FileAccess::Shared);
    // If the target cannot be opened, the loop never runs and the AtomicFile's error is reported
    // below.
    bool ok = out.open();
    char buffer[65536];
    bytes = 0;
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        // A read interrupted by a signal is retried, not treated as failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = QStringLiteral("cannot read %1: %2").arg(from, systemError(errno));
            return FileCopy::Failed;
        }
        if (n == 0)
            break;
        bytes += n;
        // Counted before the chunk is written, so a file that grows past the budget while being
        // read returns without commit(), leaving the target's earlier file in place.
        if (bytes > allowed)
            return FileCopy::OverBound;
        ok = out.write(buffer, std::size_t(n));
    }
    if (ok && out.commit())
        return FileCopy::Copied;
    error = out.errorString();
    return FileCopy::Failed;
}

// Used once per copyFolderTree call. It holds the options by reference, which is sound because it
// never outlives that call.
class TreeCopy {
public:
    TreeCopy(const QString &source, const QString &target, const FolderCopyOptions &options)
        : m_source(QDir::cleanPath(QDir(source).absolutePath()))
        , m_target(QDir::cleanPath(QDir(target).absolutePath()))
        , m_options(options)
    {
    }

    FolderCopyResult run()
    {
        // A missing source is not a failure: the result stays ok with no files copied.
        if (!QFileInfo(m_source).isDir())
            return m_result; // nothing to copy
        if (const std::optional<QString> pseudo = pseudoFileSystemReason(m_source)) {
            problem(QStringLiteral("nothing was copied from %1: %2").arg(m_source, *pseudo));
            return m_result;
        }
        QString error;
        // The target is created before canonicalFilePath is taken, because that function returns
        // an empty string for a path that does not exist.
        if (!makeFolderPath(m_target, FolderAccess::Shared, &error)) {
            problem(error);
            return m_result;
        }
        const QString realSource = QFileInfo(m_source).canonicalFilePath();
        const QString realTarget = QFileInfo(m_target).canonicalFilePath();
        // Same folder after links are resolved, so nothing needs copying.
        if (realSource == realTarget)
            return m_result;
        // Example: source /a and target /a/backup set the left-out folder to /a/backup, so the
        // walk never copies into itself.
        if (realTarget.startsWith(realSource + QLatin1Char('/')))
            m_leftOutFolder = realTarget;
        copyFolder({});
        return m_result;
    }

private:
    void problem(const QString &text)
    {
        m_result.ok = false;
        m_result.problems.append(text);
    }

    // Over-bound is checked first, so after it the stop callback is no longer asked. The stop
    // problem is added once, although every level of the recursion calls this as it unwinds.
    bool stopped()
    {
        if (m_overBound)
            return true;
        if (!m_options.stopRequested || !m_options.stopRequested())
            return false;
        if (!m_stopReported)
            problem(QStringLiteral("the copy from %1 to %2 was stopped before it ended").arg(m_source, m_target));
        m_stopReported = true;
        return true;
    }

    void copyFolder(const QStringList &names)
    {
        // Each folder is rebuilt from the root and its names, never from a path reached by
        // walking, so nothing outside the source is reached.
        const SafePath from = SafePath::below(m_source, names);
        if (!from.isValid())
            return problem(from.error());
        QDir dir(from.path());
        if (!dir.isReadable())
            return problem(QStringLiteral("cannot read the folder %1").arg(from.path()));
        // Entries are sorted by name, and hidden and system entries are included, so the order of
        // copying and progress lines is stable.
        const QFileInfoList entries = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QList<QStringList> folders;
        for (const QFileInfo &entry : entries) {
            if (stopped())
                return;
            // Only at the top level: a registry.reg deeper down is copied.
            if (names.isEmpty() && m_options.leftOutAtTop.contains(entry.fileName()))
                continue;
            const QStringList path = names + QStringList{entry.fileName()};
            // The refusal comes before isDir, because QFileInfo::isDir follows links and a link to
            // a folder would otherwise be walked.
            if (const QString refused = refusal(entry); !refused.isEmpty())
                problem(refused);
            else if (entry.isDir())
                folders.append(path);
            else
                copyFile(path);
        }
        for (const QStringList &folder : folders) {
            if (stopped())
                return;
            // Subfolders are compared by canonical path with the target found inside the source,
            // so its subtree is skipped.
            if (!m_leftOutFolder.isEmpty() && QFileInfo(SafePath::below(m_source, folder).path()).canonicalFilePath() == m_leftOutFolder)
                continue;
            const SafePath to = SafePath::below(m_target, folder);
            QString error;
            // If the target subfolder cannot be made, that subtree is reported and skipped; its
            // siblings still go on.
            if (!to.makeFolders(true, &error))
                problem(error);
            else
                copyFolder(folder);
        }
    }

    // Why the entry is not copied; empty when it is a file or folder that can be.
    QString refusal(const QFileInfo &entry) const
    {
        const QString name = entry.fileName();
        if (const QString why = nameProblem(name); !why.isEmpty())
            return QStringLiteral("%1 is not copied: %2").arg(entry.filePath(), why);
        if (entry.isSymLink())
            return QStringLiteral("%1 is not copied: it is a symbolic link").arg(entry.filePath());
        if (!entry.isDir() && !entry.isFile())
            return QStringLiteral("%1 is not copied: it is neither a file nor a folder").arg(entry.filePath());
        // A file system mounted inside the source is judged on its own.
        if (const std::optional<QString> pseudo = entry.isDir() ? pseudoFileSystemReason(entry.filePath()) : std::nullopt)
            return QStringLiteral("%1; it is not copied").arg(*pseudo);
        return {};
    }

    void copyFile(const QStringList &names)
    {
        const SafePath from = SafePath::below(m_source, names);
        const SafePath to = SafePath::below(m_target, names);
        if (!from.isValid() || !to.isValid())
            return problem(from.isValid() ? to.error() : from.error());
        // Called before copying, so the progress line names a file even when its copy then fails.
        if (m_options.onFile)
            m_options.onFile(names.join(QLatin1Char('/')));
        QString error;
        qint64 bytes = 0;
        // The remaining budget: with 4 GiB allowed and 3 GiB already copied, this file may bring
        // at most 1 GiB.
        switch (copyFileBytes(from.path(), to.path(), m_options.largestTotalBytes - m_bytesCopied, bytes, error)) {
        case FileCopy::Copied:
            ++m_result.filesCopied;
            // Bytes count toward the budget only for files that were committed.
            m_bytesCopied += bytes;
            break;
        case FileCopy::Failed:
            problem(error);
            break;
        case FileCopy::OverBound:
            // Setting this makes stopped() true at every level, so the walk ends after this file.
            m_overBound = true;
            problem(QStringLiteral("the copy from %1 to %2 was stopped at %3: it would pass %4 in all, "
                                   "far more than a configuration holds")
                        .arg(m_source, m_target, from.path(), QLocale::c().formattedDataSize(m_options.largestTotalBytes)));
            break;
        }
    }

    const QString m_source;
    const QString m_target;
    const FolderCopyOptions &m_options;
    // Empty unless the target lies inside the source.
    QString m_leftOutFolder;
    qint64 m_bytesCopied = 0;
    bool m_overBound = false;
    bool m_stopReported = false;
    FolderCopyResult m_result;
};

} // namespace

FolderCopyResult copyFolderTree(const QString &source, const QString &target, const FolderCopyOptions &options)
{
    return TreeCopy(source, target, options).run();
}

} // namespace brindle
