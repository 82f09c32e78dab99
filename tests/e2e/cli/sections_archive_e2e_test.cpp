// brindle-cli's Files and Attachments sections against the simulated service: the
// demo groups land exactly, the size check fetches nothing twice, failed transfers
// leave earlier files alone, and no name from a page leads outside the archive.
#include "common/app_folders.h"
#include "groupsim/file_store.h"
#include "groupsim/sim_data.h"
#include "settings/diagnostics/log_file.h"
#include "settings/options/download_options.h"
#include "support/cli_process.h"
#include "support/folder_contents.h"
#include "support/groupsim_process.h"
#include "support/proxy_http_client.h"
#include "support/simulated_service.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace brindle {
namespace {

using groupsim::SimFile;
using groupsim::SimGroup;

const QStringList kDemoGroups = {QStringLiteral("VintageRadio"), QStringLiteral("cocina-latina"),
                                 QStringLiteral("NightOwlsClub")};

// Builds the fixture path at compile time by joining the BRINDLE_SOURCE_DIR literal to the
// relative path, so the simulator reads the demo data from the source tree.
QString demoFixture()
{
    return QStringLiteral(BRINDLE_SOURCE_DIR "/tools/groupsim/fixtures/demo.json");
}

// Returns the bytes a correctly stored copy of a simulated file must hold. If the file has text,
// that text is used. Otherwise the bytes come from groupsim::fillFileBytes, using the file's seed,
// starting at offset 0, for generatedSize bytes.
QByteArray bytesOf(const SimFile &file)
{
    if (file.hasText)
        return QByteArray::fromStdString(file.text);
    // The buffer is zero-filled at its full size and then overwritten in place, so a generatedSize
    // of 0 gives an empty array.
    QByteArray bytes(qsizetype(file.generatedSize), '\0');
    groupsim::fillFileBytes(file.seed, 0, bytes.data(), std::size_t(bytes.size()));
    return bytes;
}

// The demo's names need only these of the cleaning rules.
QString cleaned(QString name, bool file)
{
    // Only the last segment, the file name itself, has "&amp;" turned back into "&". Folder
    // segments and attachment-folder names keep the entity as written.
    if (file)
        name.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Every segment then has ':' replaced by '_' and '?' replaced by "%3F". For example, the file
    // name "Q&amp;A: why?" becomes "Q&A_ why%3F".
    return name.replace(QLatin1Char(':'), QLatin1Char('_')).replace(QLatin1Char('?'), QStringLiteral("%3F"));
}

// Takes the text after the last dot and upper-cases it, so both "notes.txt" and "README.Doc" are
// left out of the expected tree. A name with no dot is compared whole, so a file named just "txt"
// is also filtered.
bool filteredOut(const QString &name)
{
    const QString extension = name.section(QLatin1Char('.'), -1).toUpper();
    return extension == QLatin1String("TXT") || extension == QLatin1String("DOC");
}

using test::filesBelow;

// Maps each path relative to Files/<group> to its bytes. Each path is built from the file's
// segments, each segment cleaned, and joined with '/'. This is the exact shape filesBelow returns,
// so a single map comparison catches missing, extra and wrong files.
std::map<QString, QByteArray> expectedFiles(const SimGroup &group)
{
    std::map<QString, QByteArray> expected;
    for (const SimFile &file : group.files) {
        QStringList names;
        const auto segments = file.segments();
        // The condition i + 1 == segments.size() is true only for the final segment, so only the
        // file name gets the file-only cleaning.
        for (std::size_t i = 0; i < segments.size(); ++i)
            names << cleaned(QString::fromStdString(segments[i]), i + 1 == segments.size());
        // The filter is applied to the cleaned file name. If two simulated entries clean to the
        // same path, the later one overwrites the earlier in the map, so a file linked twice is
        // expected once.
        if (!filteredOut(names.last()))
            expected[names.join(QLatin1Char('/'))] = bytesOf(file);
    }
    return expected;
}

// Attachments outside any folder are expected directly under the group, at their path as given.
// Attachments in a folder go under that folder's name, cleaned without the "&amp;" rule. The
// attachment paths themselves are never cleaned here.
std::map<QString, QByteArray> expectedAttachments(const SimGroup &group)
{
    std::map<QString, QByteArray> expected;
    for (const auto &a : group.attachments)
        expected[QString::fromStdString(a.file.path)] = bytesOf(a.file);
    for (const auto &folder : group.attachmentFolders)
        for (const auto &a : folder.attachments)
            expected[cleaned(QString::fromStdString(folder.name), false) + QLatin1Char('/')
                     + QString::fromStdString(a.file.path)] = bytesOf(a.file);
    return expected;
}

// One simulated service serves every test in the suite. Each test gets its own temporary folder
// through m_folders, so archives from different tests never mix.
class SectionsArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString why;
        // On failure, why receives the reason, and the assertion prints it.
        simulated = test::startSimulatedService(demoFixture(), &why);
        ASSERT_TRUE(simulated) << why.toStdString();
    }
    static void TearDownTestSuite() { simulated.reset(); }

    // Every test depends on this reset. Without it, files, options or a log left by an earlier
    // test would change the counts and log contents the assertions read.
    void SetUp() override
    {
        // Each test starts from the program's defaults, with the log on, and no record.
        QDir(dataFolder() + QStringLiteral("Files")).removeRecursively();
        QDir(dataFolder() + QStringLiteral("Attachments")).removeRecursively();
        QFile::remove(DownloadOptions::filePath());
        QFile::remove(LogFile::defaultPath());
        DownloadOptions options;
        options.enableAppLogging = true;
        // The threadCount of 4 is written alongside enableAppLogging. Tests that call setOptions
        // load these values first and keep them.
        options.threadCount = 4;
        ASSERT_TRUE(options.save());
        // Clears the fault rules. FailedTransfersLeaveEarlierFilesAlone posts 404 and cut-short
        // rules to the shared simulator, and these must not reach the next test.
        control("DELETE", "/faults");
    }

    // Loads what SetUp saved, applies the change, and saves again. A test's tweak therefore adds
    // to the logging and thread settings instead of replacing them with defaults.
    void setOptions(const std::function<void(DownloadOptions &)> &change)
    {
        DownloadOptions options;
        ASSERT_TRUE(options.load());
        change(options);
        ASSERT_TRUE(options.save());
    }

    using Result = test::CliResult;

    // Runs brindle-cli with --pacing 0, one --group flag per group, and any extra arguments
    // appended last. The run goes through the given simulator's proxy, which lets the hostile test
    // use a second simulator.
    Result download(test::GroupsimProcess &simulator, const QString &section, const QStringList &groups,
                    const QString &archive, const QStringList &extra = {})
    {
        QStringList arguments = {QStringLiteral("download"), QStringLiteral("--section"), section,
                                 QStringLiteral("--dir"), archive, QStringLiteral("--pacing"), QStringLiteral("0")};
        for (const QString &group : groups)
            arguments << QStringLiteral("--group") << group;
        return test::runBrindleCli(arguments + extra, {simulator.proxyUrl(), {}, {}, true});
    }
    Result download(const QString &section, const QStringList &groups, const QString &archive,
                    const QStringList &extra = {})
    {
        // Delegates to the suite's shared simulator.
        return download(simulated->process, section, groups, archive, extra);
    }

    // Sends a JSON request to the pseudo-host groupsim.control through the chosen simulator's
    // proxy. The default is the shared simulator. The HTTP result is returned so callers can check
    // its status.
    static test::HttpResult control(const char *method, const std::string &path, const std::string &body = {},
                                    test::GroupsimProcess *simulator = nullptr)
    {
        test::ProxyHttpClient client((simulator ? simulator : &simulated->process)->proxyUrl().toStdString());
        return client.send(method, "http://groupsim.control" + path, body, "application/json");
    }

    // The requests groupsim answered, as "METHOD url".
    static QStringList requests(test::GroupsimProcess *simulator = nullptr)
    {
        QStringList lines;
        // If the journal body is not a JSON array, this yields an empty array and therefore an
        // empty list.
        const QJsonArray all = QJsonDocument::fromJson(QByteArray::fromStdString(control("GET", "/requests", {}, simulator).body)).array();
        for (const QJsonValue &r : all)
            lines << r[QStringLiteral("method")].toString() + QLatin1Char(' ') + r[QStringLiteral("url")].toString();
        return lines;
    }

    static QString logText()
    {
        QFile file(LogFile::defaultPath());
        // Returns an empty string when the log file is missing or cannot be opened.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static bool rowIs(const Result &run, const QString &group, const QString &row)
    {
        // The group name is escaped, so a name like "cocina-latina" matches literally. The row
        // argument is itself a regex fragment, so callers write " +" between columns to allow for
        // however many spaces align the table.
        return run.output.contains(QRegularExpression(QRegularExpression::escape(group) + QStringLiteral(" +") + row));
    }

    // Only builds the path; the folder is not created here.
    QString archive(const QString &name) const { return m_folders.path() + QLatin1Char('/') + name; }

    static std::unique_ptr<test::SimulatedService> simulated;
    QTemporaryDir m_folders;
};

std::unique_ptr<test::SimulatedService> SectionsArchive::simulated;

TEST_F(SectionsArchive, DemoFilesLandExactly)
{
    const Result run = download(QStringLiteral("files"), kDemoGroups, archive("files"));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const QString &name : kDemoGroups) {
        SCOPED_TRACE(name.toStdString());
        const auto expected = expectedFiles(*simulated->data.group(name.toStdString()));
        // filesBelow returns the whole tree, so a missing file, a surplus file or a byte
        // difference all fail this comparison.
        EXPECT_EQ(filesBelow(archive("files") + "/Files/" + name), expected);
    }
    // A tree of three levels (Manuals/Service) with a folder and a file linked twice:
    // every folder page read once.
    EXPECT_TRUE(rowIs(run, QStringLiteral("VintageRadio"), QStringLiteral("Completed +7 +8 +8"))) << run.output.toStdString();
    EXPECT_TRUE(rowIs(run, QStringLiteral("NightOwlsClub"), QStringLiteral("Completed +1 +0 +0")));
    // The file name appears percent-encoded, with spaces as %20. Exactly one matching GET shows
    // that the twice-linked schematic was fetched once.
    EXPECT_EQ(requests().filter(QRegularExpression(QStringLiteral("^GET .*/Philco%2090%20schematic\\.pdf$"))).size(), 1);
}

TEST_F(SectionsArchive, DemoAttachmentsWithAndWithoutFoldersLandExactly)
{
    const Result run = download(QStringLiteral("attachments"), kDemoGroups, archive("attachments"));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const QString &name : kDemoGroups) {
        SCOPED_TRACE(name.toStdString());
        // Each group's attachments are compared separately. SCOPED_TRACE names the group whose
        // tree differs.
        EXPECT_EQ(filesBelow(archive("attachments") + "/Attachments/" + name), expectedAttachments(*simulated->data.group(name.toStdString())));
    }
    EXPECT_TRUE(rowIs(run, QStringLiteral("VintageRadio"), QStringLiteral("Completed +3 +5 +5"))) << run.output.toStdString();
    EXPECT_TRUE(rowIs(run, QStringLiteral("cocina-latina"), QStringLiteral("Completed +1 +2 +2")));
}

// With the size check on, a second run transfers no file at all: the service is only
// asked for headers, and every file ends W/O Dups, neither downloaded nor failed.
TEST_F(SectionsArchive, SecondRunWithTheSizeCheckTransfersNothing)
{
    // Turns on the size check that this test depends on. The other options saved by SetUp are
    // kept.
    setOptions([](DownloadOptions &o) { o.downloadDiffSizeDuplicates = true; });
    const QString root = archive("sizes");
    ASSERT_EQ(download(QStringLiteral("files"), {QStringLiteral("VintageRadio")}, root).exitCode, 0);
    const auto first = filesBelow(root + "/Files/VintageRadio");
    std::map<QString, QDateTime> changed;
    // Records each file's modification time, so the end of the test can show that the second run
    // rewrote nothing, not just that the bytes match.
    for (const auto &[path, bytes] : first)
        changed[path] = QFileInfo(root + "/Files/VintageRadio/" + path).lastModified();

    // Clears the request journal and deletes the log. After this, both hold only the second run's
    // traffic and entries, and the counts below refer to that run alone.
    control("DELETE", "/requests");
    QFile::remove(LogFile::defaultPath());
    const Result again = download(QStringLiteral("files"), {QStringLiteral("VintageRadio")}, root);
    ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
    // Keeps only requests to the file host, leaving out page requests.
    const QStringList fileRequests = requests().filter(QStringLiteral("f1.grp.yahoofs.com"));
    EXPECT_EQ(fileRequests.filter(QRegularExpression(QStringLiteral("^GET "))), QStringList());
    // With no GETs among them, one request per stored file means each file was checked exactly
    // once, by a header request.
    EXPECT_EQ(fileRequests.size(), int(first.size()));
    EXPECT_TRUE(rowIs(again, QStringLiteral("VintageRadio"), QStringLiteral("Completed +7 +8 +0"))) << again.output.toStdString();
    const QString log = logText();
    EXPECT_EQ(log.count(QStringLiteral("W/O Dups : File = ")), int(first.size())) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Problem : File = ")));
    // Byte equality alone could be met by rewriting identical bytes; the timestamp loop below
    // rules that out.
    EXPECT_EQ(filesBelow(root + "/Files/VintageRadio"), first);
    for (const auto &[path, time] : changed)
        EXPECT_EQ(QFileInfo(root + "/Files/VintageRadio/" + path).lastModified(), time) << path.toStdString();
}

// A 404 and a transfer cut short: the files of the earlier run stay byte for byte,
// a file never fetched before is not created, and nothing half-written is left.
TEST_F(SectionsArchive, FailedTransfersLeaveEarlierFilesAlone)
{
    const QString root = archive("faults");
    ASSERT_EQ(download(QStringLiteral("files"), {QStringLiteral("VintageRadio")}, root).exitCode, 0);
    const auto before = filesBelow(root + "/Files/VintageRadio");

    // Three faults are set: two 404s, and a transfer of the Hallicrafters manual cut after 1000
    // bytes. The asterisk in each match stands for the part of the path before the folder.
    const std::string rules = R"([
        {"match": "f1.grp.yahoofs.com/*/Schematics/Philco 90 schematic.pdf", "status": 404},
        {"match": "f1.grp.yahoofs.com/*/Manuals/Hallicrafters S-38 manual.pdf", "cutAfter": 1000},
        {"match": "f1.grp.yahoofs.com/*/Photos/workbench.jpg", "status": 404}])";
    ASSERT_EQ(control("POST", "/faults", rules).status, 200);
    // Workbench.jpg is deleted before the run. Its 404 then shows that a file with no earlier copy
    // is not created as an empty or partial file.
    QFile::remove(root + "/Files/VintageRadio/Photos/workbench.jpg");
    // --refetch makes the run request files that the first run already stored. Without it, the
    // faulted downloads would not be attempted.
    const Result run = download(QStringLiteral("files"), {QStringLiteral("VintageRadio")}, root, {QStringLiteral("--refetch")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(rowIs(run, QStringLiteral("VintageRadio"), QStringLiteral("Error +7 +8 +5"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Schematics/Philco 90 schematic.pdf could not be stored: HTTP 404")));
    EXPECT_TRUE(run.output.contains(QStringLiteral("Manuals/Hallicrafters S-38 manual.pdf could not be stored: incomplete answer")));
    EXPECT_TRUE(run.output.contains(QStringLiteral("Photos/workbench.jpg could not be stored: HTTP 404")));

    auto expected = before;
    // The expected tree is the earlier run's tree minus the file deleted above. The 404s and the
    // cut transfer must not alter the files that remain.
    expected.erase(QStringLiteral("Photos/workbench.jpg"));
    EXPECT_EQ(filesBelow(root + "/Files/VintageRadio"), expected);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Philco 90 schematic.pdf  Code = 404"))) << log.toStdString();
    // Only the file name and the "Code = " label are checked for the cut transfer; the code value
    // after it is not.
    EXPECT_TRUE(log.contains(QStringLiteral("Hallicrafters S-38 manual.pdf  Code = ")));
}

// Names from the pages that would lead elsewhere: nothing is written outside the
// archive, each refused name ends its item Error with the reason, the walk goes on.
TEST_F(SectionsArchive, HostileNamesWriteNothingOutsideTheArchive)
{
    // The name is 300 'n' characters plus ".pdf", 304 in all. That is over the 255-byte limit
    // named in the expected error.
    const QString longName = QString(300, QLatin1Char('n')) + QStringLiteral(".pdf");
    QJsonArray files;
    // Each pair is a folder followed by a file name. The entries include "..", percent-encoded
    // dots and separators, absolute paths, and embedded NUL, BEL and newline characters.
    // "etc/passwd.pdf" and "Docs/ok.pdf" are ordinary names that must still be stored.
    const QList<QStringList> names = {
        {"..", "up.pdf"}, {"%2E%2E", "encoded.pdf"}, {"../../x", "deep.pdf"}, {"Docs", "../../x.pdf"},
        {"Docs", "%2E%2E%2Fx.pdf"}, {"Docs", "/etc/x.pdf"}, {"Docs", QStringLiteral("nul") + QChar(0) + ".pdf"},
        {"Docs", QStringLiteral("bell") + QChar(7) + ".pdf"}, {"Docs", QStringLiteral("line\nbreak.pdf")},
        {"Docs", longName}, {"etc", "passwd.pdf"}, {"Docs", "ok.pdf"}};
    for (const QStringList &n : names)
        files.append(QJsonObject{{"names", QJsonArray::fromStringList(n)}, {"text", n.last().left(20)}});
    QJsonArray attachments;
    for (const QString &n : {QStringLiteral("../../evil.pdf"), QStringLiteral("/etc/evil.pdf"), QStringLiteral("nul") + QChar(0) + ".pdf",
                             longName, QStringLiteral("fine.pdf")})
        attachments.append(QJsonObject{{"name", n}, {"text", QStringLiteral("a")}});
    QJsonArray folders;
    for (const QString &n : {QStringLiteral("../../x"), QStringLiteral("/etc"), QStringLiteral("..")})
        folders.append(QJsonObject{{"name", n}, {"attachments", QJsonArray{QJsonObject{{"name", "in " + QString(n).remove('/') + ".pdf"}, {"text", "f"}}}}});
    // A single group, "Hostile", with one message. The message is there so the group has content
    // beyond the hostile pools.
    const QJsonObject fixture{{"groups", QJsonArray{QJsonObject{{"name", "Hostile"}, {"messages", QJsonArray{QJsonObject{{"subject", "hi"}}}},
                                                                {"files", files}, {"attachments", attachments},
                                                                {"attachmentFolders", folders}}}}};
    QFile file(m_folders.filePath(QStringLiteral("hostile.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(fixture).toJson());
    file.close();
    // A second simulator serves this fixture, and the shared demo simulator is left unchanged. It
    // is released when the test ends.
    test::GroupsimProcess hostile({QStringLiteral("--data"), file.fileName()});
    ASSERT_TRUE(hostile.started()) << hostile.error().toStdString();

    // The archive two levels down, so "../../x" would land inside the test's folder.
    const QString base = m_folders.path() + QStringLiteral("/base");
    const QString root = base + QStringLiteral("/a/b/archive");
    const Result filesRun = download(hostile, QStringLiteral("files"), {QStringLiteral("Hostile")}, root);
    const Result attachmentsRun = download(hostile, QStringLiteral("attachments"), {QStringLiteral("Hostile")}, root);
    // The refused names are files the groups lost: both runs end Error and say why.
    EXPECT_TRUE(rowIs(filesRun, QStringLiteral("Hostile"), QStringLiteral("Error"))) << filesRun.output.toStdString();
    EXPECT_TRUE(rowIs(attachmentsRun, QStringLiteral("Hostile"), QStringLiteral("Error"))) << attachmentsRun.output.toStdString();
    // Only the Files run is required to report the long-name reason. The Attachments run just has
    // to give some reason.
    EXPECT_TRUE(filesRun.output.contains(QRegularExpression(QStringLiteral("could not be stored: .*a name longer than 255 bytes"))))
        << filesRun.output.toStdString();
    EXPECT_TRUE(attachmentsRun.output.contains(QStringLiteral("could not be stored: ")));

    // Everything below the archive root, and of the two sections below the group's folders.
    for (const auto &[path, bytes] : filesBelow(base)) {
        // Every file under base must lie inside the archive root.
        EXPECT_TRUE(path.startsWith(QStringLiteral("a/b/archive/"))) << path.toStdString();
        if (path.startsWith(QStringLiteral("a/b/archive/Files")) || path.startsWith(QStringLiteral("a/b/archive/Attachments"))) {
            EXPECT_TRUE(path.startsWith(QStringLiteral("a/b/archive/Files/Hostile/"))
                        || path.startsWith(QStringLiteral("a/b/archive/Attachments/Hostile/")))
                << path.toStdString();
        }
    }
    // Listing hidden entries as well, base must hold nothing but "a". A file or folder escaped
    // beside the archive path would show up here.
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"a"}));
    const auto stored = filesBelow(root);
    EXPECT_EQ(stored.count(QStringLiteral("Files/Hostile/Docs/ok.pdf")), 1u);
    EXPECT_EQ(stored.count(QStringLiteral("Files/Hostile/etc/passwd.pdf")), 1u);
    EXPECT_EQ(stored.count(QStringLiteral("Attachments/Hostile/fine.pdf")), 1u);
    // Each ".." segment is expected to be stored as "_", so "../../x" becomes "_/_/x". Likewise
    // the "...." in the attachment name becomes "__" on the next line.
    EXPECT_EQ(stored.count(QStringLiteral("Files/Hostile/_/_/x/deep.pdf")), 1u);
    EXPECT_EQ(stored.count(QStringLiteral("Attachments/Hostile/_/_/x/in __x.pdf")), 1u);
    // The leading '/' of "/etc" is expected to be dropped, leaving the folder "etc" inside the
    // group.
    EXPECT_EQ(stored.count(QStringLiteral("Attachments/Hostile/etc/in etc.pdf")), 1u);
    // No stored path may contain a character below 0x20, so NUL, BEL and newline never reach a
    // name on disk.
    for (const auto &[path, bytes] : stored)
        for (const QChar c : path)
            EXPECT_GE(c.unicode(), 0x20) << path.toStdString();
    // Each refusal reason named in the log covers a different group of hostile names above.
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("a path separator in the name"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("a control character in the name")));
    EXPECT_TRUE(log.contains(QStringLiteral("a name longer than 255 bytes")));
    EXPECT_TRUE(log.contains(QStringLiteral("\"..\" in percent escapes")));
}

} // namespace
} // namespace brindle
