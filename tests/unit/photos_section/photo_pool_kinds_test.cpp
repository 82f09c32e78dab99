// One photo at a time through each generation's pool work, against the simulated
// service in-process: the statuses a picture's answer gives, that nothing is saved in
// place of a picture and an earlier file survives, and where each falls back.
#include "sections/photos/browse_photo_pool_kind.h"
#include "sections/photos/browse_photo_site.h"
#include "sections/photos/current_photo_pool_kind.h"
#include "sections/photos/oldest_photo_pool_kind.h"
#include "sections/photos/oldest_photo_site.h"
#include "settings/options/download_options.h"
#include "settings/store/archive_layout.h"

#include "groupsim/fixture_loader.h"
#include "groupsim/photo_store.h"
#include "support/log_capture.h"
#include "unit/engine/qt_print.h"
#include "unit/photos_section/sim_access.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

// Drives the three photo pool kinds one picture at a time against an in-process simulated service
// built from kFixture. Each test first calls start. start loads the fixture into a SimAccess and
// wraps page, transfer and download access around it. The pool kinds are then built on those and
// on photoFolder. Results are checked by status, record fields, log lines and the bytes left on
// disk. plant and contentOf surround a fetch to show that a failed picture leaves an earlier file
// untouched, and bytes rebuilds the expected picture from the simulated store.
const char kFixture[] = R"({
  "groups": [
    {"name": "Cur", "photos": {"site": "current", "albums": [{"name": "Trips", "photos": [
      {"title": "Sunset", "file": "sunset.jpg", "size": 300},
      {"title": "Gone", "file": "gone.jpg", "fault": "missing"},
      {"title": "Hidden", "file": "hidden.jpg", "fault": "forbidden"},
      {"title": "Banner", "file": "banner.jpg", "fault": "unmatched"}]}]}},
    {"name": "Old", "photos": {"site": "oldest", "albums": [{"name": "Trips", "photos": [
      {"file": "sunset.jpg", "size": 300, "original": true},
      {"file": "gone.jpg", "fault": "missing"}]}]}},
    {"name": "Brw", "photos": {"site": "browse", "albums": [{"name": "Trip", "photos": [
      {"title": "Sunset", "file": "sunset.jpg", "size": 300, "original": true},
      {"title": "Bell\u0007Photo", "file": "bell.jpg", "size": 10}]}]}}
  ],
  "faults": [%1]
})";

class PhotoPoolKinds : public ::testing::Test {
protected:
    // Must run before anything touches m_sim or the access objects. QString::arg puts faults into
    // the fixture's %1 slot, so a call with no argument leaves the list empty. For example,
    // start(R"({"match": "*m=f*", "status": 500})") makes every matching request answer 500.
    void start(const QString &faults = QString())
    {
        QString error;
        auto data = groupsim::loadFixture(QString::fromLatin1(kFixture).arg(faults).toUtf8(), &error);
        ASSERT_TRUE(data) << error.toStdString();
        m_sim = std::make_unique<test::SimAccess>(std::move(*data));
        m_pages = std::make_unique<test::SimPageAccess>(*m_sim);
        m_transfer = std::make_unique<test::SimFileTransfer>(*m_sim);
        m_download = std::make_unique<test::SimPhotoDownload>(*m_sim);
        m_options.saveDir = m_archive.path() + QLatin1Char('/');
    }

    SafePath photoFolder(const QString &group) const
    {
        return archiveFolder(m_options.saveDir, Section::Photos, group, false);
    }
    QString pathOf(const QString &group, const QString &relative) const
    {
        return photoFolder(group).path() + QLatin1Char('/') + relative;
    }
    // Writes the marker "earlier" where a fetch would save, creating parent folders first. A later
    // contentOf then shows whether the fetch replaced or removed the file.
    void plant(const QString &group, const QString &relative)
    {
        const QString path = pathOf(group, relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("earlier");
    }
    QByteArray contentOf(const QString &group, const QString &relative) const
    {
        QFile file(pathOf(group, relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    QByteArray bytes(const std::string &group, std::size_t photo, groupsim::PictureVariant variant)
    {
        // photo indexes the first album of the group in fixture order, so index 0 is the sunset
        // picture. The buffer is sized from photoPictureContent and filled from offset 0 to its
        // end.
        const auto &p = m_sim->service().data().group(group)->photos.albums[0].photos[photo];
        QByteArray out(qsizetype(groupsim::photoPictureContent(p, variant).size), '\0');
        groupsim::fillPictureBytes(p, variant, 0, out.data(), std::size_t(out.size()));
        return out;
    }

    QTemporaryDir m_archive;
    DownloadOptions m_options;
    test::LogCapture m_log;
    // Declared before the access objects made from it, so those objects are destroyed first when
    // the fixture ends.
    std::unique_ptr<test::SimAccess> m_sim;
    std::unique_ptr<test::SimPageAccess> m_pages;
    std::unique_ptr<test::SimFileTransfer> m_transfer;
    std::unique_ptr<test::SimPhotoDownload> m_download;
};

TEST_F(PhotoPoolKinds, CurrentPicturesKeepTheirAnswersStatusAndSaveNothingInTheirPlace)
{
    start();
    const QString list = "http://groups.yahoo.com/group/Cur/photos/album/1201/pic/list";
    const CurrentPhotoPoolKind kind(photoFolder("Cur"), "Trips", list, *m_transfer, m_options, {});
    const auto view = [](const char *id) {
        return QStringLiteral("http://groups.yahoo.com/group/Cur/photos/album/1201/pic/%1/view").arg(id);
    };
    // Ids follow the fixture order from 1000001, so these pick the pictures whose fault is
    // missing, forbidden and unmatched, and each fault maps to its own status.
    const struct {
        const char *id;
        const char *listed;
        DownloadStatus status;
        const char *file;
    } cases[] = {
        {"1000002", "Gone", DownloadStatus::NotAvailable, "gone.jpg"},
        {"1000003", "Hidden", DownloadStatus::Blocked, "hidden.jpg"},
        {"1000004", "Banner", DownloadStatus::Error, "banner.jpg"},
    };
    for (const auto &c : cases) {
        // Planting before every fetch means a fetch that deleted or overwrote the file would fail
        // the content check.
        plant("Cur", QStringLiteral("Trips/") + c.file);
        const ItemResult result = kind.fetch({view(c.id), c.listed, c.id});
        EXPECT_EQ(result.status, c.status) << c.file;
        // A failed picture yields no record key, unlike the id-title key of a good one.
        EXPECT_TRUE(result.recordKey.isEmpty());
        EXPECT_EQ(contentOf("Cur", QStringLiteral("Trips/") + c.file), "earlier") << c.file;
    }
    const ItemResult ok = kind.fetch({view("1000001"), "Sunset", "1000001"});
    EXPECT_EQ(ok.status, DownloadStatus::Ok);
    // The key joins id and listed name with a hyphen, so 1000001 and Sunset give 1000001-Sunset.
    EXPECT_EQ(ok.recordKey, "1000001-Sunset");
    EXPECT_EQ(contentOf("Cur", "Trips/sunset.jpg"), bytes("Cur", 0, groupsim::PictureVariant::Original));
    // startLine uses only the album and listed names, so the id 1 here need not match any photo.
    EXPECT_EQ(kind.startLine({view("1"), "Sunset", "1"}), "Dir - Trips || FileName = Sunset");
}

TEST_F(PhotoPoolKinds, OldestMissingPictureIsAnErrorAndTheEarlierFileStays)
{
    start();
    OldestPhotoSite site(m_pages.get(), false, &m_options, "", "member", "Old");
    const OldestPhotoPoolKind kind(site, photoFolder("Old"), "http://photos.groups.yahoo.com/group/Old/lst",
                                   *m_transfer, *m_download, m_options, {});
    const QString views = "http://photos.groups.yahoo.com/group/Old/vwp?.dir=/Trips&.dnm=";
    plant("Old", "Trips/gone.jpg");
    // On the current kind a missing picture gives NotAvailable, but here it is an Error, and the
    // planted file still reads earlier.
    EXPECT_EQ(kind.fetch({views + "gone.jpg&.src=gr&.view=t", {}, {}}).status, DownloadStatus::Error);
    EXPECT_EQ(contentOf("Old", "Trips/gone.jpg"), "earlier");

    const ItemResult sunset = kind.fetch({views + "sunset.jpg&.src=gr&.view=t", {}, {}});
    EXPECT_EQ(sunset.status, DownloadStatus::Ok);
    EXPECT_EQ(contentOf("Old", "Trips/sunset.jpg"), bytes("Old", 0, groupsim::PictureVariant::Original));
    // Both record fields come from the view address: .dir=/Trips gives section Trips, and
    // .dnm=sunset.jpg gives key sunset.jpg.
    EXPECT_EQ(sunset.recordSection, "Trips");
    EXPECT_EQ(sunset.recordKey, "sunset.jpg");
}

TEST_F(PhotoPoolKinds, OldestFallsBackToTheViewPageWhenTheHighResolutionViewFails)
{
    // Every request ending in &.hires=t answers 500, so the high-resolution attempt fails.
    start(R"({"match": "*&.hires=t", "status": 500})");
    OldestPhotoSite site(m_pages.get(), false, &m_options, "", "member", "Old");
    const OldestPhotoPoolKind kind(site, photoFolder("Old"), "http://photos.groups.yahoo.com/group/Old/lst",
                                   *m_transfer, *m_download, m_options, {});
    const ItemResult result =
        kind.fetch({"http://photos.groups.yahoo.com/group/Old/vwp?.dir=/Trips&.dnm=sunset.jpg&.src=gr&.view=t", {}, {}});
    EXPECT_EQ(result.status, DownloadStatus::Ok);
    // The saved bytes are the Shown variant, not the Original, so the picture came from the
    // ordinary view page.
    EXPECT_EQ(contentOf("Old", "Trips/sunset.jpg"), bytes("Old", 0, groupsim::PictureVariant::Shown));
}

TEST_F(PhotoPoolKinds, BrowseFullSizeViewThatFailsLeavesNoPicture)
{
    // Any request containing m=f answers 500, so the full-size view fails.
    start(R"({"match": "*m=f*", "status": 500})");
    const BrowsePhotoPoolKind kind(photoFolder("Brw"), "Trip", "http://ph.groups.yahoo.com/group/Brw/photos",
                                   *m_transfer, *m_download, m_options, {});
    const QString view = "http://ph.groups.yahoo.com/group/Brw/photos/view/%1?b=1";
    EXPECT_EQ(kind.fetch({view.arg("1000001"), "Sunset", {}}).status, DownloadStatus::Error);
    EXPECT_EQ(contentOf("Brw", "Trip/Sunset.jpg"), "<none>");
    EXPECT_TRUE(m_log.lines().contains("Returned a Invalid File Name for URL:"));

    // A name the guard refuses ends the photo Error with the reason.
    EXPECT_EQ(kind.fetch({view.arg("1000002"), "Bell\aPhoto", {}}).status, DownloadStatus::Error);
    EXPECT_TRUE(m_log.text().contains("a control character in the name"));
}

} // namespace
} // namespace brindle
