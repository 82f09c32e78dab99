#pragma once

#include "common/download_status.h"
#include "platform/files/safe_path.h"
#include "pool/file_transfer.h"
#include "pool/pool_kind.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace brindle {

// The steps a pool item is made of, shared by every kind of pool.

// Hands a file that has just been stored to the picture viewer (empty: no viewer).
using ViewerHandOff = std::function<void(const QString &localPath)>;

// The last "Content-Length:" line of raw headers (name without regard to case), read
// as a decimal number; -1 when there is none or its value is not a whole number.
qint64 parseContentLength(const QByteArray &rawHeaders);

// The size the server gives for a file, asking for its headers alone; -1 when no
// answer came or it names no size.
qint64 probeRemoteSize(FileTransfer &transfer, const QString &address, const QString &referrer, int timeOutSeconds);

// How a file fetch ended.
struct FileFetch {
    enum class Outcome {
        Fetched, // the file is stored
        Locked,  // the local file is held by another program: not touched, not fetched
        Failed,  // nothing stored; errorCode says why
    };
    Outcome outcome = Outcome::Failed;
    int statusCode = 0;     // of the final answer; 0 when none came
    int errorCode = 0;      // of a failure
    TransferFault fault = TransferFault::None; // of a failure
    qint64 remoteSize = -1; // Content-Length of a fetched file, -1 when it gave none

    // Why a Failed fetch failed, as the user reads it ("HTTP 404", "sign-in page", ...).
    QString problem() const
    {
        return outcome == Outcome::Locked ? QStringLiteral("held by another program") : transferFaultText(fault, errorCode);
    }
};

// Fetches address into localPath (whose folder exists) with the time-out in seconds.
// A file that is stored is handed to the viewer. A transfer that fails or breaks off
// leaves an earlier file of that name as it was and nothing else behind.
FileFetch getPageToFile(FileTransfer &transfer, const QString &address, const QString &localPath,
                        const QString &referrer, int timeOutSeconds, const ViewerHandOff &viewer);

// True for a system error that says the archive cannot take files at all (a full or
// read-only disk, no permission, a folder that is not one) rather than that one file
// cannot be written.
bool meansArchiveUnwritable(int error);

// The end of an item whose file's folders cannot be had: a name the path guard refuses
// ends the item alone; a folder that cannot be made means the archive cannot be
// written. Nothing when the folders are there (they are made).
std::optional<ItemResult> folderFailure(const SafePath &path, const QString &subject);

// Notes in result the file the item stored (below groupFolder) and its size, so the
// record can tell a later run that the archive holds it.
void noteStoredFile(ItemResult &result, const SafePath &groupFolder, const SafePath &file);

// The end of an item whose fetch failed, with the fetch's reason; status is the
// item's status (Error unless the section tells 403 and 404 apart).
ItemResult fetchFailure(const FileFetch &fetch, const QString &subject, DownloadStatus status = DownloadStatus::Error);

// How a picture item (attachments, current photo pages) ends after its file fetch:
// 403 Blocked, 404 NotAvailable, a stored 200 Ok, anything else Error.
DownloadStatus pictureFetchStatus(const FileFetch &fetch);

// Fetches a page into memory: up to six attempts, the first with the time-out in
// seconds, each later one with 20 seconds more than the one before. The first
// attempt that succeeds ends the series, and so does an answer that asking again
// cannot mend (a sign-in page, a redirect off the service's hosts); the last answer
// is returned.
FileTransfer::Answer getPageWithRetries(FileTransfer &transfer, const QString &address, const QString &referrer,
                                        int timeOutSeconds);

// True when another program holds the file locked for writing. On Linux a file is
// "locked" when another open file (of this or another process) holds a write lock on
// it: an fcntl record lock (POSIX or open-file-description) of any range, or an
// exclusive flock(). A file that does not exist or cannot be opened is not locked.
bool isFileLocked(const QString &path);

} // namespace brindle
