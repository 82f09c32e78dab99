/*
 * Tests for SectionWorker's shared group loop, driven through two small subclasses: OnePageWorker
 * checks a group's home page and fetches one work page, and CountingWorker feeds a growing item
 * count into the advanced delay. The fixture fills a fake page store for groups g1 to g5 and
 * creates the success sound file. make builds each worker from a Setup and Services that point at
 * the fixture's fakes. Most tests run the loop on the calling thread with runHere and an inline
 * dispatcher, then check the recorded progress events, page requests, sounds and log lines. One
 * test runs the loop on another thread with resume and join while pumping the Qt event loop, and
 * the last checks the row image for each download status.
 */
#include "engine/driver/section_worker.h"
#include "platform/dispatcher/dispatcher.h"

#include "common/log.h"
#include "engine_fakes.h"
#include "qt_print.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <set>

#include <stdexcept>
#include <thread>

namespace brindle {
namespace {

using test::FakePageAccess;
using test::RecordingProgress;
using test::RecordingSound;

// The group name is appended as given, so only names the worker lets through should ever reach
// this address.
QString homeOf(const QString &group)
{
    return "http://groups.yahoo.com/group/" + group;
}

// Each work address contains "/" plus the group name, so a test can tell from a substring which
// group a request belongs to.
QString workOf(const QString &group)
{
    return homeOf(group) + "/work";
}

// A section that fetches one page per group; enough to drive the shared loop.
class OnePageWorker final : public SectionWorker {
public:
    using SectionWorker::SectionWorker;
    // When true, a failed passGroupHome ends the group with an Error row; the adult-confirmation
    // test sets it false to show the group then goes on to its work page.
    bool adultFailureEndsGroup = true;
    // Runs after the home page passes and before the work page is fetched; tests use it to request
    // stop all or to throw in the middle of a group.
    std::function<void(const QString &group)> duringGroup;
    // Incremented by resetGroupCounters; "Saved=1" on a group's Starting row shows the loop resets
    // the counters once before that row.
    int resets = 0;

protected:
    // The stop check comes after the work fetch, so a stop requested while a group is running
    // marks that group Skipped even though its page was fetched; g2 in
    // StopAllDuringSecondOfFiveGroups is such a group.
    void downloadGroup(int index, const QString &group) override
    {
        if (!passGroupHome(homeOf(group)) && adultFailureEndsGroup) {
            groupRow(index, DownloadStatus::Error);
            return;
        }
        if (duringGroup)
            duringGroup(group);
        const bool ok = fetchPage(workOf(group)).ok;
        if (takeStopCurrent() || stopAllRequested()) {
            groupRow(index, DownloadStatus::Skipped);
            return;
        }
        groupRow(index, ok ? DownloadStatus::Completed : DownloadStatus::Error);
    }
    void resetGroupCounters() override { ++resets; }
    // The resets stand in for a section's counter.
    RowCounters groupCounters() const override { return {{RowCounterKind::Saved, resets}}; }
    // The loop passes these texts with the item maximum and the group count, which appear in
    // events as "@0" and "@N".
    void finalTexts() override
    {
        itemText(QStringLiteral("all items done"), itemMaximum());
        groupText(QStringLiteral("all groups done"), groupCount());
    }
};

class SectionWorkerTest : public ::testing::Test {
protected:
    // Only ok.wav is created on disk; error.wav gets a path but no file. Home and work pages exist
    // for g1 to g5 only.
    void SetUp() override
    {
        m_options.successWaveFile = m_sounds.filePath("ok.wav");
        m_options.errorWaveFile = m_sounds.filePath("error.wav");
        QFile ok(m_options.successWaveFile);
        ASSERT_TRUE(ok.open(QIODevice::WriteOnly));
        for (const char *g : {"g1", "g2", "g3", "g4", "g5"}) {
            m_pages.pages[homeOf(g)] = "<html>home</html>";
            m_pages.pages[workOf(g)] = "<html>work</html>";
        }
    }

    // Pacing scaled to zero keeps runs from pausing between steps. LoginStep sets the session
    // hooks before it calls make.
    std::unique_ptr<OnePageWorker> make(const QStringList &groups)
    {
        SectionWorker::Setup setup;
        setup.groups = groups;
        setup.options = &m_options;
        SectionWorker::Services services;
        services.pages = &m_pages;
        services.dispatcher = &m_dispatcher;
        services.progress = &m_progress;
        services.sound = &m_sound;
        services.session = m_session;
        services.pacing = Pacing::scaled(0);
        return std::make_unique<OnePageWorker>(setup, services);
    }

    QTemporaryDir m_sounds;
    DownloadOptions m_options;
    FakePageAccess m_pages;
    InlineDispatcher m_dispatcher;
    RecordingProgress m_progress;
    RecordingSound m_sound;
    SessionHooks m_session;
};

// With no groups the range is 0-0, yet the final texts, the success sound and the run-end handler
// each still come once, and no page is requested.
TEST_F(SectionWorkerTest, EmptyGroupListGivesOnlyTheFinalTextsAndTheSound)
{
    m_options.enableSoundEvents = true;
    auto worker = make({});
    worker->runHere();
    EXPECT_EQ(m_progress.events,
              QStringList({"GroupRange 0-0", "ItemText all items done @0", "GroupText all groups done @0"}));
    EXPECT_EQ(m_sound.played, QStringList({m_options.successWaveFile}));
    EXPECT_EQ(m_progress.runEndedCount, 1);
    EXPECT_TRUE(m_pages.requests.isEmpty());
}

TEST_F(SectionWorkerTest, GroupStartEventsInOrder)
{
    // The spaces around " g1 " are trimmed before the name is used, as the texts and requests
    // show.
    auto worker = make({" g1 "});
    worker->runHere();
    EXPECT_EQ(m_progress.events, QStringList({
        "GroupRange 0-1",
        "ItemReset",
        "GroupText Downloading From Group - g1 (1 of 1) @0",
        "GroupRow 0 Starting Saved=1",
        "ItemText Checking Group - g1 @0",
        "GroupRow 0 Completed Saved=1",
        "ItemText all items done @0",
        "GroupText all groups done @1",
    }));
    EXPECT_EQ(m_pages.requests, QStringList({homeOf("g1"), workOf("g1")}));
    // Sounds are off by default.
    EXPECT_TRUE(m_sound.played.isEmpty());
}

TEST_F(SectionWorkerTest, ASoundThatCannotBePlayedIsReported)
{
    m_options.enableSoundEvents = true;
    // Each outcome gets a fresh worker and log capture. The success file is the one reported
    // because a run with no groups ends well.
    for (const SoundOutcome outcome : {SoundOutcome::Missing, SoundOutcome::Damaged, SoundOutcome::NoDevice}) {
        test::LogCapture captured;
        m_sound.outcome = outcome;
        make({})->runHere();
        const QString line = QStringLiteral("Sound not played: %1: %2").arg(m_options.successWaveFile, describe(outcome));
        // A machine without audio has nothing wrong with it; the other two are faults of the file.
        EXPECT_EQ(captured.count(line), outcome == SoundOutcome::NoDevice ? 0 : 1) << captured.text().toStdString();
    }
}

// Names with path or query characters end as Error rows with no request. One is reported in the
// log and the other as item text, and g1 between them still completes.
TEST_F(SectionWorkerTest, OnlyGroupNamesReachAnAddress)
{
    test::LogCapture captured;
    auto worker = make({"../../etc", "g1", "a/b?x"});
    worker->runHere();
    EXPECT_EQ(m_progress.lastStatus.value(0), DownloadStatus::Error);
    EXPECT_EQ(m_progress.lastStatus.value(1), DownloadStatus::Completed);
    EXPECT_EQ(m_progress.lastStatus.value(2), DownloadStatus::Error);
    EXPECT_EQ(m_pages.requests, QStringList({homeOf("g1"), workOf("g1")}));
    EXPECT_EQ(captured.count("Not a group name: \"../../etc\""), 1);
    EXPECT_TRUE(m_progress.events.contains("ItemText Not a group name: \"a/b?x\" @0"));
}

TEST_F(SectionWorkerTest, StopAllDuringSecondOfFiveGroups)
{
    auto worker = make({"g1", "g2", "g3", "g4", "g5"});
    // The stop is requested inside g2 after its home page, so g2 is Skipped by downloadGroup's
    // check, and g3 to g5 are Skipped by the loop without a Starting row or requests.
    worker->duringGroup = [&](const QString &group) {
        if (group == "g2")
            worker->requestStopAll();
    };
    worker->runHere();
    EXPECT_EQ(m_progress.lastStatus.value(0), DownloadStatus::Completed);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(m_progress.lastStatus.value(i), DownloadStatus::Skipped) << i;
    // Nothing of groups 3 to 5 was requested, and their rows kept their counters.
    for (const QString &request : m_pages.requests)
        EXPECT_TRUE(request.contains("/g1") || request.contains("/g2")) << request.toStdString();
    EXPECT_EQ(m_progress.matching("GroupRow 4"), QStringList({"GroupRow 4 Skipped"}));
    // The final texts still run after a stop all, with the full group count of 5.
    EXPECT_TRUE(m_progress.events.endsWith("GroupText all groups done @5"));
    // Stop all lasts until the run ends, then is cleared.
    EXPECT_FALSE(worker->stopAllRequested());
    EXPECT_EQ(m_progress.runEndedCount, 1);
}

TEST_F(SectionWorkerTest, StopCurrentBetweenGroupsSkipsOnlyTheNextGroup)
{
    auto worker = make({"g1", "g2", "g3"});
    // The hook fires as row 0 turns Completed, so the stop arrives between groups. g2 is skipped
    // without any request, and the request is used up, so g3 runs normally.
    m_progress.onRow = [&](int index, DownloadStatus status) {
        if (index == 0 && status == DownloadStatus::Completed)
            worker->requestStopCurrent();
    };
    worker->runHere();
    EXPECT_EQ(m_progress.lastStatus.value(0), DownloadStatus::Completed);
    EXPECT_EQ(m_progress.lastStatus.value(1), DownloadStatus::Skipped);
    EXPECT_EQ(m_progress.lastStatus.value(2), DownloadStatus::Completed);
    EXPECT_FALSE(worker->stopCurrentRequested());
    EXPECT_FALSE(m_pages.requests.join(' ').contains("/g2"));
}

// The three option flags, what the relogin hook returns, the expected hook calls over a two-group
// run, and the status both rows must end with.
struct LoginCase {
    bool automated;
    bool relogin;
    bool clearCache;
    bool reloginSucceeds;
    int expectedRelogins;
    int expectedClears;
    DownloadStatus expectedStatus;
};

class LoginStep : public SectionWorkerTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginStep, FollowsTheOptions)
{
    const LoginCase c = GetParam();
    m_options.lastLoginAutomated = c.automated;
    m_options.reloginBeforeDownload = c.relogin;
    m_options.clearCacheBeforeDownload = c.clearCache;
    int relogins = 0;
    int clears = 0;
    m_session.relogin = [&] {
        ++relogins;
        return c.reloginSucceeds;
    };
    m_session.clearCache = [&] { ++clears; };
    auto worker = make({"g1", "g2"});
    worker->runHere();
    EXPECT_EQ(relogins, c.expectedRelogins);
    EXPECT_EQ(clears, c.expectedClears);
    EXPECT_EQ(m_progress.lastStatus.value(0), c.expectedStatus);
    EXPECT_EQ(m_progress.lastStatus.value(1), c.expectedStatus);
    if (c.expectedStatus == DownloadStatus::Error) {
        EXPECT_TRUE(m_pages.requests.isEmpty());
    }
}

// Traces: with relogin and clearing on and relogin succeeding, each of the two groups gets one
// relogin and one clear (2 and 2). A failing relogin ends both groups as Error before any page is
// requested. Clearing alone gives 2 clears and no relogin.
INSTANTIATE_TEST_SUITE_P(Cases, LoginStep, ::testing::Values(
    LoginCase{false, true, true, false, 0, 0, DownloadStatus::Completed},   // manual login: neither, whatever the options
    LoginCase{true, false, false, false, 0, 0, DownloadStatus::Completed},
    LoginCase{true, true, true, true, 2, 2, DownloadStatus::Completed},
    LoginCase{true, true, false, false, 2, 0, DownloadStatus::Error},
    LoginCase{true, false, true, false, 0, 2, DownloadStatus::Completed}));

TEST_F(SectionWorkerTest, AdultConfirmationIsClickedAndAFailedClickFollowsTheSection)
{
    // The home page redirects to the confirmation page, and the fake's click returns false, so
    // passGroupHome fails for g1 only.
    m_pages.redirects[homeOf("g1")] = "http://groups.yahoo.com/AdultConf?dest=/group/g1";
    m_pages.clickResult = false;
    auto worker = make({"g1", "g2"});
    worker->runHere();
    // Only one click is made, which shows the click is tried once per group that meets the page,
    // and g2 is not touched by g1's failure.
    EXPECT_EQ(m_pages.clicks, QStringList({"accept|"}));
    EXPECT_EQ(m_progress.lastStatus.value(0), DownloadStatus::Error);
    EXPECT_EQ(m_progress.lastStatus.value(1), DownloadStatus::Completed);

    m_progress.events.clear();
    m_pages.clicks.clear();
    auto goesOn = make({"g1"});
    // With the failure not ending the group, the click is still tried once, and g1 completes
    // because its work page is fetched anyway.
    goesOn->adultFailureEndsGroup = false;
    goesOn->runHere();
    EXPECT_EQ(m_pages.clicks.size(), 1);
    EXPECT_EQ(m_progress.lastStatus.value(0), DownloadStatus::Completed);
}

TEST_F(SectionWorkerTest, AFaultEndsTheRunButTheRunEndHandlerStillRuns)
{
    auto worker = make({"g1", "g2"});
    // The throw happens in g1 after its home page. Row 0 is marked Error, g2 never gets a row
    // event, and the run-end handler still runs exactly once.
    worker->duringGroup = [](const QString &) { throw std::runtime_error("broken page"); };
    worker->runHere();
    EXPECT_EQ(m_progress.lastStatus.value(0), DownloadStatus::Error);
    EXPECT_FALSE(m_progress.lastStatus.contains(1));
    EXPECT_EQ(m_progress.runEndedCount, 1);
}

// A section that reports a growing item count to the advanced delay.
class CountingWorker final : public SectionWorker {
public:
    using SectionWorker::SectionWorker;
    int items = 0;
    std::function<void(int item)> afterItem;

protected:
    // The item count runs across groups, so two groups of five items give totals 1 to 10.
    void downloadGroup(int index, const QString &) override
    {
        for (int i = 0; i < 5; ++i) {
            ++items;
            // The threshold comes from the options. Each call writes one log line, so ten items
            // give ten lines.
            advancedDelay(items, options()->advancedDelayFileCount, QStringLiteral(" , count = "), i);
            if (afterItem)
                afterItem(items);
        }
        groupRow(index, DownloadStatus::Completed);
    }
    void resetGroupCounters() override {}
    RowCounters groupCounters() const override { return {}; }
    void finalTexts() override {}
};

TEST_F(SectionWorkerTest, AdvancedDelayPausesAtEachThresholdUntilStopped)
{
    m_options.enableAdvancedDelay = true;
    m_options.advancedDelayFileCount = 2;
    m_options.advancedDelayMinutes = 10;
    QStringList log;
    // The sink is cleared after the run so later log lines do not go into this test's local list
    // once it is gone.
    setLogSink([&](const QString &text) { log.append(text); });

    SectionWorker::Setup setup;
    setup.groups = {"g1", "g2"};
    setup.options = &m_options;
    SectionWorker::Services services;
    services.pages = &m_pages;
    services.dispatcher = &m_dispatcher;
    services.progress = &m_progress;
    services.pacing = Pacing::scaled(0);
    services.pacing.advancedDelayMinuteMs = 2;   // ten "minutes" of 2 ms
    // A pause is checked at this interval, which is where a stop request can end it.
    services.pacing.advancedDelayCheck = Pacing::ms(1);
    CountingWorker worker(setup, services);
    worker.runHere();
    setLogSink({});

    // Ten items over two groups: pauses after items 2, 4, 6, 8 and 10.
    const QStringList waits = m_progress.matching("ItemText Waiting 10 mins for Advanced delay - Download starts at : ");
    EXPECT_EQ(waits.size(), 5);
    EXPECT_EQ(log.first(), "m_AdvDelayHitCount = 1 , count = 1");
    EXPECT_TRUE(log.contains("m_AdvDelayHitCount = 2 , count = 3"));
    EXPECT_EQ(log.size(), 10);
}

TEST_F(SectionWorkerTest, AdvancedDelayOffNeverPausesAndAStopEndsAPause)
{
    m_options.advancedDelayFileCount = 1;
    m_options.advancedDelayMinutes = 10;
    SectionWorker::Setup setup;
    setup.groups = {"g1"};
    setup.options = &m_options;
    SectionWorker::Services services;
    services.pages = &m_pages;
    services.dispatcher = &m_dispatcher;
    services.progress = &m_progress;
    services.pacing = Pacing::scaled(0);
    // A real minute here would make a ten-minute pause, so the 60000 ms bound below holds only if
    // the stop ends the pause early.
    services.pacing.advancedDelayMinuteMs = 60000;
    services.pacing.advancedDelayCheck = Pacing::ms(5);
    {
        // enableAdvancedDelay is still off for this worker, so even a threshold of one item never
        // pauses.
        CountingWorker off(setup, services);
        off.runHere();
        EXPECT_TRUE(m_progress.matching("ItemText Waiting").isEmpty());
    }
    m_options.enableAdvancedDelay = true;
    CountingWorker on(setup, services);
    // A stop request from another thread ends the ten-minute pause at the next check.
    std::thread stopper([&] {
        QThread::msleep(50);
        on.requestStopAll();
    });
    QElapsedTimer timer;
    timer.start();
    on.runHere();
    stopper.join();
    EXPECT_LT(timer.elapsed(), 60000);
    EXPECT_FALSE(m_progress.matching("ItemText Waiting").isEmpty());
}

TEST_F(SectionWorkerTest, ThreadedRunReportsInTheMainThread)
{
    // The loop runs on another thread while this thread pumps events for up to 20 s. The test
    // expects every row report to arrive on this thread through the dispatcher, and a hang to fail
    // the test instead of blocking it.
    QtDispatcher mainThread;
    QThread *const main = QThread::currentThread();
    bool allInMain = true;
    m_progress.onRow = [&](int, DownloadStatus) { allInMain = allInMain && QThread::currentThread() == main; };

    SectionWorker::Setup setup;
    setup.groups = {"g1", "g2", "g3"};
    setup.options = &m_options;
    SectionWorker::Services services;
    services.pages = &m_pages;
    services.dispatcher = &mainThread;
    services.progress = &m_progress;
    services.pacing = Pacing::scaled(0);
    OnePageWorker worker(setup, services);
    // resume starts the loop off this thread; join is called only after finished turns true or the
    // time limit passes.
    worker.resume();
    QElapsedTimer timer;
    timer.start();
    while (!worker.finished() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_TRUE(worker.finished());
    EXPECT_TRUE(allInMain);
    EXPECT_EQ(m_progress.runEndedCount, 1);
    EXPECT_EQ(m_progress.lastStatus.value(2), DownloadStatus::Completed);
}

// A row's image tells at a glance how its group ended: every good end looks the same,
// every end that lost or left something looks the same and not like a good one, a
// group at work looks like neither, and a time-out or a refused password leave the
// image as it was.
TEST(RowImage, EveryEndOfAGroupShowsWhetherItLostSomething)
{
    using S = DownloadStatus;
    // Putting equal images in a set collapses them, so a size of one proves that every status in
    // the group shares one image; .value() expects each end status to have an image.
    std::set<RowImage> good;
    std::set<RowImage> bad;
    for (const S status : {S::Completed, S::Ok, S::WithoutDups})
        good.insert(rowImage(status).value());
    for (const S status : {S::Stopped, S::Blocked, S::NotAvailable, S::Error, S::NetworkError, S::Skipped})
        bad.insert(rowImage(status).value());
    ASSERT_EQ(good.size(), 1u);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_NE(*good.begin(), *bad.begin());
    for (const S status : {S::Starting, S::Downloading, S::Waiting}) {
        EXPECT_NE(rowImage(status), *good.begin()) << int(status);
        EXPECT_NE(rowImage(status), *bad.begin()) << int(status);
    }
    EXPECT_EQ(rowImage(S::Starting), rowImage(S::Downloading));
    EXPECT_NE(rowImage(S::Waiting), rowImage(S::Downloading));
    EXPECT_FALSE(rowImage(S::Timeout));
    EXPECT_FALSE(rowImage(S::WrongPassword));
}

} // namespace
} // namespace brindle
