// The pool's manager: scheduling, stop, suspend, the start delay, the counters and
// the record, with a kind whose items the test lets finish one by one.
#include "platform/dispatcher/dispatcher.h"
#include "pool/download_pool.h"
#include "pool/pool_record.h"

#include "support/log_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brindle {
namespace {

using namespace std::chrono_literals;

// Bounds every wait in these tests, so a pool that never reaches the expected state fails the test
// instead of hanging it.
constexpr auto kWaitLimit = 20s;

// Items that run until the test releases them, ending with the status the test chose.
class GatedKind final : public PoolKind {
public:
    std::map<QString, DownloadStatus> statuses; // default Ok
    // Addresses whose fetch throws, once released, instead of returning a result.
    std::set<QString> throwing;

    // Runs on the pool's item threads. It notes the start and the running peak, then blocks until
    // its own address or every address is released. The running count drops before any throw, so a
    // throwing item still leaves the count right.
    ItemResult fetch(const PoolEntry &entry) const override
    {
        std::unique_lock lock(m_mutex);
        m_started.push_back(entry.address);
        m_peak = std::max(m_peak, ++m_running);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_releaseAll || m_released.count(entry.address); });
        --m_running;
        if (throwing.count(entry.address))
            throw std::runtime_error("broken item");
        ItemResult result;
        const auto it = statuses.find(entry.address);
        result.status = it == statuses.end() ? DownloadStatus::Ok : it->second;
        // The record key is the address plus ".key", which the record and nameList checks look
        // for.
        result.recordKey = entry.address + QStringLiteral(".key");
        return result;
    }

    // A release for an address that has not started yet is kept, so that item runs straight
    // through once it starts.
    void release(const QString &address)
    {
        std::lock_guard lock(m_mutex);
        m_released.insert(address);
        m_changed.notify_all();
    }
    void releaseAll()
    {
        std::lock_guard lock(m_mutex);
        m_releaseAll = true;
        m_changed.notify_all();
    }
    // Returns false when fewer than count items started within the wait limit.
    bool waitStarted(int count) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWaitLimit, [&] { return int(m_started.size()) >= count; });
    }
    QStringList started() const
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    int peak() const
    {
        std::lock_guard lock(m_mutex);
        return m_peak;
    }

private:
    // One mutex and condition guard every field; the fields fetch changes are mutable because
    // fetch is const.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable QStringList m_started;
    mutable int m_running = 0;
    mutable int m_peak = 0;
    std::set<QString> m_released;
    bool m_releaseAll = false;
};

QList<PoolEntry> entries(const QStringList &addresses)
{
    QList<PoolEntry> list;
    for (const QString &a : addresses)
        list.append(PoolEntry{a, {}, {}});
    return list;
}

// With filesStyle true these are the files pool's rules: a stop does not end at once, a Blocked
// result holds back later starts, and item threads are not logged. false flips all three, as in
// the attachment and photo pools. The pass interval is zero.
PoolRules rules(int maxRunning, bool filesStyle = true)
{
    PoolRules r;
    r.maxRunning = maxRunning;
    r.pass = 0ms;
    r.stopEndsAtOnce = !filesStyle;
    r.holdOnBlocked = filesStyle;
    r.logsItemThreads = !filesStyle;
    return r;
}

// Polls every 2 ms until the condition holds, and gives up with false after the wait limit.
template <typename Condition>
bool eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + kWaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class DownloadPoolTest : public ::testing::Test {
protected:
    // A fresh PoolRecord on record.ini in the test folder; each call makes a new one.
    PoolRecord record() const { return PoolRecord(SafePath::below(m_dir.path(), {QStringLiteral("record.ini")})); }
    QString recordText() const
    {
        QFile file(m_dir.filePath(QStringLiteral("record.ini")));
        // Empty when the pool never wrote the file.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    InlineDispatcher m_dispatcher;
    GatedKind m_kind;
};

TEST_F(DownloadPoolTest, PoolOfOneRunsStrictlyInOrderAndStartedRunsOneAhead)
{
    DownloadPool pool(m_kind, entries({"a", "b", "c"}), QStringLiteral("/"), rules(1), m_dispatcher, record());
    pool.resume();
    ASSERT_TRUE(m_kind.waitStarted(1));
    int started = 0;
    int count = 0;
    // started counts the items begun so far, including a while it still runs; count is all three.
    pool.statusCounts(started, count);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(pool.doneCount(), 0);
    EXPECT_EQ(pool.currentUrl(), QStringLiteral("a"));

    m_kind.release(QStringLiteral("a"));
    ASSERT_TRUE(m_kind.waitStarted(2));
    pool.statusCounts(started, count);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(pool.doneCount(), 1);

    // c is released before b. It has not started yet, so its release waits, and the pool of one
    // still starts b before c.
    m_kind.release(QStringLiteral("c"));
    m_kind.release(QStringLiteral("b"));
    ASSERT_TRUE(eventually([&] { return pool.finished(); }));
    EXPECT_EQ(m_kind.started(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(pool.doneList(), QStringList({"a", "b", "c"}));
    // A peak of one shows no two items ever ran together.
    EXPECT_EQ(m_kind.peak(), 1);
    EXPECT_EQ(pool.successCount(), 3);
    EXPECT_EQ(pool.runningCount(), 0);
    EXPECT_EQ(pool.lastStatus(), DownloadStatus::Ok);
}

TEST_F(DownloadPoolTest, StopWhileTwoRunStartsNoThirdAndCountsBoth)
{
    test::LogCapture logs;
    DownloadPool pool(m_kind, entries({"a", "b", "c"}), QStringLiteral(" /Docs/ "), rules(2), m_dispatcher, record());
    pool.resume();
    ASSERT_TRUE(m_kind.waitStarted(2));
    // Terminates while a and b are both still blocked inside fetch.
    pool.terminate();
    ASSERT_TRUE(eventually([&] { return pool.finished(); })) << "the loop ends while items still run";
    // Both still run after the loop has ended; releasing them below lets them finish and be
    // counted.
    EXPECT_EQ(pool.runningCount(), 2);

    m_kind.releaseAll();
    ASSERT_TRUE(eventually([&] { return pool.runningCount() == 0; }));
    QStringList started = m_kind.started();
    started.sort(); // two items start at once: either may be first to run
    EXPECT_EQ(started, QStringList({"a", "b"}));
    // nextIndex 2 shows c was never begun.
    EXPECT_EQ(pool.nextIndex(), 2);
    EXPECT_EQ(pool.doneCount(), 2);
    EXPECT_EQ(pool.successCount(), 2);
    // The record was written as the loop ended, when neither had finished.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("record.ini"))));
    // With files-style rules this stop writes no first-break log line.
    EXPECT_EQ(logs.count(QStringLiteral("Terminate on first break")), 0);
}

TEST_F(DownloadPoolTest, RecordHoldsTheFolderSectionTrimmed)
{
    // Released before the pool starts, so every fetch returns at once.
    m_kind.releaseAll();
    DownloadPool pool(m_kind, entries({"a", "b"}), QStringLiteral(" /Docs/ "), rules(2), m_dispatcher, record());
    pool.resume();
    ASSERT_TRUE(eventually([&] { return pool.finished(); }));
    const QString text = recordText();
    // The folder " /Docs/ " is trimmed to become the section name, and each finished item's key is
    // marked Y.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[/Docs/]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("a.key=Y\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("b.key=Y\n")));
}

TEST_F(DownloadPoolTest, StopAfterEveryStartSaysSoAndAPoolOfNineNeverRunsTen)
{
    test::LogCapture logs;
    QStringList addresses;
    for (int i = 0; i < 12; ++i)
        addresses << QStringLiteral("f%1").arg(i);
    // Twelve items, nine at a time. Releasing three of the first nine lets the last three start,
    // and peak() below shows a tenth item never ran alongside them.
    DownloadPool pool(m_kind, entries(addresses), QStringLiteral("/"), rules(9), m_dispatcher, record());
    pool.resume();
    ASSERT_TRUE(m_kind.waitStarted(9));
    for (int i = 0; i < 3; ++i)
        m_kind.release(addresses.at(i));
    ASSERT_TRUE(m_kind.waitStarted(12));
    // Let the manager finish the pass that started the last item, and one more: a stop
    // in that very pass ends the loop without a word.
    const int passes = pool.passCount();
    ASSERT_TRUE(eventually([&] { return pool.passCount() >= passes + 2; }));
    pool.terminate();
    ASSERT_TRUE(eventually([&] { return pool.finished(); }));
    m_kind.releaseAll();
    ASSERT_TRUE(eventually([&] { return pool.runningCount() == 0; }));
    EXPECT_EQ(m_kind.peak(), 9);
    EXPECT_EQ(pool.doneCount(), 12);
    // A stop that comes after all the starts, not in the pass that made the last one, logs the
    // first-break line exactly once.
    EXPECT_EQ(logs.count(QStringLiteral("Terminate on first break")), 1);
}

TEST_F(DownloadPoolTest, EmptyListFinishesAtOnceWithoutRecord)
{
    DownloadPool pool(m_kind, {}, QStringLiteral("/"), rules(3), m_dispatcher, record());
    pool.resume();
    ASSERT_TRUE(eventually([&] { return pool.finished(); }));
    EXPECT_TRUE(m_kind.started().isEmpty());
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("record.ini"))));
    // With no items the pool ends Completed, not Ok, and no record is written.
    EXPECT_EQ(pool.lastStatus(), DownloadStatus::Completed);
}

TEST_F(DownloadPoolTest, BlockedItemHoldsBackStartsInTheFilesPool)
{
    // a ends Blocked, so in the files pool of one, b and c are never started and the pool ends
    // Blocked.
    m_kind.statuses[QStringLiteral("a")] = DownloadStatus::Blocked;
    m_kind.releaseAll();
    DownloadPool pool(m_kind, entries({"a", "b", "c"}), QStringLiteral("/"), rules(1), m_dispatcher, record());
    pool.resume();
    ASSERT_TRUE(eventually([&] { return pool.finished(); }));
    EXPECT_EQ(m_kind.started(), QStringList({"a"}));
    EXPECT_EQ(pool.lastStatus(), DownloadStatus::Blocked);
    EXPECT_EQ(pool.endedWith(DownloadStatus::Blocked), 1);

    // The attachment and photo pools have no such rule.
    GatedKind other;
    other.statuses[QStringLiteral("a")] = DownloadStatus::Blocked;
    other.releaseAll();
    // This pool is made without a record.
    DownloadPool single(other, entries({"a", "b"}), QStringLiteral("/"), rules(1, false), m_dispatcher);
    single.resume();
    ASSERT_TRUE(eventually([&] { return single.finished(); }));
    EXPECT_EQ(other.started(), QStringList({"a", "b"}));
}

TEST_F(DownloadPoolTest, SuspendHoldsNewStartsOnly)
{
    DownloadPool pool(m_kind, entries({"a", "b"}), QStringLiteral("/"), rules(1), m_dispatcher, record());
    pool.resume();
    ASSERT_TRUE(m_kind.waitStarted(1));
    pool.suspend();
    // a was already running when the pool was suspended, so it finishes and is counted.
    m_kind.release(QStringLiteral("a")); // a running item is not paused
    ASSERT_TRUE(eventually([&] { return pool.doneCount() == 1; }));
    const int passes = pool.passCount();
    // The manager keeps making passes while suspended, yet b is not started.
    ASSERT_TRUE(eventually([&] { return pool.passCount() >= passes + 3; })); // several looks while held
    EXPECT_EQ(m_kind.started(), QStringList({"a"}));
    pool.resume();
    ASSERT_TRUE(m_kind.waitStarted(2));
    m_kind.releaseAll();
    ASSERT_TRUE(eventually([&] { return pool.finished(); }));
}

TEST_F(DownloadPoolTest, DownloadDelayWaitsBetweenStartsAndStopEndsTheWait)
{
    PoolRules delayed = rules(3);
    delayed.startDelay = 300ms;
    m_kind.releaseAll();
    {
        DownloadPool pool(m_kind, entries({"a", "b"}), QStringLiteral("/"), delayed, m_dispatcher);
        const auto start = std::chrono::steady_clock::now();
        pool.resume();
        ASSERT_TRUE(m_kind.waitStarted(2));
        // At least the 300 ms delay passed between resume and the second start.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
        ASSERT_TRUE(eventually([&] { return pool.finished(); }));
    }
    // A delay of ten minutes: the stop request ends the wait, the rest is not started.
    GatedKind other;
    other.releaseAll();
    // A delay of 600 s: after a finishes, the pool sits in the wait before the next start, and
    // terminate must end it.
    delayed.startDelay = 600s;
    DownloadPool pool(other, entries({"a", "b", "c"}), QStringLiteral("/"), delayed, m_dispatcher);
    pool.resume();
    ASSERT_TRUE(other.waitStarted(1));
    ASSERT_TRUE(eventually([&] { return pool.doneCount() == 1; }));
    pool.terminate();
    ASSERT_TRUE(eventually([&] { return pool.finished(); }));
    EXPECT_EQ(other.started(), QStringList({"a"}));
}

TEST_F(DownloadPoolTest, AnItemThatThrowsEndsErrorAndIsCounted)
{
    test::LogCapture logs;
    // b throws once released; with non-files rules the pool still goes on to c.
    m_kind.throwing.insert(QStringLiteral("b"));
    m_kind.releaseAll();
    DownloadPool pool(m_kind, entries({"a", "b", "c"}), QStringLiteral("/"), rules(1, false), m_dispatcher, record());
    pool.resume();
    ASSERT_TRUE(eventually([&] { return pool.finished(); }));
    EXPECT_EQ(pool.doneCount(), 3);
    EXPECT_EQ(pool.successCount(), 2);
    EXPECT_EQ(pool.endedWith(DownloadStatus::Error), 1);
    // A thrown item counts as done with Error, but neither its address nor its key enters the done
    // list or the name list.
    EXPECT_EQ(pool.doneList(), QStringList({"a", "c"}));
    EXPECT_EQ(pool.nameList(), QStringList({"a.key", "c.key"}));
    EXPECT_TRUE(logs.text().contains(QStringLiteral("Download of b failed: broken item")));
    // The attachment and photo pools name their item threads.
    EXPECT_EQ(logs.lines().filter(QStringLiteral("Completed  for Handle ")).size(), 3);
    EXPECT_EQ(logs.lines().filter(QStringLiteral("Destroying Thread with ID = ")).size(), 3);

    // A pool with its own fault line writes it with the address, then the reason.
    test::LogCapture pictureLogs;
    PoolRules pictureRules = rules(1, false);
    pictureRules.fetchFaultLine = QStringLiteral("Error in Photo Execute");
    // m_kind still throws for b and is fully released, so this one-item pool ends Error at once.
    DownloadPool pictures(m_kind, entries({"b"}), QStringLiteral("/"), pictureRules, m_dispatcher, record());
    pictures.resume();
    ASSERT_TRUE(eventually([&] { return pictures.finished(); }));
    EXPECT_EQ(pictures.endedWith(DownloadStatus::Error), 1);
    const QStringList lines = pictureLogs.lines();
    // The fault line is the configured text with the address appended, and the exception message
    // follows on the next line.
    const qsizetype at = lines.indexOf(QStringLiteral("Error in Photo Execute") + QStringLiteral("b"));
    ASSERT_GE(at, 0) << pictureLogs.text().toStdString();
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines[at + 1], QStringLiteral("broken item"));
}

// Completion handlers in a real main thread (a QtDispatcher served by an event loop),
// as the programs run them.
TEST_F(DownloadPoolTest, CompletionHandlersRunInTheMainThread)
{
    // Notes the thread every handed-over call runs in.
    class NotingDispatcher final : public Dispatcher {
    public:
        // Notes the id of the thread that runs each handed-over call, then runs the call on that
        // same thread.
        void runInMainThread(const std::function<void()> &call) override
        {
            m_main.runInMainThread([&] {
                {
                    std::lock_guard lock(mutex);
                    threads.push_back(std::this_thread::get_id());
                }
                call();
            });
        }
        std::mutex mutex;
        std::vector<std::thread::id> threads;

    private:
        QtDispatcher m_main;
    } dispatcher;
    class ThreadNoting final : public PoolKind {
    public:
        ItemResult fetch(const PoolEntry &entry) const override
        {
            ItemResult r;
            r.status = DownloadStatus::Ok;
            r.recordKey = entry.address;
            return r;
        }
    } kind;
    DownloadPool pool(kind, entries({"a", "b", "c", "d"}), QStringLiteral("/"), rules(2), dispatcher, record());
    pool.resume();
    const auto end = std::chrono::steady_clock::now() + kWaitLimit;
    // The event loop is pumped in 10 ms slices so the QtDispatcher can deliver the handlers to
    // this thread.
    while (!pool.finished() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(pool.finished());
    EXPECT_EQ(pool.successCount(), 4);
    // Four items give four Y marks in the record.
    EXPECT_EQ(recordText().count(QStringLiteral("=Y")), 4);
    std::lock_guard lock(dispatcher.mutex);
    // One noted id per item, and each is this test's thread.
    EXPECT_EQ(dispatcher.threads, std::vector<std::thread::id>(4, std::this_thread::get_id()))
        << "each item's end handed to the main thread once";
}

} // namespace
} // namespace brindle
