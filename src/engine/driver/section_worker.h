#pragma once

#include "common/download_status.h"
#include "common/pacing.h"
#include "engine/driver/progress_events.h"
#include "engine/driver/session_hooks.h"
#include "pool/session_renewal.h"
#include "pool/stored_files.h"
#include "settings/options/download_options.h"
#include "site/page_access.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace brindle {

class Dispatcher;
class DownloadPool;
class SafePath;
class SoundPlayer;

// The skeleton every section's run shares: the loop over the groups, the two stop
// requests, the login step, the adult-content confirmation, the progress events, the
// sounds and the advanced delay. A section derives from it and downloads one group in
// downloadGroup. The worker is also the page access of the site models it creates:
// it hands every page request to the browser's page access.
class SectionWorker : public PageAccess {
public:
    struct Setup {
        QString userName;
        QString password;
        QStringList groups;                       // in download order
        // Not owned. The run works on a copy taken as it starts, so a change made
        // meanwhile (an options dialog, the next run's setup) never reaches its threads.
        const DownloadOptions *options = nullptr;
        bool debug = false;                       // page dumps of the site models
    };
    // What the worker reaches the main thread, the browser and the system through.
    struct Services {
        PageAccess *pages = nullptr;         // the browser side; required
        Dispatcher *dispatcher = nullptr;    // runs a call in the main thread; required
        ProgressEvents *progress = nullptr;  // may be null: nobody watches
        SoundPlayer *sound = nullptr;        // may be null: no sounds
        SessionHooks session;
        Pacing pacing = currentPacing();
    };

    SectionWorker(Setup setup, Services services);
    ~SectionWorker() override;

    SectionWorker(const SectionWorker &) = delete;
    SectionWorker &operator=(const SectionWorker &) = delete;

    // Starts the run in a thread of its own; runEnded follows in the main thread when
    // it is over. Does nothing when already started.
    void resume();
    // Runs the whole run, run-end handler included, in the calling thread.
    void runHere();
    // True once the run, run-end handler included, is over.
    bool finished() const { return m_finished.load(); }
    // Waits for the run's thread to end. Call it after runEnded has been delivered,
    // or from a thread other than the main thread.
    void join();

    // The progress window's two stop buttons (any thread).
    void requestStopCurrent() { m_stopCurrent.store(true); }
    void requestStopAll() { m_stopAll.store(true); }
    void clearStopRequests();
    bool stopCurrentRequested() const { return m_stopCurrent.load(); }
    bool stopAllRequested() const { return m_stopAll.load(); }

    // Page access of the site models: handed to the browser side.
    PageResult fetchPage(const QString &address) override;
    PageResult click(const QString &elementName, const QString &caption) override;
    QString locationUrl() override;

    // Logs in again (in the main thread) when the last login was automatic and the
    // options ask for it; otherwise true.
    bool relogin();

    const QString &userName() const { return m_setup.userName; }
    const QString &password() const { return m_setup.password; }
    const QStringList &groups() const { return m_setup.groups; }
    // The run's own copy of the options (null when the setup gave none).
    const DownloadOptions *options() const { return m_options ? &*m_options : nullptr; }
    bool debug() const { return m_setup.debug; }
    const Pacing &pacing() const { return m_services.pacing; }

    // The run as the worker thread executes it. Never throws.
    void execute();

protected:
    // The section's part of one group: create the site model, open the group's home
    // page (passGroupHome), download, and end with the group's final groupRow.
    virtual void downloadGroup(int index, const QString &group) = 0;
    // Zeroes the per-group counters before a group starts.
    virtual void resetGroupCounters() = 0;
    // The counters of the current group's row.
    virtual RowCounters groupCounters() const = 0;
    // The section's final itemText and groupText after the last group.
    virtual void finalTexts() = 0;

    // Opens the group's home page and passes the adult-content confirmation when the
    // service asks for it. False when the confirmation could not be clicked.
    bool passGroupHome(const QString &homeUrl);

    // Clears a stop-current request; true when there was one.
    bool takeStopCurrent() { return m_stopCurrent.exchange(false); }

    // Pauses the run for the advanced delay once `downloaded` (this run's items so far)
    // reaches `threshold` times the pauses taken (plus one). Writes the log line with
    // `counterText` before the sum. onPause/onResume wrap the pause (pool managers).
    // Does nothing while the advanced delay is off.
    void advancedDelay(qint64 downloaded, int threshold, const QString &counterText, int itemPosition,
                       const std::function<void()> &onPause = {}, const std::function<void()> &onResume = {});

    void playSuccessSound();
    void playErrorSound();

    // Signs the run in again for pool items whose answer was the sign-in page (the
    // automatic login, as before a group); items repeat their request once after it.
    SessionRenewal &sessionRenewal() { return m_renewal; }

    // Something of the current group was not stored: the line goes to the log and
    // to whoever watches the run, and the group cannot end Completed. With
    // archiveUnwritable the group's archive folder takes no files: the section ends
    // the group at once.
    void reportFailure(const QString &line, bool archiveUnwritable = false);
    // reportFailure for each item of the pool that ended without its file.
    void reportPoolFailures(DownloadPool &pool);
    bool archiveUnwritable() const { return m_archiveUnwritable; }
    // The group's final status once its walk ended `walked`: Error when anything it
    // found was not stored, else walked.
    DownloadStatus groupEnd(DownloadStatus walked) const;
    // Removes what a killed run left of its unfinished files in the group's folder.
    void removeInterruptedWrites(const SafePath &groupFolder);

    // What the group's record says the archive holds below groupFolder, when the
    // options ask to skip previously downloaded files; otherwise nothing.
    StoredFiles storedFiles(const PoolRecord &record, const SafePath &groupFolder) const;
    // Leaves out of a pool's entries those the archive holds already; returns how many,
    // and says so in the log and the progress text.
    int leaveOutArchived(const StoredFiles &stored, const QString &poolFolder, QList<PoolEntry> &entries);

    // How a section shows one of its pools while the pool runs.
    struct PoolWatch {
        QString progressText;         // "%1" the items started, "%2" the item count, "%3" where
        QString where;                // the folder or album, as shown
        QString counterText;          // the advanced delay's log line
        qint64 downloadedBefore = 0;  // files this run downloaded before this pool
    };
    // Which stop request ended the watch.
    enum class PoolStop { None, Current, All };
    // Polls the resumed pool every Pacing::poolPoll until it has finished, a stop is
    // requested (the request is left for the caller) or the archive took no file
    // (archiveUnwritable()): the progress text with the items started, each item
    // that failed (reportPoolFailures) and, while the advanced delay is on, the pause
    // that suspends the pool and resumes it afterwards.
    PoolStop watchPool(DownloadPool &pool, const PoolWatch &watch);
    // Asks the pool to stop, waits until none of its items runs (checking every
    // `check`), waits `settle` more, then waits until its loop is over and its record
    // written, and reports the items that failed. The items' own time-outs bound the
    // wait.
    void windDownPool(DownloadPool &pool, Pacing::ms check, Pacing::ms settle = Pacing::ms(0));
    // Runs a pool of single files (an album's photos, a folder's attachments) to its
    // end: resumed and watched, the error sound for each new failure, a stop of all
    // marks row groupIndex Skipped, then wound down. Returns the files it saved.
    int runSingleFilePool(DownloadPool &pool, int groupIndex, const PoolWatch &watch);
    Dispatcher &dispatcher() const { return *m_services.dispatcher; }

    // The progress events, each run in the main thread.
    void groupText(const QString &text, int position);
    void itemText(const QString &text, int position);
    void groupRange(int minimum, int maximum);
    void itemRange(int minimum, int maximum);
    void itemReset();
    void groupRow(int index, DownloadStatus status, const RowCounters &counters);
    // groupRow with the current group's counters.
    void groupRow(int index, DownloadStatus status) { groupRow(index, status, groupCounters()); }

    // A fixed wait of the worker.
    void sleep(Pacing::ms duration) const;
    void inMainThread(const std::function<void()> &call) const;

    int itemMaximum() const { return m_itemMaximum; }
    int groupCount() const { return int(m_setup.groups.size()); }

private:
    bool prepareLogin();
    void runGroups();
    void endRun();
    void playSound(const QString &file);
    // A wait between two looks at the pool: `check`, or, when that is zero, until the
    // pool changes (an item ends) or a short while has passed.
    void pauseForPool(const DownloadPool &pool, Pacing::ms check) const;
    // The automatic login again, in the main thread; false when the run has none.
    bool renewSession();

    Setup m_setup;
    std::optional<const DownloadOptions> m_options;
    Services m_services;
    std::atomic<bool> m_stopCurrent{false};
    std::atomic<bool> m_stopAll{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
    int m_currentGroup = -1;
    int m_itemMaximum = 0;
    int m_advancedDelayHits = 1;
    int m_groupFailures = 0;
    bool m_archiveUnwritable = false;
    SessionRenewal m_renewal{[this] { return renewSession(); }};
};

} // namespace brindle
