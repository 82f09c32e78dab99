#pragma once

#include "common/download_status.h"
#include "pool/pool_kind.h"
#include "pool/pool_record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace brindle {

class Dispatcher;
class DownloadPool;

// One entry of a pool, fetched in a thread of its own. Created by the manager, which
// hands it to its completion handler (DownloadPool::threadDone, in the main thread)
// once the work has ended. Every item ends with a status; nothing escapes it.
class PoolItem {
public:
    PoolItem(DownloadPool &pool, const PoolKind &kind, PoolEntry entry);
    ~PoolItem(); // waits for the item's thread
    PoolItem(const PoolItem &) = delete;
    PoolItem &operator=(const PoolItem &) = delete;

    void start();
    const PoolEntry &entry() const { return m_entry; }
    // How the work ended; read it once the work is over (in the completion handler).
    const ItemResult &result() const { return m_result; }
    DownloadStatus status() const { return m_result.status; }
    // The item thread's id as the system knows it (0 before the thread ran).
    long threadId() const { return m_threadId.load(); }
    // True once the work and the completion handler have run.
    bool ended() const { return m_ended.load(); }
    void join();

private:
    void run();
    void logFetchFault(const QString &reason) const;

    DownloadPool &m_pool;
    const PoolKind &m_kind;
    const PoolEntry m_entry;
    ItemResult m_result;
    std::atomic<long> m_threadId{0};
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

// A download pool: a manager thread that starts one item per entry of a list, never
// more than PoolRules::maxRunning at once, counts how they end, and writes the
// group's record of what was fetched once its loop is over. The section's worker
// creates it, resumes it, polls it, may suspend and resume it, asks it to stop,
// waits until it has wound down and then frees it.
//
// The manager's loop, one pass after another: wait the pass; then (Files) no start
// while the last finished item was Blocked, or once every item has started, or while
// maxRunning items run; otherwise start the next item. It ends when every item has
// started and none runs, or at the pass after a stop request; items already running
// are not interrupted, and their completion handlers still count them. Suspending
// only holds back new starts.
//
// The counters are written by the manager thread and by the completion handlers (in
// the main thread, through the dispatcher) and read by the worker: all are atomic;
// the lists are guarded by a lock.
//
// Destroy a pool only once it has wound down (finished() and runningCount() 0), and
// not in the main thread while items may still run: their completion handlers need it.
class DownloadPool {
public:
    DownloadPool(const PoolKind &kind, QList<PoolEntry> entries, QString folder, PoolRules rules,
                 Dispatcher &dispatcher, PoolRecord record = {});
    ~DownloadPool(); // asks the manager to stop and waits for it and every item
    DownloadPool(const DownloadPool &) = delete;
    DownloadPool &operator=(const DownloadPool &) = delete;

    // Starts the manager thread; after suspend(), lets it start items again.
    void resume();
    // Holds back new starts until resume(); running items go on.
    void suspend();
    // Asks the manager to stop: no further item starts, its loop ends at the next pass.
    void terminate();

    int itemCount() const { return int(m_entries.size()); }
    // Items started (the number of the file being fetched) and the item count.
    void statusCounts(int &started, int &count) const;
    // The status of the item that finished last; Completed before any did.
    DownloadStatus lastStatus() const { return m_lastStatus.load(); }
    // True once the loop is over and the record is written (or failed).
    bool finished() const { return m_finished.load(); }
    int runningCount() const { return m_running.load(); }
    int doneCount() const { return m_done.load(); }
    int nextIndex() const { return m_nextIndex.load(); }
    // The passes the manager's loop has finished so far (for those who watch it work).
    int passCount() const { return m_passes.load(); }
    // Items that ended Completed or Ok (the entries of the done list).
    int successCount() const { return m_success.load(); }
    // Items that ended with the status.
    int endedWith(DownloadStatus status) const;
    // The address of the item started last.
    QString currentUrl() const;
    // Addresses of the items that ended Completed or Ok, in the order they finished.
    QStringList doneList() const;
    // Record keys of those items, in the same order.
    QStringList nameList() const;
    // The items that ended without storing their file since the last call, in the
    // order they ended.
    QList<ItemFailure> takeFailures();
    const QString &folder() const { return m_folder; }

    // Waits until an item ends, the pool finishes, or atMost has passed.
    void waitForChange(std::chrono::milliseconds atMost) const;

    // The completion handler of every item, run in the main thread. Never throws.
    void threadDone(PoolItem &item);

private:
    friend class PoolItem;
    using Clock = std::chrono::steady_clock;

    // The item's work is over: run the completion handler in the main thread.
    void itemEnded(PoolItem &item);
    void run();
    void waitPass(bool startedLastPass);
    bool mayStartNow() const;
    void startItem();
    void reapEndedItems();
    void writeRecord();
    void noteChange();

    const PoolKind &m_kind;
    const QList<PoolEntry> m_entries;
    const QString m_folder;
    const PoolRules m_rules;
    Dispatcher &m_dispatcher;
    PoolRecord m_record;

    std::atomic<int> m_running{0};
    std::atomic<int> m_done{0};
    std::atomic<int> m_nextIndex{0};
    std::atomic<int> m_success{0};
    std::atomic<int> m_passes{0};
    std::atomic<DownloadStatus> m_lastStatus{DownloadStatus::Completed};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused{false};
    std::array<std::atomic<int>, kDownloadStatusCount> m_statusCounts{};

    mutable std::mutex m_mutex; // guards the lists, the current address and the change count
    mutable std::condition_variable m_changed;
    quint64 m_changes = 0;
    QString m_currentUrl;
    QStringList m_doneList;
    QList<RecordValue> m_recordKeys;
    QList<ItemFailure> m_failures;

    // The manager thread's own.
    std::vector<std::unique_ptr<PoolItem>> m_items;
    Clock::time_point m_nextStartAt{};
    quint64 m_seenChanges = 0;

    std::mutex m_startMutex;
    std::thread m_manager;
};

} // namespace brindle
