// brindle-cli against the simulated service: every message format, the message
// ranges, and the exit status. The mail files must hold each message exactly as the
// service's source shows it.
#include "support/cli_process.h"
#include "support/folder_contents.h"
#include "support/groupsim_process.h"
#include "support/proxy_http_client.h"
#include "support/simulated_service.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace brindle {
namespace {

using groupsim::SimGroup;

// The demo fixture that the simulated service serves and the tests compare against.
QString fixturePath()
{
    return QStringLiteral(BRINDLE_SOURCE_DIR "/tools/groupsim/fixtures/demo.json");
}

// A mail message split the way RFC 5322 reads it: unfolded header fields and the body.
struct MailMessage {
    QList<QPair<QByteArray, QByteArray>> fields;
    // Everything after the empty line, unchanged.
    QByteArray body;
};

// Lines end with CR LF; a field is "name:" + value, continued by lines that start
// with a blank or a tab; an empty line ends the header.
std::optional<MailMessage> parseMail(const QByteArray &bytes, QString *why)
{
    // The why argument must not be null; it is written on every failure. For example, "Subject:
    // a\r\n b\r\n\r\nhi" gives one field ("Subject", " a\r\n b") and the body "hi".
    MailMessage mail;
    qsizetype at = 0;
    for (;;) {
        // Input that never reaches an empty CR LF line is rejected, including input that has no CR
        // LF at all.
        const qsizetype end = bytes.indexOf("\r\n", at);
        if (end < 0) {
            *why = QStringLiteral("header not ended by an empty line");
            return std::nullopt;
        }
        const QByteArray line = bytes.mid(at, end - at);
        at = end + 2;
        if (line.isEmpty())
            break;
        // A lone CR or LF inside a header line means the file did not keep CR LF line ends
        // throughout.
        if (line.contains('\n') || line.contains('\r')) {
            *why = QStringLiteral("bare line end in the header: ") + QString::fromUtf8(line);
            return std::nullopt;
        }
        if (line.startsWith(' ') || line.startsWith('\t')) {
            if (mail.fields.isEmpty()) {
                *why = QStringLiteral("continuation before the first field");
                return std::nullopt;
            }
            mail.fields.last().second += "\r\n" + line;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // A colon at position 0, no colon at all, or a blank inside the name all reject the line.
        if (colon <= 0 || line.left(colon).contains(' ')) {
            *why = QStringLiteral("not a header field: ") + QString::fromUtf8(line);
            return std::nullopt;
        }
        mail.fields.append({line.left(colon), line.mid(colon + 1)});
    }
    mail.body = bytes.mid(at);
    return mail;
}

// One simulated service is shared by the whole suite. Each test gets its own temporary folder and
// run counter.
class CliArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString why;
        // Started once before the first test. The reason is shown if startup fails.
        simulated = test::startSimulatedService(fixturePath(), &why);
        ASSERT_TRUE(simulated) << why.toStdString();
    }
    // Releases the shared service after the last test of the suite.
    static void TearDownTestSuite() { simulated.reset(); }

    // Adds the archive folder a run used, so the caller can inspect it.
    struct Result : test::CliResult {
        QString archive;
    };

    // Runs brindle-cli through the simulated service, with every wait scaled to zero,
    // into a new folder or the given one.
    Result download(const QStringList &groups, const QStringList &extra, const QString &archive = {})
    {
        // Without a given folder, each call gets run1, run2, and so on under the test's folder, so
        // two downloads in one test never share an archive.
        Result result;
        result.archive = archive.isEmpty() ? m_folders.path() + QStringLiteral("/run%1").arg(++m_runs) : archive;
        QStringList arguments = {QStringLiteral("download"), QStringLiteral("--section"), QStringLiteral("messages"),
                                 QStringLiteral("--dir"), result.archive, QStringLiteral("--pacing"), QStringLiteral("0")};
        for (const QString &group : groups)
            arguments << QStringLiteral("--group") << group;
        arguments << extra;

        // Routed through the service's proxy. The cast assigns only the CliResult part, which
        // leaves the archive path already set.
        static_cast<test::CliResult &>(result) = test::runBrindleCli(arguments, {simulated->process.proxyUrl(), {}, {}, true});
        return result;
    }

    // Looks up a group in the same data the service was started with.
    static const SimGroup &fixtureGroup(const char *name)
    {
        const SimGroup *group = simulated->data.group(name);
        EXPECT_NE(group, nullptr) << name;
        return *group;
    }

    // Builds zero-padded seven-digit names, such as message 42 with "eml" becoming "0000042.eml".
    // from and to are inclusive bounds, and 0 means unbounded. The padding makes files()'s name
    // order match ascending number order.
    static QStringList expectedFiles(const SimGroup &group, const QString &extension, int from = 0, int to = 0)
    {
        QStringList names;
        for (const auto &[number, message] : group.messages) {
            if ((from > 0 && number < from) || (to > 0 && number > to))
                continue;
            names.append(QStringLiteral("%1.%2").arg(number, 7, 10, QLatin1Char('0')).arg(extension));
        }
        return names;
    }

    // Lists only regular files matching the pattern, sorted by name.
    static QStringList files(const QString &folder, const QString &pattern)
    {
        return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    }

    // Returns an empty array when the file cannot be opened, so a missing file shows up as a
    // mismatch rather than a crash.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every mail file of the group equals the service's source of its message.
    static void expectSameMessages(const QString &folder, const SimGroup &group)
    {
        // Parsing both sides first checks that the saved header uses CR LF throughout. The field
        // and body comparisons point at the part that differs before the whole-byte check.
        for (const auto &[number, message] : group.messages) {
            SCOPED_TRACE(number);
            const QByteArray saved = read(folder + QStringLiteral("/%1.eml").arg(number, 7, 10, QLatin1Char('0')));
            const QByteArray source = QByteArray::fromStdString(message.raw);
            QString why;
            const auto mail = parseMail(saved, &why);
            ASSERT_TRUE(mail) << why.toStdString();
            const auto expected = parseMail(source, &why);
            ASSERT_TRUE(expected) << why.toStdString();
            EXPECT_EQ(mail->fields, expected->fields);
            EXPECT_EQ(mail->body, expected->body);
            EXPECT_EQ(saved, source);
        }
    }

    // Shared by every test and fixture method through the static accessors.
    static std::unique_ptr<test::SimulatedService> simulated;
    QTemporaryDir m_folders;
    int m_runs = 0;
};

std::unique_ptr<test::SimulatedService> CliArchive::simulated;

TEST_F(CliArchive, EveryMailFormatHoldsTheMessagesExactly)
{
    // A group on the main site, a regional one, and one behind the adult confirmation.
    const QStringList groups = {QStringLiteral("VintageRadio"), QStringLiteral("cocina-latina"),
                                QStringLiteral("NightOwlsClub")};
    // Each format is downloaded into its own new archive. Every format must also leave .eml files
    // equal to the source.
    for (const char *format : {"eml", "thunderbird", "windows-mail", "msg"}) {
        SCOPED_TRACE(format);
        const Result run = download(groups, {QStringLiteral("--format"), QString::fromLatin1(format)});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        for (const QString &name : groups) {
            SCOPED_TRACE(name.toStdString());
            const SimGroup &group = fixtureGroup(name.toUtf8().constData());
            const QString folder = run.archive + QStringLiteral("/Messages/") + name;
            EXPECT_EQ(files(folder, QStringLiteral("*.eml")), expectedFiles(group, QStringLiteral("eml")));
            expectSameMessages(folder, group);
            // The .msg files are checked only when a tessel binary is present in the bin folder.
            if (QByteArray(format) == "msg" && QFileInfo::exists(test::binFolder() + QStringLiteral("tessel"))) {
                EXPECT_EQ(files(folder, QStringLiteral("*.msg")), expectedFiles(group, QStringLiteral("msg")));
            }
        }
    }
}

TEST_F(CliArchive, HtmlFormatKeepsEachMessagePage)
{
    const SimGroup &group = fixtureGroup("VintageRadio");
    // With no --format, the run stores pages. The folder must then hold exactly one .html file per
    // message and nothing else.
    const Result run = download({QStringLiteral("VintageRadio")}, {});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString folder = run.archive + QStringLiteral("/Messages/VintageRadio");
    ASSERT_EQ(files(folder, QStringLiteral("*")), expectedFiles(group, QStringLiteral("html")));
    for (const auto &[number, message] : group.messages) {
        const QString page = QString::fromUtf8(read(folder + QStringLiteral("/%1.html").arg(number, 7, 10, QLatin1Char('0'))));
        EXPECT_TRUE(page.contains(QStringLiteral("/group/VintageRadio/message/"))) << number;
        EXPECT_FALSE(page.contains(QStringLiteral("source user"))) << number;
    }
    EXPECT_TRUE(run.output.contains(QStringLiteral("Completed"))) << run.output.toStdString();
}

TEST_F(CliArchive, FromAndToBoundTheRun)
{
    const SimGroup &group = fixtureGroup("VintageRadio");
    // The bounds are inclusive: only messages numbered 4 through 12 that exist in the fixture are
    // stored.
    const Result run = download({QStringLiteral("VintageRadio")},
                                {QStringLiteral("--format"), QStringLiteral("eml"), QStringLiteral("--from"),
                                 QStringLiteral("4"), QStringLiteral("--to"), QStringLiteral("12")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(files(run.archive + QStringLiteral("/Messages/VintageRadio"), QStringLiteral("*")),
              expectedFiles(group, QStringLiteral("eml"), 4, 12));
}

TEST_F(CliArchive, AGroupThatCannotBeArchivedFailsTheRun)
{
    // Members only, and this run has no login: the group's messages are not available.
    const Result run = download({QStringLiteral("VintageRadio"), QStringLiteral("FamilyTree_Research")}, {});
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QRegularExpression(QStringLiteral("FamilyTree_Research +Not Available"))))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QRegularExpression(QStringLiteral("VintageRadio +Completed"))));
}

// Every file below the folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keys are relative paths and values are bytes. QMap orders the keys, so comparisons do not
    // depend on the order files are listed in.
    return QMap<QString, QByteArray>(test::filesBelow(folder));
}

// Recreates the tree file by file, making parent folders as needed. A failed open returns from
// this helper, not from the calling test.
void copyFolder(const QString &from, const QString &to)
{
    const auto files = snapshot(from);
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = to + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).path());
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(it.value());
    }
}

// Posts a JSON rule to the service's control host through the proxy; the service must answer 200.
// The rule stays until clearFaults.
void addFault(const QString &proxy, const QString &rule)
{
    test::ProxyHttpClient control(proxy.toStdString());
    const auto answer = control.send("POST", "http://groupsim.control/faults", rule.toStdString(), "application/json");
    ASSERT_EQ(answer.status, 200) << answer.body;
}

// Its answer is not checked.
void clearFaults(const QString &proxy)
{
    test::ProxyHttpClient control(proxy.toStdString());
    control.send("POST", "http://groupsim.control/faults/clear", "", "application/json");
}

// A failed fetch of the third message, in both kinds of format, on a fresh archive and
// over a good one: the group ends Error, brindle-cli exits 1 with the reason, and no
// earlier file is touched. Nothing half-written is left anywhere.
TEST_F(CliArchive, FailedPagesNeverReplaceAGoodCopy)
{
    const SimGroup &group = fixtureGroup("VintageRadio");
    // The third message in iteration order, which need not be number 3. The trailing * in the
    // pattern lets the rule match any URL that begins with that message's address.
    const int third = std::next(group.messages.begin(), 2)->first;
    const QString page = QStringLiteral("groups.yahoo.com/group/VintageRadio/message/%1*").arg(third);
    const struct {
        const char *name;
        QString rule;
        const char *reason;
    } cases[] = {
        {"403", QStringLiteral("{\"match\":\"%1\",\"status\":403}").arg(page), "HTTP 403"},
        {"404", QStringLiteral("{\"match\":\"%1\",\"status\":404}").arg(page), "HTTP 404"},
        {"500", QStringLiteral("{\"match\":\"%1\",\"status\":500}").arg(page), "HTTP 500"},
        {"sign-in page", QStringLiteral("{\"match\":\"%1\",\"loginRequired\":true}").arg(page), "could not be fetched"},
        {"cut transfer", QStringLiteral("{\"match\":\"%1\",\"cutAfter\":500}").arg(page), "could not be fetched"},
        {"off-service redirect", QStringLiteral("{\"match\":\"%1\",\"redirect\":\"http://www.example.com/x\"}").arg(page),
         "could not be fetched"},
        {"file redirect", QStringLiteral("{\"match\":\"%1\",\"redirect\":\"file:///etc/hostname\"}").arg(page),
         "could not be fetched"},
    };
    for (const char *format : {"html", "eml"}) {
        const QStringList formatArgs = {QStringLiteral("--format"), QString::fromLatin1(format)};
        // A download with no fault supplies the reference bytes for each format.
        const Result good = download({QStringLiteral("VintageRadio")}, formatArgs);
        ASSERT_EQ(good.exitCode, 0) << good.output.toStdString();
        const auto goodFiles = snapshot(good.archive + "/Messages");
        for (const auto &c : cases) {
            // Each fault runs twice: once on an empty folder, and once on a copy of the good
            // archive.
            for (const bool overGood : {false, true}) {
                SCOPED_TRACE(std::string(format) + " " + c.name + (overGood ? " over a good archive" : " fresh"));
                const QString archive = m_folders.path() + QStringLiteral("/fault%1").arg(++m_runs);
                if (overGood)
                    copyFolder(good.archive + "/Messages", archive + "/Messages");
                const auto before = snapshot(archive + "/Messages");
                // The fault is cleared right after the run, before any check, so no later case
                // sees it.
                addFault(simulated->process.proxyUrl(), c.rule);
                // Over a good archive every message is asked for again.
                const QStringList refetch = overGood ? QStringList{QStringLiteral("--refetch")} : QStringList{};
                const Result run = download({QStringLiteral("VintageRadio")}, formatArgs + refetch, archive);
                clearFaults(simulated->process.proxyUrl());

                EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
                EXPECT_TRUE(run.output.contains(QRegularExpression(QStringLiteral("VintageRadio +Error"))));
                EXPECT_TRUE(run.output.contains(QStringLiteral("Message %1 could not be fetched").arg(third)))
                    << run.output.toStdString();
                EXPECT_TRUE(run.output.contains(QLatin1String(c.reason))) << run.output.toStdString();
                const auto after = snapshot(archive + "/Messages");
                // Over a good copy nothing may change. On a fresh folder only the two earlier
                // messages may exist, each byte-identical to the good run.
                if (overGood) {
                    EXPECT_EQ(after, before);
                } else {
                    // The two messages before it, whole; nothing of the failed one.
                    EXPECT_EQ(after.size(), 2);
                    for (auto it = after.begin(); it != after.end(); ++it)
                        EXPECT_EQ(it.value(), goodFiles.value(it.key())) << it.key().toStdString();
                }
            }
        }
    }
}

// An archive folder that cannot be written: the first save fails, the group ends Error
// with the path and the system's reason, and brindle-cli exits 1.
TEST_F(CliArchive, AnUnwritableArchiveFailsTheRunWithTheReason)
{
    // An ordinary file passed as --dir, which must fail with "not a folder".
    QFile plain(m_folders.path() + "/plain-file");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Place {
        QString dir;
        const char *reason;
    };
    QList<Place> places = {
        {plain.fileName(), "not a folder"},
    };
    // A read-only mount, where this machine allows the test to make one.
    const QString readOnly = m_folders.path() + "/read-only";
    QDir().mkpath(readOnly);
    // The mount needs privileges the machine may not grant. Its exit status decides whether the
    // read-only case runs, and the wait is capped at ten seconds.
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("ro,size=64k"), QStringLiteral("tmpfs"), readOnly});
    const bool mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    if (mounted)
        places.append({readOnly, "Read-only file system"});
    for (const char *format : {"html", "eml"}) {
        for (const Place &place : places) {
            SCOPED_TRACE(std::string(format) + " " + place.dir.toStdString());
            const Result run = download({QStringLiteral("VintageRadio")}, {QStringLiteral("--format"), QString::fromLatin1(format)},
                                        place.dir);
            EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
            EXPECT_TRUE(run.output.contains(QRegularExpression(QStringLiteral("VintageRadio +Error"))));
            EXPECT_TRUE(run.output.contains(QStringLiteral("could not be saved"))) << run.output.toStdString();
            EXPECT_TRUE(run.output.contains(QLatin1String(place.reason))) << run.output.toStdString();
        }
    }
    // Unmounted only if the mount succeeded; otherwise a note records that the case was left out.
    if (mounted)
        QProcess::execute(QStringLiteral("umount"), {readOnly});
    else
        std::cout << "[ NOTE ] read-only mount not allowed here; that case was left out\n";

    // A pseudo file system is no place for an archive: refused before the run starts.
    const Result pseudo = download({QStringLiteral("VintageRadio")}, {}, QStringLiteral("/proc/brindle-archive"));
    EXPECT_EQ(pseudo.exitCode, 2) << pseudo.output.toStdString();
    EXPECT_TRUE(pseudo.output.contains(QStringLiteral("--dir: /proc/brindle-archive is on a pseudo file system (proc)")))
        << pseudo.output.toStdString();
    EXPECT_FALSE(pseudo.output.contains(QStringLiteral("VintageRadio"))) << pseudo.output.toStdString();
}

// A disk that fills in the middle of a run (a small file system where mounting is
// allowed): the files written before are whole, none is empty, the group ends Error;
// run again over the good archive, every file stays byte for byte.
TEST_F(CliArchive, AFullDiskKeepsEveryWrittenFileWhole)
{
    const QString small = m_folders.path() + "/small";
    QDir().mkpath(small);
    // A 48k file system fills partway through the group. The test is skipped where mounting is
    // refused.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=48k"), QStringLiteral("tmpfs"), small}) != 0)
        GTEST_SKIP() << "mounting a small file system is not allowed here";
    const Result run = download({QStringLiteral("VintageRadio")}, {QStringLiteral("--format"), QStringLiteral("eml")}, small);
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("No space left on device"))) << run.output.toStdString();
    const auto written = snapshot(small + "/Messages");
    EXPECT_GT(written.size(), 0);
    const SimGroup &group = fixtureGroup("VintageRadio");
    for (auto it = written.begin(); it != written.end(); ++it) {
        // The file name gives the message number, for example "0000004.eml" becomes 4.
        const int number = QFileInfo(it.key()).baseName().toInt();
        ASSERT_TRUE(group.messages.count(number)) << it.key().toStdString();
        EXPECT_EQ(it.value(), QByteArray::fromStdString(group.messages.at(number).raw)) << it.key().toStdString();
    }
    // The second run also fails on the full disk. The snapshot must be unchanged: no written file
    // is replaced or cut short.
    const Result again = download({QStringLiteral("VintageRadio")}, {QStringLiteral("--format"), QStringLiteral("eml")}, small);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(snapshot(small + "/Messages"), written);
    QProcess::execute(QStringLiteral("umount"), {small});
}

TEST_F(CliArchive, CommandLineErrorsAndHelp)
{
    // Run without the service. Help exits 0 and lists --format, while a download with no --group
    // is a command line error with exit 2.
    const test::CliResult help = test::runBrindleCli({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains(QStringLiteral("--format")));
    const test::CliResult noGroup =
        test::runBrindleCli({QStringLiteral("download"), QStringLiteral("--section"), QStringLiteral("messages")});
    EXPECT_EQ(noGroup.exitCode, 2);
}

TEST_F(CliArchive, ADownloadLeavesASearchableIndex)
{
    const SimGroup &group = fixtureGroup("VintageRadio");
    const Result run = download({QStringLiteral("VintageRadio")}, {QStringLiteral("--format"), QStringLiteral("eml")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // A download builds the index itself. The group page records the message count, and a search
    // works at once without a separate index command.
    EXPECT_TRUE(run.output.contains(QStringLiteral("Index: %1/index.html").arg(run.archive))) << run.output.toStdString();
    const QString page = QString::fromUtf8(read(run.archive + QStringLiteral("/.brindle/pages/VintageRadio/index.html")));
    EXPECT_TRUE(page.contains(QStringLiteral("%1 messages").arg(group.messages.size())));

    const test::CliResult search =
        test::runBrindleCli({QStringLiteral("search"), QStringLiteral("restauriere"), QStringLiteral("--dir"), run.archive});
    EXPECT_EQ(search.exitCode, 0);
    EXPECT_TRUE(search.output.startsWith(QStringLiteral("VintageRadio\t")));
}

} // namespace
} // namespace brindle
