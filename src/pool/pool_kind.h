#pragma once

#include "common/download_status.h"

#include <QString>

#include <chrono>

namespace brindle {

// One entry of a pool's list: what one item fetches.
struct PoolEntry {
    QString address; // the file's address, or the address of the page that shows it
    QString name;    // the name the section's page lists it under; empty when the address names it
    QString id;      // the service's id of the entry; empty when it has none
};

// How one item ended.
struct ItemResult {
    DownloadStatus status = DownloadStatus::Error;
    int errorCode = 0;     // of a failed transfer: an errno value or the HTTP status
    QString recordKey;     // the entry's key in the group's record once it succeeded; empty: none
    QString recordSection; // the record section of that key; empty: the pool's folder
    // Of an item that was not stored: what it is (the file's name or address; empty:
    // the entry's address) and why, as the user reads them.
    QString subject;
    QString problem;
    // The archive itself could not be written (a folder that cannot be made, a full
    // disk): nothing more of the group can be stored.
    bool archiveUnwritable = false;
    // Of an item that stored its file: the file's path below the group's section
    // folder and its size, for the record of what the archive holds (StoredFiles).
    QString storedPath;
    qint64 storedSize = -1;

    static ItemResult failed(DownloadStatus status, QString subject, QString problem, bool archiveUnwritable = false)
    {
        ItemResult result;
        result.status = status;
        result.subject = std::move(subject);
        result.problem = std::move(problem);
        result.archiveUnwritable = archiveUnwritable;
        return result;
    }
};

// True for the ends that store what the item stands for, or find it unchanged.
inline bool itemSucceeded(DownloadStatus status)
{
    return status == DownloadStatus::Completed || status == DownloadStatus::Ok || status == DownloadStatus::WithoutDups;
}

// An item that was not stored, as the run reports it.
struct ItemFailure {
    QString subject;
    QString problem;
    bool archiveUnwritable = false;

    // "SUBJECT could not be stored: PROBLEM"
    QString line() const;
};

// What sets the pools apart besides the work of their items, as data.
struct PoolRules {
    int maxRunning = 1;                      // items that may run at once
    std::chrono::milliseconds pass{500};     // the manager's pass: a wait, then the tests
    // True: a stop request ends the loop before the pass's tests (the attachment and
    // photo pools). False: the tests run first and say why the loop ended (Files).
    bool stopEndsAtOnce = true;
    // No item starts while the item that finished last ended Blocked (Files).
    bool holdOnBlocked = false;
    // "Completed  for Handle " and "Destroying Thread with ID = " in the log (the
    // attachment and photo pools).
    bool logsItemThreads = true;
    // Written to the log as the record is written (empty: nothing).
    QString recordLine;
    // When an item's fetch throws: this text followed by the entry's address, then the
    // reason on a line of its own (the attachment and photo pools). Empty: one line,
    // "Download of ADDRESS failed: REASON".
    QString fetchFaultLine;
    // The wait after starting an item before the next may start (0: none).
    std::chrono::milliseconds startDelay{0};
};

// The work one kind of pool does per item; the manager (DownloadPool) is the same for
// every kind. fetch() runs in the item's own thread, several at once when the pool
// allows it, so it reads shared state only and keeps its own per call.
class PoolKind {
public:
    virtual ~PoolKind() = default;

    // Fetches one entry. Should not throw; an exception ends the item Error.
    virtual ItemResult fetch(const PoolEntry &entry) const = 0;

    // A log line written as the manager starts the entry's item; empty for none.
    virtual QString startLine(const PoolEntry &) const { return {}; }
};

} // namespace brindle
