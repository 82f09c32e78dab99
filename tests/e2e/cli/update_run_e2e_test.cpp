// Keeping an archive current with brindle-cli: a second run fetches only what is new
// (asserted from groupsim's request journal), a run that was stopped, killed or failed
// is finished by the next one with the archive a clean run writes, and what the user
// deleted from the archive is fetched again.
#include "support/cli_process.h"
#include "support/folder_contents.h"
#include "support/groupsim_process.h"
#include "support/proxy_http_client.h"
#include "support/simulated_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace brindle {
namespace {

using Files = std::map<QString, QByteArray>;

const QStringList kGroups = {QStringLiteral("VintageRadio"), QStringLiteral("cocina-latina"),
                             QStringLiteral("NightOwlsClub")};

QString demoFixture()
{
    return QStringLiteral(BRINDLE_SOURCE_DIR "/tools/groupsim/fixtures/demo.json");
}

// The addresses of a run's requests, as groupsim's journal has them.
QStringList requestsOf(const test::GroupsimProcess &simulator)
{
    test::ProxyHttpClient client(simulator.proxyUrl().toStdString());
    const test::HttpResult answer = client.send("GET", "http://groupsim.control/requests", {}, {});
    QStringList urls;
    for (const QJsonValue &entry : QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).array())
        urls.append(entry.toObject().value(QStringLiteral("url")).toString());
    return urls;
}

void control(const test::GroupsimProcess &simulator, const char *method, const std::string &path,
             const std::string &body = {})
{
    test::ProxyHttpClient client(simulator.proxyUrl().toStdString());
    ASSERT_EQ(client.send(method, "http://groupsim.control" + path, body, "application/json").status, 200) << path;
}

// Requests that load a message page or move a stored file's or picture's bytes (or
// the view page that leads to them).
QStringList itemRequests(const QStringList &urls)
{
    static const QRegularExpression item(QStringLiteral(
        "/message/\\d|yahoofs\\.com/|yimg\\.com/|/item/\\d+/view|/pic/\\d+/view|/photos/view/|/vwp\\?"));
    return urls.filter(item);
}

// The files of the sections that skip what the archive holds; the index and Group
// Info are written again by every run.
Files sectionFiles(const QString &root)
{
    Files files = test::filesBelow(root);
    std::erase_if(files, [](const auto &file) {
        const QString &path = file.first;
        return !path.contains(QLatin1Char('/')) || path.startsWith(QLatin1String(".brindle/"))
            || path.startsWith(QLatin1String("Info/"));
    });
    return files;
}

// The paths whose bytes differ between two archives, or that only one holds.
QStringList differences(const Files &left, const Files &right)
{
    QStringList paths;
    for (const auto &[path, bytes] : left) {
        const auto other = right.find(path);
        if (other == right.end() || other->second != bytes)
            paths.append(path);
    }
    for (const auto &[path, bytes] : right) {
        if (!left.count(path))
            paths.append(path);
    }
    return paths;
}

// The message numbers whose pages a run loaded.
std::set<int> messagePages(const QStringList &urls)
{
    static const QRegularExpression page(QStringLiteral("/message/(\\d+)"));
    std::set<int> numbers;
    for (const QString &url : urls) {
        const QRegularExpressionMatch m = page.match(url);
        if (m.hasMatch())
            numbers.insert(m.captured(1).toInt());
    }
    return numbers;
}

class UpdateRun : public ::testing::Test {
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

    void SetUp() override { control(simulated->process, "POST", "/faults/clear"); }

    static QStringList arguments(const QString &section, const QStringList &groups, const QString &archive,
                                 const QStringList &extra)
    {
        QStringList args = {QStringLiteral("download"), QStringLiteral("--section"), section, QStringLiteral("--dir"),
                            archive, QStringLiteral("--pacing"), QStringLiteral("0")};
        for (const QString &group : groups)
            args << QStringLiteral("--group") << group;
        return args + extra;
    }

    static test::CliResult download(const test::GroupsimProcess &simulator, const QString &section,
                                    const QStringList &groups, const QString &archive, const QStringList &extra = {})
    {
        return test::runBrindleCli(arguments(section, groups, archive, extra), {simulator.proxyUrl(), {}, {}, true});
    }
    static test::CliResult download(const QString &section, const QStringList &groups, const QString &archive,
                                    const QStringList &extra = {})
    {
        return download(simulated->process, section, groups, archive, extra);
    }

    // The table's row of a group and section: its status and numbers, in column order.
    static QStringList tableRow(const test::CliResult &run, const QString &group, const QString &section)
    {
        const QRegularExpression row(QStringLiteral("\n") + QRegularExpression::escape(group) + QStringLiteral(" +")
                                     + section + QStringLiteral(" +(\\S+(?: \\S+)?)((?: +-?\\d+)*)"));
        const QRegularExpressionMatch m = row.match(run.output);
        if (!m.hasMatch())
            return {};
        return QStringList{m.captured(1)} + m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }

    static std::unique_ptr<test::SimulatedService> simulated;
    static QTemporaryDir *folders;
};

std::unique_ptr<test::SimulatedService> UpdateRun::simulated;
QTemporaryDir *UpdateRun::folders = nullptr;

// Every section of three groups, twice: the second run loads no message page, moves
// no file, leaves every byte as it was, and its table says what it found archived.
TEST_F(UpdateRun, ASecondRunOfEverySectionFetchesNothing)
{
    const QString root = folders->filePath(QStringLiteral("twice"));
    const test::CliResult first = download(QStringLiteral("all"), kGroups, root);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    ASSERT_FALSE(itemRequests(requestsOf(simulated->process)).isEmpty());
    const Files archived = sectionFiles(root);

    control(simulated->process, "POST", "/requests/clear");
    const test::CliResult second = download(QStringLiteral("all"), kGroups, root);
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(itemRequests(requestsOf(simulated->process)), QStringList());
    EXPECT_EQ(differences(sectionFiles(root), archived), QStringList());

    for (const QString &group : kGroups) {
        SCOPED_TRACE(group.toStdString());
        const groupsim::SimGroup *sim = nullptr;
        for (const groupsim::SimGroup &g : simulated->data.groups)
            sim = QString::fromStdString(g.name) == group ? &g : sim;
        ASSERT_TRUE(sim);
        // Messages: First Last Current Saved Archived.
        const QStringList messages = tableRow(second, group, QStringLiteral("Messages"));
        ASSERT_EQ(messages.size(), 6) << second.output.toStdString();
        EXPECT_EQ(messages.at(0), "Completed");
        EXPECT_EQ(messages.at(4), "0");
        EXPECT_EQ(messages.at(5).toInt(), int(sim->messages.size()));
        // The pool sections: Archived, Dirs Found, Files Found, Files D/L.
        for (const char *section : {"Files", "Attachments", "Photos"}) {
            const QStringList row = tableRow(second, group, QLatin1String(section));
            ASSERT_EQ(row.size(), 5) << section << second.output.toStdString();
            EXPECT_EQ(row.at(0), "Completed") << section;
            EXPECT_EQ(row.at(1), row.at(3)) << section << ": every file found is archived";
            EXPECT_EQ(row.at(4), "0") << section;
        }
    }
    EXPECT_TRUE(second.output.contains(QStringLiteral("Messages 1 to ")));
    EXPECT_TRUE(second.output.contains(QStringLiteral("already archived, not fetched again")));

    // --refetch asks for everything again.
    control(simulated->process, "POST", "/requests/clear");
    const test::CliResult refetched =
        download(QStringLiteral("messages"), {kGroups.first()}, root, {QStringLiteral("--refetch")});
    EXPECT_EQ(refetched.exitCode, 0) << refetched.output.toStdString();
    EXPECT_FALSE(messagePages(requestsOf(simulated->process)).empty());
}

// A run that ends Error half-way, and one that is killed half-way: the next run fetches
// only what they did not store and leaves the archive a clean run writes.
TEST_F(UpdateRun, AFailedOrKilledRunIsFinishedByTheNext)
{
    const QString group = QStringLiteral("VintageRadio");
    const QString clean = folders->filePath(QStringLiteral("clean"));
    for (const char *section : {"messages", "files"}) {
        const test::CliResult run = download(QLatin1String(section), {group}, clean, {QStringLiteral("--format"), QStringLiteral("eml")});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
    const Files expected = test::filesBelow(clean + QStringLiteral("/Messages"));
    const Files expectedFiles = test::filesBelow(clean + QStringLiteral("/Files"));
    ASSERT_GT(expected.size(), 20u);

    // Ends Error at message 20.
    const QString failed = folders->filePath(QStringLiteral("failed"));
    control(simulated->process, "POST", "/faults", R"({"match": "groups.yahoo.com/group/VintageRadio/message/20*", "status": 500})");
    const QStringList eml = {QStringLiteral("--format"), QStringLiteral("eml")};
    EXPECT_EQ(download(QStringLiteral("messages"), {group}, failed, eml).exitCode, 1);
    control(simulated->process, "POST", "/faults/clear");
    control(simulated->process, "POST", "/requests/clear");
    const test::CliResult finished = download(QStringLiteral("messages"), {group}, failed, eml);
    EXPECT_EQ(finished.exitCode, 0) << finished.output.toStdString();
    EXPECT_EQ(differences(test::filesBelow(failed + QStringLiteral("/Messages")), expected), QStringList());
    const std::set<int> loaded = messagePages(requestsOf(simulated->process));
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(*loaded.begin(), 20) << "the messages before the failure are not loaded again";

    // Killed while message 13 and a file of the Files section are on their way.
    const QString killed = folders->filePath(QStringLiteral("killed"));
    const struct {
        const char *section;
        const char *slow;    // the request that keeps the run busy until it is killed
        const char *arrived; // a file that shows the run is half-way
    } kills[] = {
        {"messages", R"({"match": "groups.yahoo.com/group/VintageRadio/message/13*", "delayMs": 60000})",
         "Messages/VintageRadio/0000012.eml"},
        {"files", R"({"match": "f1.grp.yahoofs.com/*/Manuals/Hallicrafters S-38 manual.pdf", "delayMs": 60000})", nullptr},
    };
    for (const auto &k : kills) {
        SCOPED_TRACE(k.section);
        control(simulated->process, "POST", "/faults", k.slow);
        QProcess cli;
        ASSERT_TRUE(test::startBrindleCli(cli, arguments(QLatin1String(k.section), {group}, killed, eml),
                                          {simulated->process.proxyUrl(), {}, {}, true}));
        QElapsedTimer clock;
        clock.start();
        const auto halfWay = [&] {
            if (k.arrived)
                return QFileInfo::exists(killed + QLatin1Char('/') + QLatin1String(k.arrived));
            return !requestsOf(simulated->process).filter(QStringLiteral("Hallicrafters")).isEmpty();
        };
        while (!halfWay() && clock.elapsed() < 60000 && cli.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_TRUE(halfWay()) << cli.readAll().toStdString();
        cli.kill();
        cli.waitForFinished(10000);
        control(simulated->process, "POST", "/faults/clear");
        const test::CliResult resumed = download(QLatin1String(k.section), {group}, killed, eml);
        EXPECT_EQ(resumed.exitCode, 0) << resumed.output.toStdString();
    }
    EXPECT_EQ(differences(test::filesBelow(killed + QStringLiteral("/Messages")), expected), QStringList());
    EXPECT_EQ(differences(test::filesBelow(killed + QStringLiteral("/Files")), expectedFiles), QStringList());
}

// What the user deleted from the archive is fetched again, and so are the messages
// the group gained since the last run; nothing else is.
TEST_F(UpdateRun, DeletedFilesAndNewMessagesAreFetchedAndNothingElse)
{
    const QString recipe = QStringLiteral("groups=1,name=Grow,messages=40,deleted=10,files=3,photos=4,albums=1");
    const QString root = folders->filePath(QStringLiteral("grow"));
    const QString group = QStringLiteral("Grow1");
    int lastBefore = 0;
    {
        test::GroupsimProcess before({QStringLiteral("--generate"), recipe});
        ASSERT_TRUE(before.started()) << before.error().toStdString();
        for (const char *section : {"messages", "files", "photos"})
            ASSERT_EQ(download(before, QLatin1String(section), {group}, root).exitCode, 0) << section;
        lastBefore = *messagePages(requestsOf(before)).rbegin();
    }
    const Files messages = test::filesBelow(root + QStringLiteral("/Messages/Grow1"));
    const Files files = test::filesBelow(root + QStringLiteral("/Files/Grow1"));
    const Files photos = test::filesBelow(root + QStringLiteral("/Photos/Grow1"));
    ASSERT_GE(messages.size(), 30u);
    ASSERT_FALSE(files.empty());
    ASSERT_FALSE(photos.empty());
    const QString lostMessage = std::next(messages.begin(), 5)->first;
    const QString lostFile = files.begin()->first;
    const QString lostPhoto = photos.begin()->first;
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/Messages/Grow1/") + lostMessage));
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/Files/Grow1/") + lostFile));
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/Photos/Grow1/") + lostPhoto));

    test::GroupsimProcess after({QStringLiteral("--generate"), recipe + QStringLiteral(",added=7")});
    ASSERT_TRUE(after.started()) << after.error().toStdString();
    const test::CliResult run = download(after, QStringLiteral("messages"), {group}, root);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    std::set<int> expectedPages{lostMessage.left(7).toInt()};
    const std::set<int> loaded = messagePages(requestsOf(after));
    for (const int n : loaded) {
        if (n > lastBefore)
            expectedPages.insert(n);
    }
    EXPECT_EQ(loaded, expectedPages);
    EXPECT_EQ(int(loaded.size()), 1 + 7);
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Messages/Grow1/") + lostMessage));

    for (const char *section : {"files", "photos"}) {
        SCOPED_TRACE(section);
        control(after, "POST", "/requests/clear");
        const test::CliResult pool = download(after, QLatin1String(section), {group}, root);
        EXPECT_EQ(pool.exitCode, 0) << pool.output.toStdString();
        const QStringList moved = itemRequests(requestsOf(after)).filter(QRegularExpression(QStringLiteral("yahoofs|yimg")));
        EXPECT_EQ(moved.size(), 1) << moved.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(differences(test::filesBelow(root + QStringLiteral("/Files/Grow1")), files), QStringList());
    EXPECT_EQ(differences(test::filesBelow(root + QStringLiteral("/Photos/Grow1")), photos), QStringList());
}

} // namespace
} // namespace brindle
