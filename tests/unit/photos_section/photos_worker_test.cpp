// The Photos run against the simulated service in-process (no browser, no network): a
// group of each generation of photo pages archived file by file, the record of each,
// the mended faults, and the run's failures and stop requests.
#include "platform/dispatcher/dispatcher.h"
#include "platform/ini/ini_file.h"
#include "sections/photos/photos_worker.h"
#include "settings/store/data_files.h"

#include "groupsim/fixture_loader.h"
#include "groupsim/photo_store.h"
#include "support/folder_contents.h"
#include "support/log_capture.h"
#include "unit/engine/engine_fakes.h"
#include "unit/engine/qt_print.h"
#include "unit/photos_section/sim_access.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

using groupsim::SimData;
using groupsim::SimGroup;
using groupsim::SimPhoto;

// The test service's data: one member in four groups, one group for each generation of photo pages
// named by "site". A "fault" marks a photo the service will not serve as a picture, and "prefix"
// gives the group its regional host. "generate" adds that many made-up photos, which the tests
// expect in an album named Holidays and in the top listing after its first photo. The Cur albums
// "..", "a/../../b" and "/abs" check that album names cannot place files outside the group's
// folder.
const char kFixture[] = R"({
  "users": [{"name": "member", "password": "pw", "groups": ["Cur", "Brw", "Old", "Bare"]}],
  "groups": [
    {"name": "Cur", "messages": [{"subject": "hi"}], "photos": {"site": "current",
      "top": [{"title": "Loose", "file": "loose.jpg", "size": 700}],
      "albums": [
        {"name": "Trips/2005", "photos": [
          {"title": "Sunset", "file": "sunset.jpg", "size": 3000},
          {"title": "Beach", "file": "pic1", "size": 1200},
          {"title": "Gone", "file": "gone.jpg", "fault": "missing"},
          {"title": "Hidden", "file": "hidden.jpg", "fault": "forbidden"},
          {"title": "Banner", "file": "banner.jpg", "fault": "unmatched"},
          {"title": "Nothing", "file": "nothing.jpg", "fault": "imageless"}]},
        {"name": "..", "photos": [{"title": "Dots", "file": "dots.jpg", "size": 10}]},
        {"name": "a/../../b", "photos": [{"title": "Climb", "file": "climb.jpg", "size": 11}]},
        {"name": "/abs", "photos": [{"title": "Abs", "file": "abs.jpg", "size": 12}]},
        {"name": "Empty"}]}},
    {"name": "Brw", "prefix": "uk.", "messages": [{"subject": "hi"}], "photos": {"site": "browse",
      "top": [{"title": "Top", "file": "top.jpg", "size": 50}],
      "albums": [{"name": "Trip", "photos": [
        {"title": "Sunset", "file": "sunset.jpg", "size": 900, "original": true},
        {"title": "", "file": "p123.jpg", "size": 80},
        {"title": "a.jpg", "file": "a.jpg", "size": 81},
        {"title": "Gone", "file": "gone.jpg", "fault": "missing"}]}],
      "generate": {"photos": 40, "albums": 1, "size": 64}}},
    {"name": "Old", "messages": [{"subject": "hi"}], "photos": {"site": "oldest",
      "top": [{"file": "a.jpg", "size": 40}],
      "albums": [{"name": "Trips/2005", "photos": [
        {"file": "sunset.jpg", "size": 600, "original": true},
        {"file": "gone.jpg", "fault": "missing"}]}],
      "generate": {"photos": 30, "albums": 1, "size": 32}}},
    {"name": "Bare", "messages": [{"subject": "hi"}], "photos": {"site": "current", "albums": [{"name": "Empty"}]}}
  ]
})";

SimData fixture(const QString &faults = QString())
{
    // Extra faults become a top-level "faults" member: the text ", "faults": [...]" is spliced in
    // just ahead of the JSON's last closing brace.
    QByteArray json(kFixture);
    if (!faults.isEmpty())
        json.insert(json.lastIndexOf('}'), ", \"faults\": " + faults.toUtf8());
    QString error;
    auto data = groupsim::loadFixture(json, &error);
    // A fixture that does not load fails the test with the loader's message.
    EXPECT_TRUE(data) << error.toStdString();
    return std::move(*data);
}

QByteArray pictureBytes(const SimPhoto &photo)
{
    // Expected file contents are the bytes of the Original variant, sized from its content record
    // and filled from offset 0, so a stored file matches only if the worker took the original
    // picture.
    const groupsim::PictureVariant original = groupsim::PictureVariant::Original;
    QByteArray bytes(qsizetype(groupsim::photoPictureContent(photo, original).size), '\0');
    groupsim::fillPictureBytes(photo, original, 0, bytes.data(), std::size_t(bytes.size()));
    return bytes;
}

class PhotosWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The archive root is the per-test temporary folder, given with a trailing separator;
        // stored() reads back from its Photos folder.
        m_options.saveDir = m_archive.path() + QLatin1Char('/');
        // Sound events are on so RecordingSound notes which of the two wave names each outcome
        // played.
        m_options.enableSoundEvents = true;
        m_options.errorWaveFile = QStringLiteral("error.wav");
        m_options.successWaveFile = QStringLiteral("done.wav");
    }

    void run(const QStringList &groups, const QString &faults = QString())
    {
        // Each run builds a new service from the fixture, so cookies and service state start
        // empty; the three access fakes all share this one SimAccess.
        m_sim = std::make_unique<test::SimAccess>(fixture(faults));
        m_pages = std::make_unique<test::SimPageAccess>(*m_sim);
        m_transfer = std::make_unique<test::SimFileTransfer>(*m_sim);
        m_download = std::make_unique<test::SimPhotoDownload>(*m_sim);
        SectionWorker::Setup setup;
        setup.userName = QStringLiteral("member");
        setup.groups = groups;
        setup.options = &m_options;
        SectionWorker::Services services;
        services.pages = m_pages.get();
        services.dispatcher = &m_dispatcher;
        services.progress = &m_progress;
        services.sound = &m_sound;
        services.pacing = Pacing::scaled(0);
        // The last argument is the login-check callback; the counter lets a test confirm the
        // worker asked for one.
        m_worker = std::make_unique<PhotosWorker>(setup, services, *m_transfer, *m_download,
                                                  [this] { ++m_loginChecks; });
        // The tests read the archive, the record and the progress right after this returns, so the
        // whole run happens within this call.
        m_worker->runHere();
    }

    // The group pointer is dereferenced unchecked, so the name must be one of the fixture's
    // groups.
    const SimGroup &group(const std::string &name) { return *m_sim->service().data().group(name); }

    // Every file below the group's photo folder, relative, with its bytes.
    QMap<QString, QByteArray> stored(const QString &group) const
    {
        // Keys are paths relative to Photos/<group>, e.g. "Trips/2005/sunset.jpg".
        return QMap<QString, QByteArray>(test::filesBelow(m_archive.path() + QStringLiteral("/Photos/") + group));
    }

    // Section -> keys of the group's photo record (without the lines of what the
    // archive holds, which the skip tests look at).
    QMap<QString, QStringList> record(const QString &group) const
    {
        QMap<QString, QStringList> found;
        // The record is the INI file that sectionRecordFile gives for the Photos section, this
        // member and the group.
        const IniFile ini(sectionRecordFile(Section::Photos, QStringLiteral("member"), group).path());
        for (const QString &section : ini.sections()) {
            if (!section.endsWith(QLatin1String("-Stored")))
                found.insert(section, ini.keys(section));
        }
        return found;
    }

    QString lastRow(int index) const
    {
        // The trailing space keeps "GroupRow 1" from matching "GroupRow 10"; the latest matching
        // line is the row's final state, and at least one must exist.
        return m_progress.matching(QStringLiteral("GroupRow %1 ").arg(index)).last();
    }

    // Counts recorded page addresses that contain the text anywhere, not only exact matches.
    int pageRequests(const QString &text) const { return int(m_pages->requests.filter(text).size()); }

    QTemporaryDir m_archive;
    DownloadOptions m_options;
    InlineDispatcher m_dispatcher;
    test::RecordingProgress m_progress;
    test::RecordingSound m_sound;
    test::LogCapture m_log;
    std::unique_ptr<test::SimAccess> m_sim;
    std::unique_ptr<test::SimPageAccess> m_pages;
    std::unique_ptr<test::SimFileTransfer> m_transfer;
    std::unique_ptr<test::SimPhotoDownload> m_download;
    // Declared last so it is destroyed first, before the fakes it was given references to.
    std::unique_ptr<PhotosWorker> m_worker;
    int m_loginChecks = 0;
};

TEST_F(PhotosWorkerTest, CurrentPagesLandFileByFileAndHostileAlbumsStayInside)
{
    run({QStringLiteral("Cur")});
    const auto &photos = group("Cur").photos;
    const auto &trips = photos.albums[0].photos;
    // Six of Cur's ten photos land; Gone, Hidden, Banner and Nothing carry faults. ".." becomes
    // "_", each ".." step of "a/../../b" becomes "_", and "/abs" loses its leading slash. Beach's
    // file "pic1" has no extension and lands as "Beach.jpg", while sunset.jpg keeps its file name.
    const QMap<QString, QByteArray> expected = {
        {"loose.jpg", pictureBytes(photos.top[0])},
        {"Trips/2005/sunset.jpg", pictureBytes(trips[0])},
        {"Trips/2005/Beach.jpg", pictureBytes(trips[1])},
        {"_/dots.jpg", pictureBytes(photos.albums[1].photos[0])},
        {"a/_/_/b/climb.jpg", pictureBytes(photos.albums[2].photos[0])},
        {"abs/abs.jpg", pictureBytes(photos.albums[3].photos[0])},
    };
    EXPECT_EQ(stored("Cur"), expected) << "no page in place of a missing, hidden or unshown picture";
    // Four photos were not stored: the group ends Error, each with a line of its own.
    EXPECT_EQ(lastRow(0), "GroupRow 0 Error Dirs Found=6 Files Found=10 Files D/L=6 Archived=0");
    EXPECT_EQ(m_progress.failures.size(), 4) << m_progress.failures.join('\n').toStdString();
    for (const QString &line : m_progress.failures)
        EXPECT_TRUE(line.contains(" could not be stored: ")) << line.toStdString();
    // Record keys are the photo id and title. Ids run in fixture order from 1000001, so the four
    // unstored photos leave the gap from 1000004 to 1000007. Sections keep the album names as
    // listed, hostile ones included.
    const QMap<QString, QStringList> keys = {
        {"/", {"1000001-Loose"}},
        {"Trips/2005", {"1000002-Sunset", "1000003-Beach"}},
        {"..", {"1000008-Dots"}},
        {"a/../../b", {"1000009-Climb"}},
        {"/abs", {"1000010-Abs"}},
    };
    EXPECT_EQ(record("Cur"), keys);
    // The pool's statuses: 404 Not Available, 403 Blocked, no picture on the page Error.
    EXPECT_GE(m_sound.played.count("error.wav"), 1);
    // The worker called the login-check callback at least once during the run.
    EXPECT_GE(m_loginChecks, 1);
    // Banner, whose fault is "unmatched", is the sixth photo in fixture order, hence 1000006; its
    // page loads but holds no picture, and the log names that original-size page.
    EXPECT_TRUE(m_log.lines().contains("No picture of photo 1000006 on its page "
                                       "http://groups.yahoo.com/group/Cur/photos/album/1201/pic/1000006/view"
                                       "?picmode=original&mode=list&order=ordinal&start=1&dir=asc"));
    EXPECT_TRUE(m_log.lines().contains("Unable to Find a Link...."));
}

TEST_F(PhotosWorkerTest, SecondPagesNameAfterTheListingAndTakeTheFullSizePicture)
{
    run({QStringLiteral("Brw")});
    const auto &photos = group("Brw").photos;
    // Brw names files after their listing titles. An empty title gets "TempFileName.txt", and a
    // title that already ends in ".jpg" still gets ".jpg" appended, so "a.jpg" becomes
    // "a.jpg.jpg".
    QMap<QString, QByteArray> expected = {
        {"Top.jpg", pictureBytes(photos.top[0])},
        {"Trip/Sunset.jpg", pictureBytes(photos.albums[0].photos[0])},
        {"Trip/TempFileName.txt.jpg", pictureBytes(photos.albums[0].photos[1])},
        {"Trip/a.jpg.jpg", pictureBytes(photos.albums[0].photos[2])},
    };
    for (const SimPhoto &photo : photos.albums[1].photos)
        expected.insert("Holidays/" + QString::fromStdString(photo.title) + ".jpg", pictureBytes(photo));
    for (std::size_t i = 1; i < photos.top.size(); ++i)
        expected.insert(QString::fromStdString(photos.top[i].title) + ".jpg", pictureBytes(photos.top[i]));
    EXPECT_EQ(stored("Brw"), expected);
    // Both albums and the top listing are paged by 16; the regional host throughout.
    EXPECT_EQ(lastRow(0), "GroupRow 0 Error Dirs Found=3 Files Found=45 Files D/L=44 Archived=0");
    EXPECT_EQ(m_progress.failures.size(), 1) << m_progress.failures.join('\n').toStdString();
    // b=17 starts the second page when pages hold 16; it is asked once for the album and once for
    // the top listing, both on the uk. host.
    EXPECT_EQ(pageRequests("http://uk.ph.groups.yahoo.com/group/Brw/photos/browse/1202?b=17"), 1);
    EXPECT_EQ(pageRequests("http://uk.ph.groups.yahoo.com/group/Brw/photos/browse?b=17"), 1);
    const QMap<QString, QStringList> keys = record("Brw");
    // Record keys here are the stored names without the ".jpg" that was added.
    EXPECT_EQ(keys.value("Trip"), (QStringList{"Sunset", "TempFileName.txt", "a.jpg"}));
    EXPECT_TRUE(keys.value("/").contains("Top"));
}

TEST_F(PhotosWorkerTest, OldestPagesTakeTheHighResolutionOriginal)
{
    run({QStringLiteral("Old")});
    const auto &photos = group("Old").photos;
    // Oldest pages keep the photo's file name, and the album's slash becomes "_", so Trips/2005 is
    // the single folder "Trips_2005".
    QMap<QString, QByteArray> expected = {
        {"a.jpg", pictureBytes(photos.top[0])},
        {"Trips_2005/sunset.jpg", pictureBytes(photos.albums[0].photos[0])},
    };
    for (const SimPhoto &photo : photos.albums[1].photos)
        expected.insert("Holidays/" + QString::fromStdString(photo.file), pictureBytes(photo));
    for (std::size_t i = 1; i < photos.top.size(); ++i)
        expected.insert(QString::fromStdString(photos.top[i].file), pictureBytes(photos.top[i]));
    EXPECT_EQ(stored("Old"), expected);
    // Files Found=33 is 1 top photo, 2 in Trips/2005 and 30 generated; Gone accounts for the one
    // missing download and the one failure.
    EXPECT_EQ(lastRow(0), "GroupRow 0 Error Dirs Found=5 Files Found=33 Files D/L=32 Archived=0");
    EXPECT_EQ(m_progress.failures.size(), 1) << m_progress.failures.join('\n').toStdString();
    const QMap<QString, QStringList> keys = record("Old");
    EXPECT_EQ(keys.value("Trips/2005"), QStringList{"sunset.jpg"}) << "from the high-resolution address";
    // In this generation the top-level section is named by a backslash, not "/".
    EXPECT_TRUE(keys.value("\\").contains("a.jpg"));
}

TEST_F(PhotosWorkerTest, AnAlbumListThatDoesNotLoadEndsTheGroupAndTheRunGoesOn)
{
    // Only Cur's album list answers 500.
    run({QStringLiteral("Cur"), QStringLiteral("Old")},
        R"([{"match": "groups.yahoo.com/group/Cur/photos/album/0/list*", "status": 500}])");
    // Cur ends Error with every count zero and nothing stored, and the run moves on to Old.
    EXPECT_EQ(lastRow(0), "GroupRow 0 Error Dirs Found=0 Files Found=0 Files D/L=0 Archived=0");
    EXPECT_TRUE(m_progress.events.contains("ItemText Finished with all Photos in Cur @0"));
    EXPECT_TRUE(stored("Cur").isEmpty());
    // The first sound played is the failure's, yet the run still ends with the success sound and
    // the final GroupText line.
    EXPECT_EQ(m_sound.played.value(0), "error.wav");
    EXPECT_TRUE(lastRow(1).startsWith("GroupRow 1 Error")) << "one of its photos has no picture";
    EXPECT_EQ(m_sound.played.last(), "done.wav");
    EXPECT_EQ(m_progress.events.last(), "GroupText Finished with all groups @2");
    EXPECT_TRUE(m_log.lines().contains("End of PhotoDownload"));
}

TEST_F(PhotosWorkerTest, AnAlbumPageThatFailsAddsNothingAndNothingTwice)
{
    // Only the photo listing of album 1201 fails; the test expects that album to be Trips/2005.
    run({QStringLiteral("Cur")}, R"([{"match": "groups.yahoo.com/group/Cur/photos/album/1201/pic/list*", "status": 500}])");
    EXPECT_FALSE(stored("Cur").contains("Trips/2005/sunset.jpg"));
    EXPECT_TRUE(stored("Cur").contains("abs/abs.jpg"));
    // Files Found=4 counts Loose and the photos of the three hostile albums; none of the six in
    // Trips/2005 is counted.
    EXPECT_EQ(lastRow(0), "GroupRow 0 Error Dirs Found=6 Files Found=4 Files D/L=4 Archived=0")
        << "the album list's photo is not fetched again under the failed album";
    EXPECT_TRUE(m_progress.failures.value(0).startsWith("The album Trips/2005 could not be read: "))
        << m_progress.failures.join('\n').toStdString();
}

TEST_F(PhotosWorkerTest, AlbumsWithoutPhotosAreNotAvailable)
{
    run({QStringLiteral("Bare")});
    // Dirs Found=2 is the top listing and Empty; with no files the group is Not Available rather
    // than Error.
    EXPECT_EQ(lastRow(0), "GroupRow 0 Not Available Dirs Found=2 Files Found=0 Files D/L=0 Archived=0");
}

TEST_F(PhotosWorkerTest, StopDuringAPoolSkipsTheGroupAndTheNextOneRuns)
{
    bool pressed = false;
    // Presses stop only once, the first time row 0 reports Downloading; without the flag every
    // later report would request it again.
    m_progress.onRow = [&](int index, DownloadStatus status) {
        if (index == 0 && status == DownloadStatus::Downloading && !pressed) {
            pressed = true;
            m_worker->requestStopCurrent();
        }
    };
    run({QStringLiteral("Old"), QStringLiteral("Bare")});
    EXPECT_TRUE(lastRow(0).startsWith("GroupRow 0 Skipped")) << lastRow(0).toStdString();
    // Old would store 32 files in full, so a count under this bound shows the stop cut its pool
    // short.
    EXPECT_LT(stored("Old").size(), 12) << "no photo after the stop";
    // The stop covers the current group only; Bare still runs and ends Not Available.
    EXPECT_TRUE(lastRow(1).startsWith("GroupRow 1 Not Available"));
}

TEST_F(PhotosWorkerTest, StopAllSkipsEveryGroupLeft)
{
    // Stop all is requested at every Downloading report of row 0, from the first one on.
    m_progress.onRow = [&](int index, DownloadStatus status) {
        if (index == 0 && status == DownloadStatus::Downloading)
            m_worker->requestStopAll();
    };
    run({QStringLiteral("Cur"), QStringLiteral("Old")});
    EXPECT_TRUE(lastRow(0).startsWith("GroupRow 0 Skipped"));
    // A group reached after stop all reports Skipped with no counts.
    EXPECT_EQ(lastRow(1), "GroupRow 1 Skipped");
    EXPECT_EQ(pageRequests("/group/Old/"), 0) << "no request for a group skipped";
}

} // namespace
} // namespace brindle
