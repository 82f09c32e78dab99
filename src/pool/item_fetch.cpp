/*
 * Carries out the steps of a pool item's fetch and turns failures into ItemResult values. A file
 * fetch first tests whether another program holds the local file locked, then runs the
 * FileTransfer, reads the remote size from the answer's raw headers and passes a stored file to
 * the viewer. Only a folder that cannot be made, or a local-file error that meansArchiveUnwritable
 * accepts, marks the archive unwritable. Page fetches retry with growing time-outs.
 */
#include "pool/item_fetch.h"

#include "common/log.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace brindle {

namespace {

constexpr int kPageAttempts = 6;
// This is added to the request's time-out before each attempt after the first, so with 30 seconds
// the attempts wait 30, 50, 70, 90, 110 and 130 seconds.
constexpr qint64 kRetryStepMs = 20000;

qint64 millisecondsOf(int seconds)
{
    // The value is widened before multiplying so that a large number of seconds cannot overflow
    // int.
    return qint64(seconds) * 1000;
}

// An fcntl write lock held through another open file description.
bool hasWriteLock(int fd)
{
    struct flock query {};
    query.l_type = F_RDLCK; // conflicts with write locks only
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 0; // the whole file
    // F_OFD_GETLK reports a lock held through another open file description that would conflict
    // with the query, and sets l_type to F_UNLCK when none would; a failing call counts as no
    // lock.
    if (::fcntl(fd, F_OFD_GETLK, &query) != 0)
        return false;
    return query.l_type != F_UNLCK;
}

bool hasExclusiveFlock(int fd)
{
    // A shared flock succeeds unless another open file holds an exclusive one, and it is released
    // at once; only EWOULDBLOCK counts as locked, so any other error reads as unlocked.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

} // namespace

qint64 parseContentLength(const QByteArray &rawHeaders)
{
    qint64 length = -1;
    for (const QByteArray &raw : rawHeaders.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.toLower().startsWith("content-length:"))
            continue;
        bool ok = false;
        const qint64 value = line.mid(line.indexOf(':') + 1).trimmed().toLongLong(&ok, 10);
        // Every matching line overwrites the result, so the last one counts: "Content-Length: 10"
        // followed by "Content-Length: x" gives -1.
        length = ok ? value : -1;
    }
    return length;
}

qint64 probeRemoteSize(FileTransfer &transfer, const QString &address, const QString &referrer, int timeOutSeconds)
{
    const FileTransfer::Answer answer = transfer.headers({address, referrer, millisecondsOf(timeOutSeconds)});
    return answer.ok ? parseContentLength(answer.rawHeaders) : -1;
}

FileFetch getPageToFile(FileTransfer &transfer, const QString &address, const QString &localPath,
                        const QString &referrer, int timeOutSeconds, const ViewerHandOff &viewer)
{
    FileFetch fetch;
    // A locked file returns before any transfer, with statusCode 0, so the other program's file is
    // never written.
    if (QFileInfo::exists(localPath) && isFileLocked(localPath)) {
        fetch.outcome = FileFetch::Outcome::Locked;
        return fetch;
    }
    const FileTransfer::Answer answer = transfer.toFile({address, referrer, millisecondsOf(timeOutSeconds)}, localPath);
    fetch.statusCode = answer.statusCode;
    if (!answer.ok) {
        fetch.errorCode = answer.errorCode;
        fetch.fault = answer.fault;
        return fetch;
    }
    fetch.outcome = FileFetch::Outcome::Fetched;
    fetch.remoteSize = parseContentLength(answer.rawHeaders);
    if (viewer)
        viewer(localPath);
    return fetch;
}

bool meansArchiveUnwritable(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
    case EACCES:
    case EPERM:
    case ENOTDIR:
    case ENOENT:
        return true;
    default:
        return false;
    }
}

std::optional<ItemResult> folderFailure(const SafePath &path, const QString &subject)
{
    if (!path.isValid())
        return ItemResult::failed(DownloadStatus::Error, subject, path.error());
    QString problem;
    // A folder that cannot be made marks the archive unwritable, while an invalid path fails this
    // item alone.
    if (!path.makeFolders(false, &problem))
        return ItemResult::failed(DownloadStatus::Error, subject, problem, true);
    return std::nullopt;
}

void noteStoredFile(ItemResult &result, const SafePath &groupFolder, const SafePath &file)
{
    // The trailing slash keeps a sibling such as /a/bc from matching the group /a/b; with /a/b and
    // /a/b/p/1.jpg, storedPath becomes p/1.jpg.
    const QString folder = groupFolder.path() + QLatin1Char('/');
    if (!groupFolder.isValid() || !file.path().startsWith(folder))
        return;
    const QFileInfo info(file.path());
    if (!info.isFile())
        return;
    result.storedPath = file.path().mid(folder.size());
    result.storedSize = info.size();
}

ItemResult fetchFailure(const FileFetch &fetch, const QString &subject, DownloadStatus status)
{
    ItemResult result = ItemResult::failed(status, subject, fetch.problem(),
                                           fetch.fault == TransferFault::LocalFile && meansArchiveUnwritable(fetch.errorCode));
    result.errorCode = fetch.errorCode;
    return result;
}

DownloadStatus pictureFetchStatus(const FileFetch &fetch)
{
    // Status codes are tested before the outcome, so a failed fetch that answered 403 still ends
    // Blocked, and a stored 206 ends Error.
    if (fetch.statusCode == 403)
        return DownloadStatus::Blocked;
    if (fetch.statusCode == 404)
        return DownloadStatus::NotAvailable;
    if (fetch.outcome == FileFetch::Outcome::Fetched && fetch.statusCode == 200)
        return DownloadStatus::Ok;
    return DownloadStatus::Error;
}

FileTransfer::Answer getPageWithRetries(FileTransfer &transfer, const QString &address, const QString &referrer,
                                        int timeOutSeconds)
{
    FileTransfer::Request request{address, referrer, millisecondsOf(timeOutSeconds)};
    FileTransfer::Answer answer;
    for (int attempt = 1; attempt <= kPageAttempts; ++attempt) {
        if (attempt > 1) {
            log(QStringLiteral("Retrying for PDLItem"));
            request.timeoutMs += kRetryStepMs;
        }
        answer = transfer.page(request);
        // answer keeps the latest attempt, so six failures return the sixth answer.
        if (answer.ok || answer.fault == TransferFault::SignInPage || answer.fault == TransferFault::LeftService)
            break;
    }
    return answer;
}

bool isFileLocked(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool locked = hasWriteLock(fd) || hasExclusiveFlock(fd);
    ::close(fd);
    return locked;
}

} // namespace brindle
