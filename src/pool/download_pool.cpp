/*
 * Runs a manager thread that starts one PoolItem thread per entry, paces the starts, and counts
 * each ending in threadDone, which the dispatcher runs in the main thread. Counters are atomics;
 * the lists, the current address and the change count sit under m_mutex, and noteChange wakes
 * waiters on m_changed. The order is: resume starts the manager; each item fetches, then itemEnded
 * hands it to the main thread; threadDone updates the lists and counts; the manager reaps ended
 * items and decides whether to start, hold or stop. At the end it writes the record and sets
 * finished. The destructor stops the manager, joins it, then joins every item.
 */
#include "pool/download_pool.h"

#include "common/log.h"
#include "common/text_utils.h"
#include "platform/dispatcher/dispatcher.h"
#include "pool/stored_files.h"

#include <unistd.h>

#include <utility>

namespace brindle {

namespace {

// With no pass length (pacing zero) the manager waits for an item to end instead,
// looking at its stop request at least this often.
constexpr std::chrono::milliseconds kIdleCheck{50};

QString faultText(const std::exception &e)
{
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// E.g. subject "a.jpg" and problem "timeout" give "a.jpg could not be stored: timeout".
QString ItemFailure::line() const
{
    return QStringLiteral("%1 could not be stored: %2").arg(subject, problem);
}

// ---- PoolItem --------------------------------------------------------------------

PoolItem::PoolItem(DownloadPool &pool, const PoolKind &kind, PoolEntry entry)
    : m_pool(pool), m_kind(kind), m_entry(std::move(entry))
{
}

// Joining here keeps the object alive for as long as its thread uses this.
PoolItem::~PoolItem()
{
    join();
}

void PoolItem::start()
{
    m_thread = std::thread([this] { run(); });
}

void PoolItem::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void PoolItem::run()
{
    // The Linux thread id is stored before fetching, so log lines can name the thread.
    m_threadId.store(long(::gettid()));
    // Any exception from fetch becomes an Error result, so itemEnded is reached on every path.
    try {
        m_result = m_kind.fetch(m_entry);
    } catch (const std::exception &e) {
        logFetchFault(faultText(e));
        m_result = ItemResult::failed(DownloadStatus::Error, {}, faultText(e));
    } catch (...) {
        logFetchFault(QStringLiteral("an error of unknown kind"));
        m_result = ItemResult::failed(DownloadStatus::Error, {}, QStringLiteral("an error of unknown kind"));
    }
    m_pool.itemEnded(*this);
    if (m_pool.m_rules.logsItemThreads)
        log(QStringLiteral("Destroying Thread with ID = ") + QString::number(threadId()));
    // Set last, after the log line reads threadId, so the reap that destroys and joins the item
    // only picks items whose run has nothing left to do.
    m_ended.store(true);
}

void PoolItem::logFetchFault(const QString &reason) const
{
    const QString &line = m_pool.m_rules.fetchFaultLine;
    // With no configured prefix, one combined line is logged; otherwise two lines: prefix plus
    // address, then the reason.
    if (line.isEmpty()) {
        log(QStringLiteral("Download of %1 failed: %2").arg(m_entry.address, reason));
        return;
    }
    log(line + m_entry.address);
    log(reason);
}

// ---- DownloadPool ----------------------------------------------------------------

DownloadPool::DownloadPool(const PoolKind &kind, QList<PoolEntry> entries, QString folder, PoolRules rules,
                           Dispatcher &dispatcher, PoolRecord record)
    : m_kind(kind),
      m_entries(std::move(entries)),
      m_folder(std::move(folder)),
      m_rules(std::move(rules)),
      m_dispatcher(dispatcher),
      m_record(std::move(record))
{
}

DownloadPool::~DownloadPool()
{
    // The stop request makes the manager's loop leave at its next pass, so the join returns;
    // clearing m_items then joins the item threads.
    terminate();
    if (m_manager.joinable())
        m_manager.join();
    m_items.clear(); // each waits for its thread
    m_record.flush(); // what late items queued, on disk before the pool is gone
}

void DownloadPool::resume()
{
    {
        std::lock_guard lock(m_startMutex);
        // m_startMutex makes the manager start at most once, and never again after it has
        // finished; later calls only unpause.
        if (!m_manager.joinable() && !m_finished.load())
            m_manager = std::thread([this] { run(); });
    }
    m_paused.store(false);
    // Wakes a pass-less waitPass; with a pass length, that wait ends only on stop or timeout.
    noteChange();
}

void DownloadPool::suspend()
{
    m_paused.store(true);
}

void DownloadPool::terminate()
{
    m_stop.store(true);
    noteChange();
}

void DownloadPool::statusCounts(int &started, int &count) const
{
    started = m_nextIndex.load();
    count = itemCount();
}

int DownloadPool::endedWith(DownloadStatus status) const
{
    // A status outside the array reads as 0.
    const auto index = std::size_t(status);
    return index < m_statusCounts.size() ? m_statusCounts[index].load() : 0;
}

QString DownloadPool::currentUrl() const
{
    std::lock_guard lock(m_mutex);
    return m_currentUrl;
}

QStringList DownloadPool::doneList() const
{
    std::lock_guard lock(m_mutex);
    return m_doneList;
}

QList<ItemFailure> DownloadPool::takeFailures()
{
    std::lock_guard lock(m_mutex);
    // Returns the failures and empties the list, so each is handed out once.
    return std::exchange(m_failures, {});
}

QStringList DownloadPool::nameList() const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    for (const RecordValue &k : m_recordKeys)
        names.append(k.key);
    return names;
}

void DownloadPool::waitForChange(std::chrono::milliseconds atMost) const
{
    std::unique_lock lock(m_mutex);
    const quint64 seen = m_changes;
    // The baseline is read under the lock, so an ending that arrives just after the call still
    // wakes the wait.
    m_changed.wait_for(lock, atMost, [&] { return m_changes != seen || m_finished.load(); });
}

void DownloadPool::noteChange()
{
    {
        std::lock_guard lock(m_mutex);
        // Incremented under the lock so a waiter's predicate cannot miss it; the notification
        // follows the unlock.
        ++m_changes;
    }
    m_changed.notify_all();
}

void DownloadPool::itemEnded(PoolItem &item)
{
    // If the hand-over throws, the item is counted as done right here so m_running can reach 0 and
    // the loop can end; its status, success and failure entries are then not recorded.
    try {
        m_dispatcher.runInMainThread([this, &item] { threadDone(item); });
    } catch (const std::exception &e) {
        // The handler itself never throws: the hand-over failed. Count the item here.
        log(QStringLiteral("The end of %1 could not be handed over: %2").arg(item.entry().address, faultText(e)));
        m_done.fetch_add(1);
        m_running.fetch_sub(1);
        noteChange();
    }
}

void DownloadPool::threadDone(PoolItem &item)
{
    const ItemResult &result = item.result();
    const DownloadStatus status = result.status;
    // Completed and Ok are successes; WithoutDups counts as neither success nor failure; every
    // other status adds a failure.
    if (status == DownloadStatus::Completed || status == DownloadStatus::Ok) {
        {
            std::lock_guard lock(m_mutex);
            m_doneList.append(item.entry().address);
            // The record section falls back to the pool's folder when the result names none.
            if (!result.recordKey.isEmpty())
                m_recordKeys.append({result.recordSection.isEmpty() ? m_folder : result.recordSection,
                                     result.recordKey, QString()});
        }
        // At once, not with the keys after the loop: a run cut short still tells the
        // next one what it stored.
        if (!result.storedPath.isEmpty())
            m_record.write({StoredFiles::storedLine(m_folder, item.entry().address, result.storedPath,
                                                    result.storedSize)});
        m_success.fetch_add(1);
    } else if (status != DownloadStatus::WithoutDups) {
        std::lock_guard lock(m_mutex);
        // Falls back to the entry's address for the subject and to the status text for the
        // problem.
        m_failures.append({result.subject.isEmpty() ? item.entry().address : result.subject,
                           result.problem.isEmpty() ? statusText(status) : result.problem, result.archiveUnwritable});
    }
    // holdOnBlocked in the manager's loop reads this.
    m_lastStatus.store(status);
    m_statusCounts[std::size_t(status)].fetch_add(1);
    if (m_rules.logsItemThreads)
        log(QStringLiteral("Completed  for Handle ") + QString::number(item.threadId()));
    // m_running drops only after the lists and counts are updated, so a manager that sees 0
    // running finds every ending recorded.
    m_done.fetch_add(1);
    m_running.fetch_sub(1);
    noteChange();
}

void DownloadPool::run()
{
    // With no entries the loop is skipped: the record is written and the pool finishes at once.
    const int count = itemCount();
    bool startedLastPass = false;
    while (count > 0) {
        waitPass(startedLastPass);
        startedLastPass = false;
        // Ended items are freed before each decision, so m_items holds only unfinished items.
        reapEndedItems();
        const bool stop = m_stop.load();
        // stopEndsAtOnce leaves the loop even while items still run.
        if (stop && m_rules.stopEndsAtOnce)
            break;
        const int running = m_running.load();
        // While the last ending was Blocked, nothing starts; e.g. item 3 ends Blocked with none
        // running, so the loop ends even with entries left.
        if (m_rules.holdOnBlocked && m_lastStatus.load() == DownloadStatus::Blocked) {
            if (stop) {
                log(QStringLiteral("Terminate on Zeroth  break"));
                break;
            }
            if (running == 0)
                break;
        } else if (m_nextIndex.load() >= count) {
            if (stop) {
                log(QStringLiteral("Terminate on first break"));
                break;
            }
            if (running == 0)
                break;
        } else if (running + 1 > m_rules.maxRunning || !mayStartNow()) {
            if (stop)
                break;
        } else {
            startItem();
            startedLastPass = true;
            if (m_stop.load())
                break;
        }
        // Counts only passes that did not break out.
        m_passes.fetch_add(1);
    }
    // The record is written before finished is set, so a finished pool has written it.
    writeRecord();
    m_finished.store(true);
    noteChange();
}

bool DownloadPool::mayStartNow() const
{
    // m_nextStartAt starts at the clock's epoch, so the first start needs no wait.
    return !m_paused.load() && Clock::now() >= m_nextStartAt;
}

void DownloadPool::waitPass(bool startedLastPass)
{
    std::unique_lock lock(m_mutex);
    if (m_rules.pass.count() > 0) {
        // A pass length is always waited in full unless stop is requested; item endings do not
        // shorten it.
        m_changed.wait_for(lock, m_rules.pass, [this] { return m_stop.load(); });
    } else if (!startedLastPass || Clock::now() < m_nextStartAt) {
        // No pass to wait: wait for an item to end (or the start delay to pass) instead.
        auto until = Clock::now() + kIdleCheck;
        // Wakes at the start delay if it comes before kIdleCheck; e.g. a delay ending in 20 ms
        // wakes after 20 ms, not 50 ms.
        if (m_nextStartAt > Clock::now() && m_nextStartAt < until)
            until = m_nextStartAt;
        m_changed.wait_until(lock, until, [this] { return m_changes != m_seenChanges || m_stop.load(); });
    }
    // Changes up to now count as seen, so only later endings end the next pass-less wait.
    m_seenChanges = m_changes;
}

void DownloadPool::startItem()
{
    // The loop only gets here with m_nextIndex below the count.
    const PoolEntry &entry = m_entries.at(m_nextIndex.load());
    {
        std::lock_guard lock(m_mutex);
        m_currentUrl = entry.address;
    }
    const QString line = m_kind.startLine(entry);
    if (!line.isEmpty())
        log(line);
    // The completion handler is the pool's own, in place before the item starts.
    auto item = std::make_unique<PoolItem>(*this, m_kind, entry);
    // Counted as running before the thread exists, so a fast ending cannot push m_running below
    // its true value.
    m_running.fetch_add(1);
    m_nextIndex.fetch_add(1);
    item->start();
    // Kept until reaped or destroyed, since destroying the item joins its thread.
    m_items.push_back(std::move(item));
    // A zero start delay leaves m_nextStartAt in the past, so starts are not spaced.
    if (m_rules.startDelay.count() > 0)
        m_nextStartAt = Clock::now() + m_rules.startDelay;
}

void DownloadPool::reapEndedItems()
{
    std::erase_if(m_items, [](const std::unique_ptr<PoolItem> &item) { return item->ended(); });
}

void DownloadPool::writeRecord()
{
    QList<RecordValue> keys;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock so the record is written without holding it.
        keys = m_recordKeys;
    }
    // An invalid record gets nothing written, not even a flush.
    if (!m_record.isValid())
        return;
    // With no keys, only the values written at once by threadDone are flushed.
    if (keys.isEmpty()) {
        m_record.flush(); // the items' own values (sizes) are written by now
        return;
    }
    if (!m_rules.recordLine.isEmpty())
        log(m_rules.recordLine);
    m_record.markDone(keys);
    if (!m_record.flush())
        log(QStringLiteral("The record %1 of %2 is incomplete").arg(m_record.path(), m_folder));
}

} // namespace brindle
