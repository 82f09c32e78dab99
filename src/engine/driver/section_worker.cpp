/*
 * Runs a download over the chosen groups on its own thread. resume starts runHere, which copies
 * the options and takes each group through the stop check, the name check and login preparation
 * into the section's downloadGroup. It then plays the success sound and reports the end. Every
 * progress call goes through the dispatcher into the main thread. Stop requests are two atomic
 * flags, read between groups and during pool and delay waits, and the per-group failure marks
 * decide whether groupEnd turns a walk's status into Error.
 */
#include "engine/driver/section_worker.h"

#include "common/exception_text.h"
#include "common/log.h"
#include "common/text_utils.h"
#include "platform/dispatcher/dispatcher.h"
#include "platform/files/atomic_file.h"
#include "platform/files/safe_path.h"
#include "platform/sound/sound_player.h"
#include "pool/download_pool.h"
#include "site/model/site_addresses.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <chrono>

namespace brindle {

SectionWorker::SectionWorker(Setup setup, Services services)
    : m_setup(std::move(setup))
    , m_services(std::move(services))
{
}

SectionWorker::~SectionWorker()
{
    // A worker that was never resumed, or was already joined, has nothing to stop.
    if (!m_thread.joinable())
        return;
    // The stop flags are set first so that the run winds down soon.
    requestStopAll();
    // The run may be waiting for a call into this thread; keep serving it until the
    // run is over, so the join below cannot deadlock.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // m_finished is set only after runEnded has been shown, which needs the main thread to
        // serve the call.
        while (!m_finished.load())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    m_thread.join();
}

void SectionWorker::resume()
{
    // The thread starts at most once: not while one exists, and not after a run has finished.
    if (m_thread.joinable() || m_finished.load())
        return;
    m_thread = std::thread([this] { runHere(); });
}

void SectionWorker::runHere()
{
    // execute catches every exception, so runEnded below is reached whatever happened.
    execute();
    try {
        if (m_services.progress)
            inMainThread([this] { m_services.progress->runEnded(); });
    } catch (...) {
        log(QStringLiteral("The end of the run could not be shown: ") + exceptionText(std::current_exception()));
    }
    // Set last, after runEnded; the destructor's event loop waits for it.
    m_finished.store(true);
}

void SectionWorker::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void SectionWorker::clearStopRequests()
{
    m_stopCurrent.store(false);
    m_stopAll.store(false);
}

void SectionWorker::execute()
{
    // The run works on its own copy of the options.
    if (m_setup.options)
        m_options.emplace(*m_setup.options);
    try {
        runGroups();
        endRun();
    } catch (...) {
        // A fault the sections did not handle ends the run; the run-end handler still runs.
        log(QStringLiteral("Download run ended by an unexpected error: ") + exceptionText(std::current_exception()));
        try {
            // m_currentGroup is -1 outside the group loop, so a fault there marks no row.
            if (m_currentGroup >= 0)
                groupRow(m_currentGroup, DownloadStatus::Error, {});
        } catch (...) {
            log(QStringLiteral("The group's error could not be shown: ") + exceptionText(std::current_exception()));
        }
    }
}

void SectionWorker::runGroups()
{
    const int count = groupCount();
    groupRange(0, count);
    for (int i = 0; i < count; ++i) {
        m_currentGroup = i;
        const QString group = trim(m_setup.groups.at(i));
        // While either stop flag is set, the group is marked Skipped after skipGroupDelay, without
        // resetting its counters.
        if (m_stopCurrent.load() || m_stopAll.load()) {
            sleep(m_services.pacing.skipGroupDelay);
            // The row keeps its counters: nothing of this group was touched.
            groupRow(i, DownloadStatus::Skipped, {});
            takeStopCurrent();
            continue;
        }
        // Per-group state is cleared before any work, so the failures of one group do not change
        // the status of the next.
        resetGroupCounters();
        m_groupFailures = 0;
        m_archiveUnwritable = false;
        itemReset();
        groupText(QStringLiteral("Downloading From Group - %1 (%2 of %3)").arg(group).arg(i + 1).arg(count), i);
        groupRow(i, DownloadStatus::Starting);
        itemText(QStringLiteral("Checking Group - %1").arg(group), 0);
        // Checked before any address is built from the name.
        if (!isGroupName(group)) {
            // Never put anything else into an address.
            const QString reason = QStringLiteral("Not a group name: \"%1\"").arg(group);
            log(reason);
            itemText(reason, 0);
            groupRow(i, DownloadStatus::Error);
            continue;
        }
        // If the login preparation fails, the group is marked Error and the loop moves to the next
        // group.
        if (!prepareLogin()) {
            groupRow(i, DownloadStatus::Error);
            continue;
        }
        downloadGroup(i, group);
    }
    // Back to -1, so a fault in endRun marks no group.
    m_currentGroup = -1;
}

void SectionWorker::endRun()
{
    playSuccessSound();
    // Stop all is cleared once the groups are done, before finalTexts.
    m_stopAll.store(false);
    finalTexts();
}

bool SectionWorker::prepareLogin()
{
    const DownloadOptions *run = options();
    // Only runs whose last login was automated clear the cache or sign in again; other runs go on
    // with the current session.
    if (!run || !run->lastLoginAutomated)
        return true;
    if (run->clearCacheBeforeDownload && m_services.session.clearCache)
        inMainThread(m_services.session.clearCache);
    if (run->reloginBeforeDownload && !relogin())
        return false;
    return true;
}

bool SectionWorker::relogin()
{
    const DownloadOptions *run = options();
    // This is the same gate as prepareLogin, so a caller gets true whenever re-login is off.
    if (!run || !run->lastLoginAutomated || !run->reloginBeforeDownload)
        return true;
    // With no relogin service there is nothing to do, and that counts as success.
    if (!m_services.session.relogin)
        return true;
    bool result = false;
    inMainThread([&] { result = m_services.session.relogin(); });
    return result;
}

bool SectionWorker::renewSession()
{
    const DownloadOptions *run = options();
    // Unlike relogin, this ignores reloginBeforeDownload but fails when there is no automatic
    // login.
    if (!run || !run->lastLoginAutomated || !m_services.session.relogin) {
        log(QStringLiteral("No automatic login to sign in with again"));
        return false;
    }
    bool result = false;
    inMainThread([&] { result = m_services.session.relogin(); });
    return result;
}

void SectionWorker::reportFailure(const QString &line, bool archiveUnwritable)
{
    log(line);
    ++m_groupFailures;
    // Once set, the archive-unwritable mark stays until the next group starts.
    m_archiveUnwritable = m_archiveUnwritable || archiveUnwritable;
    if (m_services.progress)
        inMainThread([&] { m_services.progress->itemFailed(m_currentGroup, line); });
}

StoredFiles SectionWorker::storedFiles(const PoolRecord &record, const SafePath &groupFolder) const
{
    // When duplicates are not ignored, or there is no valid record, an empty StoredFiles is
    // returned.
    if (!options()->ignoreDuplicated || !record.isValid())
        return {};
    return StoredFiles(record.path(), groupFolder);
}

int SectionWorker::leaveOutArchived(const StoredFiles &stored, const QString &poolFolder, QList<PoolEntry> &entries)
{
    const int archived = stored.leaveOutHeld(poolFolder, entries);
    if (archived > 0) {
        // Example: with 3 files held and 7 left to fetch, the note says "3 of 10 files in ...
        // already archived".
        const QString note = QStringLiteral("%1 of %2 files in %3 already archived, not fetched again")
                                 .arg(archived).arg(archived + entries.size()).arg(poolFolder);
        log(note);
        itemText(note, 0);
    }
    return archived;
}

void SectionWorker::reportPoolFailures(DownloadPool &pool)
{
    for (const ItemFailure &failure : pool.takeFailures())
        reportFailure(failure.line(), failure.archiveUnwritable);
}

DownloadStatus SectionWorker::groupEnd(DownloadStatus walked) const
{
    // An archive that could not be written always makes the group Error.
    if (m_archiveUnwritable)
        return DownloadStatus::Error;
    // Not Available says the group has no such section, which a failure leaves unknown.
    if (m_groupFailures > 0
        && (walked == DownloadStatus::Completed || walked == DownloadStatus::Ok || walked == DownloadStatus::NotAvailable))
        return DownloadStatus::Error;
    return walked;
}

void SectionWorker::removeInterruptedWrites(const SafePath &groupFolder)
{
    if (!groupFolder.isValid())
        return;
    QStringList problems;
    // Counts the removed leftovers and collects every problem to log, instead of stopping at the
    // first one.
    const int removed = AtomicFile::removeLeftovers(groupFolder.path(), &problems);
    if (removed > 0)
        log(QStringLiteral("Removed %1 unfinished files of an interrupted run below %2").arg(removed).arg(groupFolder.path()));
    for (const QString &problem : problems)
        log(problem);
}

PageResult SectionWorker::fetchPage(const QString &address)
{
    return m_services.pages->fetchPage(address);
}

PageResult SectionWorker::click(const QString &elementName, const QString &caption)
{
    return m_services.pages->click(elementName, caption);
}

QString SectionWorker::locationUrl()
{
    return m_services.pages->locationUrl();
}

bool SectionWorker::passGroupHome(const QString &homeUrl)
{
    fetchPage(homeUrl);
    // The element "accept" is clicked only when the location after loading contains "adultconf";
    // the click's result then decides the return value.
    if (!containsText(locationUrl(), QStringLiteral("adultconf")))
        return true;
    return click(QStringLiteral("accept"), QString()).ok;
}

void SectionWorker::advancedDelay(qint64 downloaded, int threshold, const QString &counterText, int itemPosition,
                                  const std::function<void()> &onPause, const std::function<void()> &onResume)
{
    const DownloadOptions *run = options();
    if (!run || !run->enableAdvancedDelay)
        return;
    log(QStringLiteral("m_AdvDelayHitCount = ") + QString::number(m_advancedDelayHits) + counterText
        + QString::number(downloaded));
    // Example: with a threshold of 100 and two hits so far, the pause comes once 200 files are
    // downloaded; the next pause then needs 300.
    if (downloaded < qint64(threshold) * m_advancedDelayHits)
        return;

    if (onPause)
        onPause();
    ++m_advancedDelayHits;
    const int minutes = run->advancedDelayMinutes;
    const QDateTime start = QDateTime::currentDateTime();
    const QString resumeAt = start.addSecs(qint64(minutes) * 60).toString(QStringLiteral("hh:mm:ss"));
    itemText(QStringLiteral("Waiting %1 mins for Advanced delay - Download starts at : ").arg(minutes) + resumeAt,
             itemPosition);

    using clock = std::chrono::steady_clock;
    // Each minute lasts advancedDelayMinuteMs, so scaled pacing shortens the whole wait.
    const auto end = clock::now() + std::chrono::milliseconds(qint64(minutes) * m_services.pacing.advancedDelayMinuteMs);
    // Sleeps in slices of at most advancedDelayCheck, so a stop request ends the wait within one
    // slice.
    while (!m_stopCurrent.load() && !m_stopAll.load() && clock::now() < end) {
        const auto left = std::chrono::duration_cast<Pacing::ms>(end - clock::now());
        sleep(std::min(left, m_services.pacing.advancedDelayCheck));
    }
    // onResume runs even when a stop cut the wait short, so a suspended pool is resumed.
    if (onResume)
        onResume();
}

SectionWorker::PoolStop SectionWorker::watchPool(DownloadPool &pool, const PoolWatch &watch)
{
    const int threshold = options() ? options()->advancedDelayFileCount : 0;
    for (;;) {
        // Each round pauses, relays failures and checks both stop flags before it asks whether the
        // pool has finished.
        pauseForPool(pool, m_services.pacing.poolPoll);
        reportPoolFailures(pool);
        if (m_stopCurrent.load())
            return PoolStop::Current;
        if (m_stopAll.load())
            return PoolStop::All;
        // An unwritable archive ends the watch as if the pool had finished; the caller's wind-down
        // then ends the pool.
        if (pool.finished() || m_archiveUnwritable)
            return PoolStop::None;
        int started = 0;
        int count = 0;
        pool.statusCounts(started, count);
        // Positions are zero-based, so the first started item puts the bar at 0.
        itemText(watch.progressText.arg(QString::number(started), QString::number(count), watch.where), started - 1);
        advancedDelay(watch.downloadedBefore + pool.successCount(), threshold, watch.counterText, started - 1,
                      [&pool] { pool.suspend(); }, [&pool] { pool.resume(); });
    }
}

void SectionWorker::windDownPool(DownloadPool &pool, Pacing::ms check, Pacing::ms settle)
{
    // Terminates the pool, waits until no item is running, pauses for settle, then waits for the
    // pool to finish before taking its last failures.
    pool.terminate();
    while (pool.runningCount() > 0)
        pauseForPool(pool, check);
    sleep(settle);
    while (!pool.finished())
        pauseForPool(pool, check);
    reportPoolFailures(pool);
}

int SectionWorker::runSingleFilePool(DownloadPool &pool, int groupIndex, const PoolWatch &watch)
{
    int failuresHeard = 0;
    // Plays the error sound only when the count of Blocked and Error endings has grown since the
    // last check, so each new batch of failures is heard once.
    const auto soundFailures = [&] {
        const int failures = pool.endedWith(DownloadStatus::Blocked) + pool.endedWith(DownloadStatus::Error);
        if (failures > failuresHeard)
            playErrorSound();
        failuresHeard = failures;
    };
    pool.resume();
    // The request itself is taken by the walk once the pool has wound down.
    if (watchPool(pool, watch) == PoolStop::All)
        groupRow(groupIndex, DownloadStatus::Skipped);
    soundFailures();
    windDownPool(pool, m_services.pacing.poolRunningCheck);
    soundFailures();
    return pool.successCount();
}

void SectionWorker::pauseForPool(const DownloadPool &pool, Pacing::ms check) const
{
    // With a zero check, as with pacing scaled to zero, the pool's change wait takes the place of
    // sleeping, so the loop does not spin.
    if (check.count() > 0)
        sleep(check);
    else
        pool.waitForChange(Pacing::ms(50));
}

void SectionWorker::playSuccessSound()
{
    if (options())
        playSound(options()->successWaveFile);
}

void SectionWorker::playErrorSound()
{
    if (options())
        playSound(options()->errorWaveFile);
}

void SectionWorker::playSound(const QString &file)
{
    // Nothing is played when no player is given or sound events are turned off.
    if (!m_services.sound || !options()->enableSoundEvents)
        return;
    SoundPlayer *sound = m_services.sound;
    SoundOutcome outcome = SoundOutcome::Missing;
    inMainThread([sound, &file, &outcome] { outcome = sound->playToEnd(file); });
    // Played and NoDevice are not logged; every other outcome is.
    if (outcome != SoundOutcome::Played && outcome != SoundOutcome::NoDevice)
        log(QStringLiteral("Sound not played: %1: %2").arg(file, describe(outcome)));
}

void SectionWorker::groupText(const QString &text, int position)
{
    if (m_services.progress)
        inMainThread([&] { m_services.progress->groupText(text, position); });
}

void SectionWorker::itemText(const QString &text, int position)
{
    if (m_services.progress)
        inMainThread([&] { m_services.progress->itemText(text, position); });
}

void SectionWorker::groupRange(int minimum, int maximum)
{
    if (m_services.progress)
        inMainThread([&] { m_services.progress->groupRange(minimum, maximum); });
}

void SectionWorker::itemRange(int minimum, int maximum)
{
    // The maximum is kept in m_itemMaximum even when there is no progress listener.
    m_itemMaximum = maximum;
    if (m_services.progress)
        inMainThread([&] { m_services.progress->itemRange(minimum, maximum); });
}

void SectionWorker::itemReset()
{
    m_itemMaximum = 0;
    if (m_services.progress)
        inMainThread([&] { m_services.progress->itemReset(); });
}

void SectionWorker::groupRow(int index, DownloadStatus status, const RowCounters &counters)
{
    if (m_services.progress)
        inMainThread([&] { m_services.progress->groupRow(index, status, counters); });
}

void SectionWorker::sleep(Pacing::ms duration) const
{
    // A zero or negative duration returns at once.
    if (duration.count() > 0)
        std::this_thread::sleep_for(duration);
}

void SectionWorker::inMainThread(const std::function<void()> &call) const
{
    // The event lambdas capture by reference because the worker waits until each main-thread call
    // has run.
    m_services.dispatcher->runInMainThread(call);
}

} // namespace brindle
