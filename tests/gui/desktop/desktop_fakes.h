#pragma once

#include "engine/driver/section_worker.h"
#include "platform/dispatcher/dispatcher.h"
#include "support/fake_page_access.h"
#include "ui/picture_viewer.h"
#include "ui/run_workers.h"
#include "ui/tool_commands.h"

#include <QStringList>
#include <QThread>

#include <atomic>

namespace brindle::test {

// Records what the windows ask of the picture viewer.
class FakeViewer final : public PictureViewer {
public:
    QStringList calls;
    QRect keptClear;
    void keepClearOf(const QRect &window) override { keptClear = window; }
    void start(bool minimised) override { calls << (minimised ? QStringLiteral("start minimised") : QStringLiteral("start")); }
    void send(const QString &text) override { calls << QStringLiteral("send ") + text; }
};

// Records the commands of the options-and-tools seam.
class FakeTools final : public ToolCommands {
public:
    QStringList calls;
    bool optionsChanged = false;
    bool showOptions(QWidget *, DownloadOptions &) override
    {
        calls << QStringLiteral("options");
        return optionsChanged;
    }
    void showGroupNameManager(QWidget *) override { calls << QStringLiteral("group names"); }
    void exportConfiguration(QWidget *, BusyIndicator &) override { calls << QStringLiteral("export"); }
    void importConfiguration(QWidget *, BusyIndicator &) override { calls << QStringLiteral("import"); }
    void checkForUpdates(QWidget *) override { calls << QStringLiteral("updates"); }
    void showHelp(QWidget *) override { calls << QStringLiteral("help"); }
};

// A run the test steers: each group waits until the test releases it (or a stop is
// requested), then ends Completed with one folder and `files` files, or Skipped when
// stopped. It runs in its own thread and reports through the dispatcher, as a real run.
class ScriptedWorker final : public SectionWorker {
public:
    ScriptedWorker(Setup setup, Services services, std::atomic<int> &released)
        : SectionWorker(std::move(setup), std::move(services))
        , m_released(released)
    {
    }

    std::atomic<int> started{-1}; // the group that is running

protected:
    void downloadGroup(int index, const QString &) override
    {
        started.store(index);
        groupRow(index, DownloadStatus::Downloading);
        while (m_released.load() <= index && !stopCurrentRequested() && !stopAllRequested())
            QThread::msleep(5);
        if (takeStopCurrent() || stopAllRequested()) {
            groupRow(index, DownloadStatus::Skipped);
            return;
        }
        m_files = 4;
        groupRow(index, DownloadStatus::Completed);
    }
    void resetGroupCounters() override { m_files = 0; }
    RowCounters groupCounters() const override
    {
        return {{RowCounterKind::DirsFound, 1}, {RowCounterKind::FilesFound, m_files},
                {RowCounterKind::FilesDownloaded, m_files}};
    }
    void finalTexts() override
    {
        itemText(QStringLiteral("Finished with all Files"), 0);
        groupText(QStringLiteral("Finished with all groups"), groupCount());
    }

private:
    std::atomic<int> &m_released;
    int m_files = 0;
};

// Makes ScriptedWorkers; groups below `released` end at once.
class FakeRunWorkers final : public RunWorkers {
public:
    std::atomic<int> released{0};
    QList<Section> sections;
    ScriptedWorker *last = nullptr;
    QList<int> lastMessages, firstMessages;
    SectionWorker::Setup lastSetup;

    std::unique_ptr<SectionWorker> create(Section section, SectionWorker::Setup setup, ProgressEvents &progress,
                                          const QList<int> &lastList, const QList<int> &firstList) override
    {
        sections << section;
        lastMessages = lastList;
        firstMessages = firstList;
        lastSetup = setup;
        SectionWorker::Services services;
        services.pages = &m_pages;
        services.dispatcher = &m_dispatcher;
        services.progress = &progress;
        auto worker = std::make_unique<ScriptedWorker>(std::move(setup), std::move(services), released);
        last = worker.get();
        return worker;
    }

private:
    FakePageAccess m_pages;
    QtDispatcher m_dispatcher;
};

} // namespace brindle::test
