// brindle-cli's Photos section against the simulated service: a group of each
// generation of photo pages lands file by file (original pictures where the pages
// offer them), pictures that fail leave no file, and no album or photo name from a
// page leads outside the archive.
#include "common/app_folders.h"
#include "groupsim/photo_store.h"
#include "groupsim/sim_data.h"
#include "settings/diagnostics/log_file.h"
#include "settings/options/download_options.h"
#include "support/cli_process.h"
#include "support/folder_contents.h"
#include "support/groupsim_process.h"
#include "support/simulated_service.h"
#include "support/test_env.h"
#include "unit/engine/qt_print.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace brindle {
namespace {

using groupsim::PhotoGeneration;
using groupsim::SimGroup;
using groupsim::SimPhoto;

// One group of each generation: current pages, the second (regional), the oldest (adult).
const QStringList kDemoGroups = {QStringLiteral("VintageRadio"), QStringLiteral("cocina-latina"),
                                 QStringLiteral("NightOwlsClub")};

QString demoFixture()
{
    return QStringLiteral(BRINDLE_SOURCE_DIR "/tools/groupsim/fixtures/demo.json");
}

QByteArray originalOf(const SimPhoto &photo)
{
    const groupsim::PictureVariant original = groupsim::PictureVariant::Original;
    QByteArray bytes(qsizetype(groupsim::photoPictureContent(photo, original).size), '\0');
    groupsim::fillPictureBytes(photo, original, 0, bytes.data(), std::size_t(bytes.size()));
    return bytes;
}

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// Where each generation puts a photo of the demo (whose names need only ":" cleaned).
QString placeOf(PhotoGeneration generation, const QString &album, const SimPhoto &photo)
{
    const QString file = text(photo.file);
    const QString title = text(photo.title);
    QString folder;
    QString name;
    switch (generation) {
    case PhotoGeneration::Current:
        folder = album;
        name = extensionOf(file).isEmpty() ? title + QStringLiteral(".jpg") : file;
        break;
    case PhotoGeneration::Browse:
        // A photo listed without a name is listed as "TempFileName.txt".
        folder = QString(album).replace(QLatin1Char('/'), QLatin1Char('_'));
        name = (title.isEmpty() ? QStringLiteral("TempFileName.txt") : title) + extensionOf(file);
        break;
    case PhotoGeneration::Oldest:
        folder = QString(album).replace(QLatin1Char('/'), QLatin1Char('_'));
        name = file;
        break;
    }
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

std::map<QString, QByteArray> expectedPhotos(const SimGroup &group)
{
    std::map<QString, QByteArray> expected;
    const auto generation = group.photos.generation;
    for (const SimPhoto &photo : group.photos.top)
        expected[placeOf(generation, QString(), photo)] = originalOf(photo);
    for (const auto &album : group.photos.albums)
        for (const SimPhoto &photo : album.photos)
            expected[placeOf(generation, text(album.name), photo)] = originalOf(photo);
    return expected;
}

using test::filesBelow;

class PhotosArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(dataFolder() + QStringLiteral("Photos")).removeRecursively();
        QFile::remove(DownloadOptions::filePath());
        QFile::remove(LogFile::defaultPath());
        DownloadOptions options;
        options.enableAppLogging = true;
        ASSERT_TRUE(options.save());
    }

    using Result = test::CliResult;

    Result download(test::GroupsimProcess &simulator, const QStringList &groups, const QString &archive)
    {
        QStringList arguments = {QStringLiteral("download"), QStringLiteral("--section"), QStringLiteral("photos"),
                                 QStringLiteral("--dir"), archive, QStringLiteral("--pacing"), QStringLiteral("0")};
        for (const QString &group : groups)
            arguments << QStringLiteral("--group") << group;
        return test::runBrindleCli(arguments, {simulator.proxyUrl(), {}, {}, true});
    }

    static bool rowIs(const Result &run, const QString &group, const QString &row)
    {
        return run.output.contains(QRegularExpression(QRegularExpression::escape(group) + QStringLiteral(" +") + row));
    }

    static QString logText()
    {
        QFile file(LogFile::defaultPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // A fixture written for one test, and groupsim serving it.
    std::unique_ptr<test::SimulatedService> serve(const QJsonObject &fixture)
    {
        const QString path = m_folders.filePath(QStringLiteral("fixture.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(fixture).toJson());
        file.close();
        QString why;
        auto simulated = test::startSimulatedService(path, &why);
        EXPECT_TRUE(simulated) << why.toStdString();
        return simulated;
    }

    QString archive(const QString &name) const { return m_folders.path() + QLatin1Char('/') + name; }

    QTemporaryDir m_folders;
};

TEST_F(PhotosArchive, AGroupOfEachGenerationLandsFileByFile)
{
    QString why;
    const auto simulated = test::startSimulatedService(demoFixture(), &why);
    ASSERT_TRUE(simulated) << why.toStdString();

    const Result run = download(simulated->process, kDemoGroups, archive("demo"));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const QString &name : kDemoGroups) {
        SCOPED_TRACE(name.toStdString());
        const SimGroup &group = *simulated->data.group(name.toStdString());
        EXPECT_EQ(filesBelow(archive("demo") + "/Photos/" + name), expectedPhotos(group));
    }
    EXPECT_TRUE(rowIs(run, QStringLiteral("VintageRadio"), QStringLiteral("Completed +3 +5 +5"))) << run.output.toStdString();
    EXPECT_TRUE(rowIs(run, QStringLiteral("cocina-latina"), QStringLiteral("Completed +2 +4 +4")));
    EXPECT_TRUE(rowIs(run, QStringLiteral("NightOwlsClub"), QStringLiteral("Completed +3 +3 +3")));
    const QString log = logText();
    for (const char *kind : {": current (", ": browse (", ": oldest ("})
        EXPECT_EQ(log.count(QString::fromLatin1(kind)), 1) << kind << log.toStdString();
}

// A picture answered 404 leaves no file on every generation: Not Available on the
// current pages, Error on the older ones. An earlier file of that name stays.
TEST_F(PhotosArchive, PicturesThatFailLeaveNoFile)
{
    const auto photo = [](const char *file, const char *title, bool fault) {
        QJsonObject p{{"file", file}, {"title", title}, {"size", 3000}};
        if (fault)
            p.insert("fault", "missing");
        return p;
    };
    QJsonArray groups;
    for (const char *site : {"current", "browse", "oldest"}) {
        const QJsonArray photos{photo("kept.jpg", "Kept", false), photo("gone.jpg", "Gone", true)};
        groups.append(QJsonObject{{"name", QStringLiteral("G%1").arg(site)}, {"messages", QJsonArray{QJsonObject{{"subject", "hi"}}}},
                                  {"photos", QJsonObject{{"site", site}, {"albums", QJsonArray{QJsonObject{{"name", "Album"}, {"photos", photos}}}}}}});
    }
    const auto simulated = serve(QJsonObject{{"groups", groups}});
    ASSERT_TRUE(simulated);
    const QString root = archive("faults");
    QDir().mkpath(root + "/Photos/Gcurrent/Album");
    QFile planted(root + "/Photos/Gcurrent/Album/gone.jpg");
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("earlier");
    planted.close();

    const Result run = download(simulated->process, {"Gcurrent", "Gbrowse", "Goldest"}, root);
    EXPECT_EQ(filesBelow(root + "/Photos/Gcurrent"), (std::map<QString, QByteArray>{
        {"Album/kept.jpg", originalOf(simulated->data.group("Gcurrent")->photos.albums[0].photos[0])}, {"Album/gone.jpg", "earlier"}}));
    EXPECT_EQ(filesBelow(root + "/Photos/Gbrowse"), (std::map<QString, QByteArray>{
        {"Album/Kept.jpg", originalOf(simulated->data.group("Gbrowse")->photos.albums[0].photos[0])}}));
    EXPECT_EQ(filesBelow(root + "/Photos/Goldest"), (std::map<QString, QByteArray>{
        {"Album/kept.jpg", originalOf(simulated->data.group("Goldest")->photos.albums[0].photos[0])}}));
    // A photo lost: each group ends Error, and the console names the photo and why.
    EXPECT_EQ(run.exitCode, 1);
    for (const char *group : {"Gcurrent", "Gbrowse", "Goldest"})
        EXPECT_TRUE(rowIs(run, group, QStringLiteral("Error +2 +2 +1"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[Gcurrent] Album/gone.jpg could not be stored: HTTP 404")));
    EXPECT_TRUE(run.output.contains(QStringLiteral("[Gbrowse] Album/Gone.jpg could not be stored: HTTP 404")));
    EXPECT_TRUE(run.output.contains(QStringLiteral("[Goldest] gone.jpg could not be stored: HTTP 404")));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("gone.jpg was not stored: Not Available (answer 404)"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("Gone.jpg was not stored: .*: HTTP 404"))));
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("gone.jpg was not stored: .*: HTTP 404"))));
}

// Album names and photo titles from the pages that would lead elsewhere: nothing is
// written outside the group's photo folder, refused names end their photo Error with
// the reason, and the walk goes on. (A raw control character in a title never reaches
// a name: the browser engine replaces it; the second pages' names are URL-decoded, so
// "%07" and "%2F" do.)
TEST_F(PhotosArchive, HostileNamesStayInsideTheArchive)
{
    const auto photo = [](const QString &title, const QString &file, int size) {
        return QJsonObject{{"title", title}, {"file", file}, {"size", size}};
    };
    const QString bell = QStringLiteral("bell") + QChar(7) + QStringLiteral("photo");
    // Pictures without an extension, so the current pages name them after their titles.
    const QJsonArray titles{photo("a%2Fb", "p1", 101), photo(bell, "p2", 102), photo("../../up", "p3", 103),
                            photo("fine", "p4", 104)};
    QJsonArray albums;
    for (const QString &name : {QStringLiteral(".."), QStringLiteral("a/../../b"), QStringLiteral("/abs")})
        albums.append(QJsonObject{{"name", name}, {"photos", QJsonArray{photo("in", "in" + QString::number(albums.size()) + ".jpg", 10)}}});
    albums.append(QJsonObject{{"name", "Titles"}, {"photos", titles}});
    QJsonArray browseTitles;
    for (const QJsonValue &p : titles) {
        QJsonObject o = p.toObject();
        o.insert("file", o.value("file").toString() + ".jpg");
        browseTitles.append(o);
    }
    browseTitles.append(photo("bell%07photo", "p5.jpg", 105));
    const QJsonArray groups{
        QJsonObject{{"name", "Hostile"}, {"messages", QJsonArray{QJsonObject{{"subject", "hi"}}}},
                    {"photos", QJsonObject{{"site", "current"}, {"albums", albums}}}},
        QJsonObject{{"name", "HostileBrowse"}, {"messages", QJsonArray{QJsonObject{{"subject", "hi"}}}},
                    {"photos", QJsonObject{{"site", "browse"},
                                           {"albums", QJsonArray{QJsonObject{{"name", ".."}, {"photos", browseTitles}}}}}}}};
    const auto simulated = serve(QJsonObject{{"groups", groups}});
    ASSERT_TRUE(simulated);
    const QString root = archive("hostile");
    const Result run = download(simulated->process, {"Hostile", "HostileBrowse"}, root);

    // Everything below the archive's photo folder (beside it only the archive's own
    // index), no control character in a name.
    QStringList beside = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    beside.removeAll(QStringLiteral(".brindle"));
    beside.removeAll(QStringLiteral("index.html"));
    EXPECT_EQ(beside, QStringList{"Photos"});
    const auto storedNames = [](const QString &folder) {
        QStringList names;
        for (const auto &[path, bytes] : filesBelow(folder)) {
            EXPECT_FALSE(path.contains(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")))) << path.toStdString();
            names << QString(path).replace(QChar(0xFFFD), QLatin1Char('?'));
        }
        return names;
    };
    EXPECT_EQ(storedNames(root + "/Photos/Hostile"),
              (QStringList{"Titles/____up.jpg", "Titles/a%2Fb.jpg", "Titles/bell?photo.jpg", "Titles/fine.jpg",
                           "_/in0.jpg", "a/_/_/b/in1.jpg", "abs/in2.jpg"}));
    EXPECT_EQ(storedNames(root + "/Photos/HostileBrowse"), (QStringList{"_/bell?photo.jpg", "_/fine.jpg"}));
    EXPECT_TRUE(rowIs(run, "Hostile", QStringLiteral("Completed +5 +7 +7"))) << run.output.toStdString();
    // Three refused names: those photos are not stored, and the group says so.
    EXPECT_TRUE(rowIs(run, "HostileBrowse", QStringLiteral("Error +2 +5 +2")));
    EXPECT_EQ(run.output.count(QRegularExpression(QStringLiteral("\\[HostileBrowse\\] [^\n]* could not be stored: "))), 3)
        << run.output.toStdString();
    // A name's control character reaches neither the archive nor the terminal.
    EXPECT_FALSE(run.output.contains(QRegularExpression(QStringLiteral("[\\x00-\\x08\\x0b-\\x1f\\x7f]"))));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("a control character in the name"))) << log.toStdString();
    EXPECT_EQ(run.output.count(QRegularExpression(QStringLiteral("could not be stored: .*a path separator in the name"))), 2);
}

} // namespace
} // namespace brindle
