// brindle-cli's Files, Attachments and Photos runs against a hostile service and an
// archive that cannot be written: a file is stored only when it is exactly what the
// service meant to send, a good file of an earlier run is never replaced by anything
// else, and a group that lost anything ends Error with a console line naming the file
// and the reason.
#include "common/app_folders.h"
#include "settings/diagnostics/log_file.h"
#include "settings/options/download_options.h"
#include "support/cli_process.h"
#include "support/folder_contents.h"
#include "support/proxy_http_client.h"
#include "support/simulated_service.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace brindle {
namespace {

using Files = std::map<QString, QByteArray>;

QString demoFixture()
{
    return QStringLiteral(BRINDLE_SOURCE_DIR "/tools/groupsim/fixtures/demo.json");
}

// A section run and the one file of each group the faults hit.
struct SectionRun {
    const char *section;
    const char *folder; // the section's folder in the archive
    QStringList groups;
    // group -> the failed file as the console names it, and the address pattern of its bytes
    std::map<QString, std::pair<QString, QString>> targets;
};

const SectionRun kRuns[] = {
    {"files", "Files", {"VintageRadio"},
     {{"VintageRadio", {"Schematics/Philco 90 schematic.pdf", "f1.grp.yahoofs.com/v1/*/Schematics/Philco 90 schematic.pdf"}}}},
    {"attachments", "Attachments", {"VintageRadio"},
     {{"VintageRadio", {"parts list.pdf", "xa.yimg.com/kq/groups/*/name/parts list.pdf"}}}},
    // One group of each generation of photo pages: current, second, oldest.
    {"photos", "Photos", {"VintageRadio", "cocina-latina", "NightOwlsClub"},
     {{"VintageRadio", {"philco-after.jpg", "xa.yimg.com/kq/groups/*/name/philco-after.jpg"}},
      {"cocina-latina", {"Tortilla española.jpg", "f1.grp.yahoofs.com/groups/*tortilla.jpg*"}},
      {"NightOwlsClub", {"perseids.jpg", "f1.grp.yahoofs.com/groups/*perseids.jpg*"}}}},
};

class PoolFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString why;
        simulated = test::startSimulatedService(demoFixture(), &why);
        ASSERT_TRUE(simulated) << why.toStdString();
        folders = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        simulated.reset();
        delete folders;
    }

    void SetUp() override
    {
        QDir(dataFolder()).removeRecursively();
        DownloadOptions options;
        options.enableAppLogging = true;
        options.threadCount = 4;
        ASSERT_TRUE(options.save());
        control("POST", "/faults/clear");
    }

    static test::HttpResult control(const char *method, const std::string &path, const std::string &body = {})
    {
        test::ProxyHttpClient client(simulated->process.proxyUrl().toStdString());
        return client.send(method, "http://groupsim.control" + path, body, "application/json");
    }

    static test::CliResult download(const SectionRun &run, const QString &archive, const QStringList &extra = {})
    {
        QStringList arguments = {QStringLiteral("download"), QStringLiteral("--section"), QString::fromLatin1(run.section),
                                 QStringLiteral("--dir"), archive, QStringLiteral("--pacing"), QStringLiteral("0")};
        for (const QString &group : run.groups)
            arguments << QStringLiteral("--group") << group;
        return test::runBrindleCli(arguments + extra, {simulated->process.proxyUrl(), {}, {}, true});
    }

    // The archive of a run without faults, made once per section.
    static const Files &goodArchive(const SectionRun &run)
    {
        static std::map<QString, Files> made;
        const QString section = QString::fromLatin1(run.section);
        if (!made.count(section)) {
            const QString root = folders->filePath(QStringLiteral("good-") + section);
            const test::CliResult good = download(run, root);
            EXPECT_EQ(good.exitCode, 0) << good.output.toStdString();
            made[section] = sectionFiles(run, root);
        }
        return made[section];
    }

    // The files of the section's folder, by their path below the archive.
    static Files sectionFiles(const SectionRun &run, const QString &root)
    {
        Files files;
        for (const auto &[path, bytes] : test::filesBelow(root + QLatin1Char('/') + QLatin1String(run.folder)))
            files[QLatin1String(run.folder) + QLatin1Char('/') + path] = bytes;
        return files;
    }

    static void plant(const QString &root, const Files &files)
    {
        for (const auto &[path, bytes] : files) {
            QDir().mkpath(QFileInfo(root + QLatin1Char('/') + path).path());
            QFile file(root + QLatin1Char('/') + path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
    }

    static bool rowIs(const test::CliResult &run, const QString &group, const QString &status)
    {
        return run.output.contains(QRegularExpression(QStringLiteral("\n") + QRegularExpression::escape(group)
                                                      + QStringLiteral(" +") + status));
    }

    static std::unique_ptr<test::SimulatedService> simulated;
    static QTemporaryDir *folders;
    int m_runs = 0;
};

std::unique_ptr<test::SimulatedService> PoolFaults::simulated;
QTemporaryDir *PoolFaults::folders = nullptr;

// Each hostile answer for one file of every group, in each pool section (each generation
// of photo pages), into an empty archive and over a good one.
TEST_F(PoolFaults, AFileIsStoredOnlyWhenItIsWhatTheServiceMeantToSend)
{
    const struct {
        const char *name;
        const char *rule; // %1: the address pattern
        const char *reason;
    } cases[] = {
        {"sign-in redirect", R"({"match":"%1","redirect":"http://login.yahoo.com/config/login"})", "sign-in page"},
        {"off-service redirect", R"({"match":"%1","redirect":"http://www.example.com/x"})", "left the service's hosts"},
        {"HTML page in its place", R"({"match":"%1","interstitial":true})", "an HTML page in place of the file"},
        {"no length, cut", R"({"match":"%1","noContentLength":true,"cutAfter":1000})", "incomplete answer"},
        {"cut with length", R"({"match":"%1","cutAfter":1000})", "incomplete answer"},
        {"404", R"({"match":"%1","status":404})", "HTTP 404"},
        {"500", R"({"match":"%1","status":500})", "HTTP 500"},
        {"sign-in asked on the file host", R"({"match":"%1","loginRequired":true})", "HTTP 403"},
    };
    for (const SectionRun &run : kRuns) {
        const Files &good = goodArchive(run);
        ASSERT_FALSE(good.empty());
        for (const auto &c : cases) {
            for (const bool overGood : {false, true}) {
                SCOPED_TRACE(std::string(run.section) + ", " + c.name + (overGood ? ", over a good archive" : ", fresh"));
                const QString root = folders->filePath(QStringLiteral("fault%1").arg(++m_runs));
                if (overGood)
                    plant(root, good);
                for (const auto &[group, target] : run.targets)
                    ASSERT_EQ(control("POST", "/faults", QString::fromLatin1(c.rule).arg(target.second).toStdString()).status, 200);
                // Over a good archive every file is asked for again.
                const test::CliResult result =
                    download(run, root, overGood ? QStringList{QStringLiteral("--refetch")} : QStringList{});
                control("POST", "/faults/clear");

                EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
                const Files after = sectionFiles(run, root);
                if (overGood) {
                    EXPECT_EQ(after, good); // byte for byte, and no part file beside them
                }
                for (const auto &[path, bytes] : after) {
                    ASSERT_TRUE(good.count(path)) << "stored but never sent: " << path.toStdString();
                    EXPECT_EQ(bytes, good.at(path)) << path.toStdString();
                }
                for (const auto &[group, target] : run.targets) {
                    EXPECT_TRUE(rowIs(result, group, QStringLiteral("Error"))) << group.toStdString() << result.output.toStdString();
                    // "[GROUP] ALBUM-OR-FOLDER/NAME could not be stored: REASON" on a line of its own.
                    const QRegularExpression line(QStringLiteral("\\[%1\\] ([^\n]*/)?%2 could not be stored: %3")
                                                      .arg(QRegularExpression::escape(group),
                                                           QRegularExpression::escape(target.first),
                                                           QRegularExpression::escape(QLatin1String(c.reason))));
                    EXPECT_TRUE(result.output.contains(line)) << line.pattern().toStdString() << "\n"
                                                              << result.output.toStdString();
                    if (!overGood) {
                        const auto missing = std::count_if(after.begin(), after.end(), [&](const auto &file) {
                            return file.first.endsWith(QLatin1Char('/') + target.first.section(QLatin1Char('/'), -1));
                        });
                        EXPECT_EQ(missing, 0) << target.first.toStdString();
                    }
                }
                // Everything else of the groups was stored.
                EXPECT_EQ(after.size(), overGood ? good.size() : good.size() - run.targets.size());
            }
        }
    }
}

// An archive folder that takes no file: every section's group ends Error at its first
// file, with the folder and the system's reason on the console; brindle-cli exits 1.
TEST_F(PoolFaults, AnArchiveThatCannotBeWrittenEndsTheGroupWithTheReason)
{
    QFile plain(folders->filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Place {
        QString dir;
        const char *reason;
        std::function<void(const QString &section)> prepare;
    };
    QList<Place> places = {
        {plain.fileName(), "is not a folder", {}},
        // The group's own folder is a file.
        {folders->filePath(QStringLiteral("group-is-a-file")), "is not a folder", [](const QString &section) {
             const QString root = folders->filePath(QStringLiteral("group-is-a-file/")) + section;
             QDir().mkpath(root);
             QFile file(root + QStringLiteral("/VintageRadio"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
    };
    const auto mountTmpfs = [](const QString &dir, const QString &options) {
        QDir().mkpath(dir);
        return QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                           options, QStringLiteral("tmpfs"), dir}) == 0;
    };
    const QString readOnly = folders->filePath(QStringLiteral("read-only"));
    const QString full = folders->filePath(QStringLiteral("full"));
    const bool mounted = mountTmpfs(readOnly, QStringLiteral("ro,size=64k")) && mountTmpfs(full, QStringLiteral("size=200k"));
    if (mounted) {
        places.append({readOnly, "Read-only file system", {}});
        places.append({full, "No space left on device", [&full](const QString &) {
                           // Nearly full before the run begins: a few kilobytes stay free.
                           QFile filler(full + QStringLiteral("/filler"));
                           ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
                           filler.write(QByteArray(180 * 1024, 'f'));
                       }});
    } else {
        std::cout << "[ NOTE ] mounting is not allowed here; the read-only and full disk cases were left out\n";
    }
    const QMap<QString, QString> sectionFolders = {
        {"files", "Files"}, {"attachments", "Attachments"}, {"photos", "Photos"}};
    for (const SectionRun &run : kRuns) {
        for (const Place &place : places) {
            SCOPED_TRACE(std::string(run.section) + " into " + place.dir.toStdString());
            if (place.prepare)
                place.prepare(sectionFolders.value(QString::fromLatin1(run.section)));
            const test::CliResult result = download(run, place.dir);
            EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
            EXPECT_TRUE(rowIs(result, run.groups.first(), QStringLiteral("Error"))) << result.output.toStdString();
            EXPECT_TRUE(result.output.contains(QStringLiteral("could not be stored: "))) << result.output.toStdString();
            EXPECT_TRUE(result.output.contains(QLatin1String(place.reason))) << result.output.toStdString();
            // The group ended at its first file: only the items already running (up to the
            // four the options allow) were still tried.
            EXPECT_LE(result.output.count(QStringLiteral("could not be stored: ")), 4 * int(run.groups.size()))
                << result.output.toStdString();
        }
    }
    if (mounted) {
        QProcess::execute(QStringLiteral("umount"), {readOnly});
        QProcess::execute(QStringLiteral("umount"), {full});
    }
}

// The session ends every few pages while the pools fetch their view pages: each item
// that reads the sign-in form signs in again and asks once more, and nothing is lost.
TEST_F(PoolFaults, ASessionThatEndsInsideAPoolIsRenewedAndNothingIsLost)
{
    QTemporaryDir home;
    const auto cli = [&](const QStringList &arguments, const QByteArray &input = {}) {
        return test::runBrindleCli(arguments, {simulated->process.proxyUrl(), home.path(), input, true});
    };
    const test::CliResult login = cli({QStringLiteral("login"), QStringLiteral("--user"), QStringLiteral("demo_user"),
                                       QStringLiteral("--password-stdin"), QStringLiteral("--pacing"), QStringLiteral("0")},
                                      "demo-pass\n");
    ASSERT_EQ(login.exitCode, 0) << login.output.toStdString();
    const std::string viewPages = R"([
        {"match": "groups.yahoo.com/group/VintageRadio/attachments/folder/*/view*", "loginRequired": true},
        {"match": "groups.yahoo.com/group/VintageRadio/photos/album/*/pic/*/view*", "loginRequired": true},
        {"match": "espanol.ph.groups.yahoo.com/group/cocina-latina/photos/view/*", "loginRequired": true},
        {"match": "photos.groups.yahoo.com/group/NightOwlsClub/vwp*", "loginRequired": true}])";
    for (const SectionRun &run : {kRuns[1], kRuns[2]}) {
        SCOPED_TRACE(run.section);
        const Files &good = goodArchive(run);
        ASSERT_EQ(control("POST", "/faults", viewPages).status, 200);
        ASSERT_EQ(control("POST", "/sessions/limit?pages=2").status, 200);
        ASSERT_EQ(control("POST", "/requests/clear").status, 200);
        const QString root = folders->filePath(QStringLiteral("renewed-") + QLatin1String(run.section));
        QStringList arguments = {QStringLiteral("download"), QStringLiteral("--section"), QString::fromLatin1(run.section),
                                 QStringLiteral("--dir"), root, QStringLiteral("--pacing"), QStringLiteral("0")};
        for (const QString &group : run.groups)
            arguments << QStringLiteral("--group") << group;
        const test::CliResult result = cli(arguments);
        const std::string requests = control("GET", "/requests").body;
        control("POST", "/sessions/limit?pages=0");
        control("POST", "/faults/clear");

        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        EXPECT_EQ(sectionFiles(run, root), good);
        // More sign-ins than the one before the first group: the pools signed in again.
        int signIns = 0;
        for (const QJsonValue &request : QJsonDocument::fromJson(QByteArray::fromStdString(requests)).array()) {
            const QString url = request[QStringLiteral("url")].toString();
            signIns += url.startsWith(QLatin1String("http://login.yahoo.com/config/login")) && !url.contains(QLatin1String("logout"))
                       && request[QStringLiteral("status")].toInt() == 302;
        }
        EXPECT_GE(signIns, 2) << result.output.toStdString() << requests;
    }
}

// A killed run's hidden part files are removed when the group is run again; a
// look-alike name that is not the writer's own stays.
TEST_F(PoolFaults, PartFilesOfAKilledRunAreRemovedByTheNextRun)
{
    const SectionRun &files = kRuns[0];
    const QString root = folders->filePath(QStringLiteral("killed"));
    plant(root, {{"Files/VintageRadio/Schematics/.Philco 90 schematic.pdf.part-a1B2c3", "half a file"},
                 {"Files/VintageRadio/.readme.txt.part-ZZZZZZ", "half"},
                 {"Files/VintageRadio/Manuals/not-a-part-file.part-123", "kept"},
                 {"Files/VintageRadio/Manuals/.x.part-1234567", "kept"}});
    const test::CliResult result = download(files, root);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    const Files after = test::filesBelow(root + QStringLiteral("/Files/VintageRadio"));
    for (const auto &[path, bytes] : after)
        EXPECT_FALSE(path.contains(QStringLiteral(".part-")) && bytes != "kept") << path.toStdString();
    EXPECT_EQ(after.count(QStringLiteral("Manuals/not-a-part-file.part-123")), 1u);
    EXPECT_EQ(after.count(QStringLiteral("Manuals/.x.part-1234567")), 1u);
}

} // namespace
} // namespace brindle
