// The Files run over canned folder pages and an in-memory file store: the depth-first
// walk, the row counters, duplicates, failures, the size check and the stop requests.
#include "platform/dispatcher/dispatcher.h"
#include "sections/files/files_worker.h"
#include "settings/store/data_files.h"

#include "support/fake_file_transfer.h"
#include "support/folder_contents.h"
#include "support/log_capture.h"
#include "unit/engine/engine_fakes.h"
#include "unit/engine/qt_print.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace brindle {
namespace {

using test::FakeFileTransfer;

QString topOf(const QString &group)
{
    return QStringLiteral("http://groups.yahoo.com/group/%1/files/").arg(group);
}

QString storeOf(const QString &group)
{
    return QStringLiteral("http://f1.grp.yahoofs.com/v1/T/%1/").arg(group);
}

QString anchor(const QString &href)
{
    return QStringLiteral("<a href=\"%1\">x</a>\n").arg(href);
}

class FilesWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_options.saveDir = m_archive.path() + QLatin1Char('/');
        m_options.threadCount = 3;
    }

    // A tree of three levels: "/" with A/ and B/, A/ with Deep/; A/ links B/ and a
    // file of "/" again; "/" links one of its files twice.
    void serveTree(const QString &group)
    {
        const QString top = topOf(group);
        const QString store = storeOf(group);
        const QString files = QStringLiteral("/group/%1/files/").arg(group);
        m_pages.pages[top] = anchor(files + "?sort=name") + anchor(files + "A/") + anchor(files + "B/")
            + anchor(store + "top.pdf") + anchor(store + "top.pdf") + anchor(store + "readme.txt")
            + anchor(store + "noext");
        m_pages.pages[top + "A/"] = anchor(files) + anchor(files + "A/Deep/") + anchor(files + "B/")
            + anchor(store + "top.pdf") + anchor(store + "A/a1.pdf");
        m_pages.pages[top + "A/Deep/"] = anchor(files) + anchor(store + "A/Deep/deep.gif");
        m_pages.pages[top + "B/"] = anchor(files) + anchor(store + "B/b1.zip");
        m_transfer.serve(store + "top.pdf", QByteArray("top"));
        m_transfer.serve(store + "readme.txt", QByteArray("filtered"));
        m_transfer.serve(store + "A/a1.pdf", QByteArray("a1"));
        m_transfer.serve(store + "A/Deep/deep.gif", QByteArray("deep"));
        m_transfer.serve(store + "B/b1.zip", QByteArray("b1"));
    }

    void run(const QStringList &groups, Pacing pacing = Pacing::scaled(0))
    {
        SectionWorker::Setup setup;
        setup.groups = groups;
        setup.options = &m_options;
        SectionWorker::Services services;
        services.pages = &m_pages;
        services.dispatcher = &m_dispatcher;
        services.progress = &m_progress;
        services.pacing = pacing;
        m_worker = std::make_unique<FilesWorker>(setup, services, m_transfer);
        m_worker->runHere();
    }

    // Every file below the group's Files folder, relative, with its bytes.
    QMap<QString, QByteArray> stored(const QString &group) const
    {
        return QMap<QString, QByteArray>(test::filesBelow(m_archive.path() + QStringLiteral("/Files/") + group));
    }

    QString lastRow() const { return m_progress.matching(QStringLiteral("GroupRow")).last(); }

    QTemporaryDir m_archive;
    DownloadOptions m_options;
    test::FakePageAccess m_pages;
    FakeFileTransfer m_transfer;
    InlineDispatcher m_dispatcher;
    test::RecordingProgress m_progress;
    std::unique_ptr<FilesWorker> m_worker;
};

TEST_F(FilesWorkerTest, TreeOfThreeLevelsLandsOnceEachDepthFirst)
{
    serveTree(QStringLiteral("tree"));
    run({QStringLiteral("tree")});
    const QString top = topOf(QStringLiteral("tree"));
    EXPECT_EQ(m_pages.requests.filter(QStringLiteral("/files/")),
              QStringList({top, top + "A/", top + "A/Deep/", top + "B/"}));
    const QMap<QString, QByteArray> expected = {
        {"top.pdf", "top"}, {"A/a1.pdf", "a1"}, {"A/Deep/deep.gif", "deep"}, {"B/b1.zip", "b1"}};
    EXPECT_EQ(stored(QStringLiteral("tree")), expected);
    EXPECT_EQ(m_transfer.calls().size(), 4) << "each file once, the filtered one never";
    EXPECT_EQ(lastRow(), QStringLiteral("GroupRow 0 Completed Dirs Found=4 Files Found=4 Files D/L=4 Archived=0"));
    EXPECT_TRUE(m_progress.events.contains(QStringLiteral("ItemText Finished with all Files in tree @0")));
    EXPECT_EQ(m_progress.events.last(), QStringLiteral("GroupText Finished with all groups @1"));

    // The record: "Y" per folder and each file's size.
    const QString record = sectionRecordFile(Section::Files, QString(), QStringLiteral("tree")).path();
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[/A/Deep/]\ndeep.gif=Y\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[/A/Deep/-Size]\ndeep.gif=4\n"))) << text.toStdString();
}

TEST_F(FilesWorkerTest, EmptyFilesSectionIsOneFolderAndCompleted)
{
    const QString files = QStringLiteral("/group/empty/files/");
    m_pages.pages[topOf(QStringLiteral("empty"))] = anchor(files + "?sort=name") + anchor(files);
    run({QStringLiteral("empty")});
    EXPECT_EQ(lastRow(), QStringLiteral("GroupRow 0 Completed Dirs Found=1 Files Found=0 Files D/L=0 Archived=0"));
    EXPECT_TRUE(m_transfer.calls().isEmpty());
}

TEST_F(FilesWorkerTest, FailedFilesAndFoldersLeaveTheWalkGoing)
{
    test::LogCapture logs;
    serveTree(QStringLiteral("faults"));
    m_transfer.serve(storeOf(QStringLiteral("faults")) + "A/a1.pdf", FakeFileTransfer::File{"", 404});
    m_transfer.serve(storeOf(QStringLiteral("faults")) + "B/b1.zip", FakeFileTransfer::File{"b1", 200, true, true});
    m_pages.pages.remove(topOf(QStringLiteral("faults")) + "A/Deep/");
    run({QStringLiteral("faults")});
    EXPECT_EQ(stored(QStringLiteral("faults")).keys(), QStringList({"top.pdf"}));
    // The walk went on, but the group lost two files and a folder: it ends Error, and
    // each loss is said with its reason.
    EXPECT_EQ(lastRow(), QStringLiteral("GroupRow 0 Error Dirs Found=3 Files Found=3 Files D/L=1 Archived=0"));
    const QString folder = m_archive.path() + QStringLiteral("/Files/faults/");
    EXPECT_EQ(logs.count(QStringLiteral("Problem : File = %1A/a1.pdf  Code = 404 (HTTP 404)").arg(folder)), 1);
    EXPECT_EQ(logs.count(QStringLiteral("Problem : File = %1B/b1.zip  Code = %2 (incomplete answer)").arg(folder).arg(ECONNRESET)), 1);
    QStringList failures = m_progress.failures;
    failures.sort();
    ASSERT_EQ(failures.size(), 3) << failures.join('\n').toStdString();
    EXPECT_EQ(failures.at(0), QStringLiteral("A/a1.pdf could not be stored: HTTP 404"));
    EXPECT_EQ(failures.at(1), QStringLiteral("B/b1.zip could not be stored: incomplete answer"));
    EXPECT_TRUE(failures.at(2).startsWith(QStringLiteral("The folder /A/Deep/ could not be read: "))) << failures.at(2).toStdString();
}

// Without the size check the record and the archive decide, with no request at all:
// what both hold is left out of the pools, a file that changed in the archive or went
// from it is fetched again, and with skipping off everything is.
TEST_F(FilesWorkerTest, SkippingLeavesOutWhatTheRecordAndTheArchiveHold)
{
    serveTree(QStringLiteral("skip"));
    run({QStringLiteral("skip")});
    const auto first = stored(QStringLiteral("skip"));
    ASSERT_EQ(first.size(), 4);

    m_transfer.clearCalls();
    run({QStringLiteral("skip")});
    EXPECT_EQ(m_transfer.calls().filter(QRegularExpression(QStringLiteral("^(GET|HEAD) "))), QStringList());
    EXPECT_EQ(lastRow(), QStringLiteral("GroupRow 0 Completed Dirs Found=4 Files Found=4 Files D/L=0 Archived=4"));
    EXPECT_EQ(stored(QStringLiteral("skip")), first);

    const QString folder = m_archive.path() + QStringLiteral("/Files/skip/");
    QFile::remove(folder + QStringLiteral("A/a1.pdf"));
    QFile shortened(folder + QStringLiteral("B/b1.zip"));
    ASSERT_TRUE(shortened.open(QIODevice::WriteOnly | QIODevice::Truncate));
    shortened.close();
    m_transfer.clearCalls();
    run({QStringLiteral("skip")});
    QStringList fetched = m_transfer.calls().filter(QStringLiteral("GET "));
    fetched.sort();
    EXPECT_EQ(fetched, QStringList({"GET " + storeOf(QStringLiteral("skip")) + "A/a1.pdf",
                                    "GET " + storeOf(QStringLiteral("skip")) + "B/b1.zip"}));
    EXPECT_EQ(lastRow(), QStringLiteral("GroupRow 0 Completed Dirs Found=4 Files Found=4 Files D/L=2 Archived=2"));
    EXPECT_EQ(stored(QStringLiteral("skip")), first);

    m_options.ignoreDuplicated = false;
    m_transfer.clearCalls();
    run({QStringLiteral("skip")});
    EXPECT_EQ(m_transfer.calls().filter(QStringLiteral("GET ")).size(), 4);
}

// With the size check on, a second run fetches nothing of what has not changed: each
// such file ends W/O Dups, counted neither as downloaded nor as failed.
TEST_F(FilesWorkerTest, SizeCheckFetchesOnlyWhatChanged)
{
    test::LogCapture logs;
    m_options.downloadDiffSizeDuplicates = true;
    serveTree(QStringLiteral("sizes"));
    run({QStringLiteral("sizes")});
    EXPECT_EQ(lastRow(), QStringLiteral("GroupRow 0 Completed Dirs Found=4 Files Found=4 Files D/L=4 Archived=0"));

    m_transfer.clearCalls();
    m_progress.events.clear();
    m_transfer.serve(storeOf(QStringLiteral("sizes")) + "B/b1.zip", QByteArray("b1, longer now"));
    run({QStringLiteral("sizes")});
    EXPECT_EQ(m_transfer.calls().filter(QStringLiteral("GET ")),
              QStringList({"GET " + storeOf(QStringLiteral("sizes")) + "B/b1.zip"}));
    EXPECT_EQ(m_transfer.calls().filter(QStringLiteral("HEAD ")).size(), 4);
    EXPECT_EQ(lastRow(), QStringLiteral("GroupRow 0 Completed Dirs Found=4 Files Found=4 Files D/L=1 Archived=3"));
    EXPECT_EQ(logs.lines().filter(QStringLiteral("W/O Dups : File = ")).size(), 3);
    EXPECT_EQ(logs.lines().filter(QStringLiteral("Problem : File = ")).size(), 0);
    EXPECT_EQ(stored(QStringLiteral("sizes")).value("B/b1.zip"), QByteArray("b1, longer now"));

    // A file no longer in the archive is fetched again, whatever the record says.
    m_transfer.clearCalls();
    QFile::remove(m_archive.path() + QStringLiteral("/Files/sizes/A/a1.pdf"));
    run({QStringLiteral("sizes")});
    EXPECT_EQ(m_transfer.calls().filter(QStringLiteral("GET ")),
              QStringList({"GET " + storeOf(QStringLiteral("sizes")) + "A/a1.pdf"}));
}

// The pool's progress as the run shows it, and the advanced delay counting the run's
// files across folders: a pause once two are in.
TEST_F(FilesWorkerTest, ProgressTextsAndTheAdvancedDelay)
{
    test::LogCapture logs;
    serveTree(QStringLiteral("paced"));
    m_options.threadCount = 1;
    m_options.enableAdvancedDelay = true;
    m_options.advancedDelayFileCount = 2;
    m_options.advancedDelayMinutes = 1;
    Pacing pacing = Pacing::scaled(0);
    pacing.advancedDelayMinuteMs = 1;
    // The third file takes a while, so the run looks at its pool while it runs.
    m_transfer.beforeFile = [](const QString &url) {
        if (url.endsWith(QStringLiteral("deep.gif")))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    run({QStringLiteral("paced")}, pacing);
    EXPECT_FALSE(m_progress.matching(QStringLiteral("ItemText Downloading File 1 of 1 From - /A/Deep/ @0")).isEmpty());
    EXPECT_FALSE(m_progress.matching(QStringLiteral("ItemText Completed Downloads from  - /A/ - Trying Next Dir. @0")).isEmpty());
    EXPECT_FALSE(m_progress.matching(QStringLiteral("ItemText Waiting 1 mins for Advanced delay - Download starts at : ")).isEmpty());
    const QString counter = QStringLiteral(" , (m_TotalFilesDownloadedUntilCurrent + fdlMan.GetSucessFilesCount()) = ");
    const QStringList delays = logs.lines().filter(QStringLiteral("m_AdvDelayHitCount = "));
    ASSERT_FALSE(delays.isEmpty());
    EXPECT_TRUE(delays.first().startsWith(QStringLiteral("m_AdvDelayHitCount = 1") + counter)) << delays.first().toStdString();
    // After the first pause the threshold is twice the count.
    EXPECT_FALSE(delays.filter(QStringLiteral("m_AdvDelayHitCount = 2") + counter).isEmpty())
        << delays.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lastRow(), QStringLiteral("GroupRow 0 Completed Dirs Found=4 Files Found=4 Files D/L=4 Archived=0"));
}

// Stop pressed two folders deep: that folder and the rest of its parent's subfolders
// are left, the walk goes on one level further up.
TEST_F(FilesWorkerTest, StopTwoFoldersDeepGoesOnOneLevelUp)
{
    serveTree(QStringLiteral("stop"));
    m_transfer.beforeFile = [this](const QString &url) {
        if (url.endsWith(QStringLiteral("deep.gif")))
            m_worker->requestStopCurrent();
    };
    run({QStringLiteral("stop")});
    EXPECT_TRUE(stored(QStringLiteral("stop")).contains(QStringLiteral("B/b1.zip")));
    EXPECT_EQ(lastRow(), QStringLiteral("GroupRow 0 Completed Dirs Found=4 Files Found=4 Files D/L=4 Archived=0"));
    EXPECT_FALSE(m_worker->stopCurrentRequested());
}

TEST_F(FilesWorkerTest, StopInTheTopFolderSkipsTheGroupAndStopAllTheRest)
{
    serveTree(QStringLiteral("s1"));
    serveTree(QStringLiteral("s2"));
    m_options.threadCount = 1;
    m_transfer.beforeFile = [this](const QString &url) {
        if (url.endsWith(QStringLiteral("s1/top.pdf")))
            m_worker->requestStopCurrent();
        if (url.endsWith(QStringLiteral("s2/A/a1.pdf")))
            m_worker->requestStopAll();
    };
    serveTree(QStringLiteral("s3"));
    run({QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")});
    EXPECT_EQ(m_progress.lastStatus.value(0), DownloadStatus::Skipped);
    EXPECT_EQ(stored(QStringLiteral("s1")).keys(), QStringList({"top.pdf"}));
    EXPECT_EQ(m_progress.lastStatus.value(1), DownloadStatus::Skipped);
    EXPECT_FALSE(stored(QStringLiteral("s2")).contains(QStringLiteral("B/b1.zip")));
    EXPECT_EQ(m_progress.lastStatus.value(2), DownloadStatus::Skipped);
    EXPECT_TRUE(m_pages.requests.filter(QStringLiteral("/s3/")).isEmpty());
}

} // namespace
} // namespace brindle
