// brindle-cli index, search and export as a user runs them: their output, their exit
// status, bad input, and that none of them starts the browser engine.
#include "groupsim/fixture_loader.h"
#include "support/archive_fixture.h"
#include "support/cli_process.h"
#include "support/test_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

using test::CliResult;

// Runs brindle-cli with a two-minute limit and the other setup fields left as constructed. Every
// test in this file goes through here, so all runs share that limit and none is pointed at a
// simulated service.
CliResult runCli(const QStringList &arguments)
{
    test::CliSetup setup;
    setup.timeoutMs = 120000;
    return test::runBrindleCli(arguments, setup);
}

// Each test gets a new archive folder holding two demo groups, plus an empty output folder for
// exports. VintageRadio is stored as mail files, so it can be searched and exported. NightOwlsClub
// is stored as saved pages in the old layout, which the export test expects to yield nothing.
class ArchiveCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Filled by the loader when loading fails, and shown in the assertion message.
        QString why;
        auto data = groupsim::loadFixtureFile(QStringLiteral(BRINDLE_SOURCE_DIR "/tools/groupsim/fixtures/demo.json"), &why);
        ASSERT_TRUE(data) << why.toStdString();
        // The group is copied into the fixture, so tests can look up its message numbers, subjects
        // and count after the loaded data goes out of scope.
        m_radio = *data->group("VintageRadio");
        ASSERT_TRUE(test::writeGroup(root(), m_radio, test::StoredAs::Mail));
        ASSERT_TRUE(test::writeGroup(root(), *data->group("NightOwlsClub"), test::StoredAs::Page, test::Layout::Old));
    }

    QString root() const { return m_archive.path(); }

    // The browser engine keeps its profile and caches in these folders.
    static bool browserStarted()
    {
        // The home path is joined straight to the relative folder names, so temporaryHome() must
        // end with a separator for these checks to look in the right place.
        const QString home = test::temporaryHome();
        return QFileInfo::exists(home + QStringLiteral(".local/share/brindle/browser"))
            || QFileInfo::exists(home + QStringLiteral(".cache/brindle/browser"));
    }

    // The copy of the mail-stored group that searches and exports are checked against.
    groupsim::SimGroup m_radio;
    // Both temporary folders are removed when the fixture is destroyed, so no test sees another's
    // archive or exports.
    QTemporaryDir m_archive;
    QTemporaryDir m_out;
};

TEST_F(ArchiveCommands, IndexSearchAndExport)
{
    // Indexing must print the index path on standard output and write index.html at the archive
    // root. Later searches depend on that index.
    const CliResult index = runCli({QStringLiteral("index"), QStringLiteral("--dir"), root()});
    ASSERT_EQ(index.exitCode, 0) << index.errors.toStdString();
    EXPECT_TRUE(index.output.contains(QStringLiteral("Index: %1/index.html").arg(root()))) << index.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(root() + QStringLiteral("/index.html")));

    // The word is expected in exactly one VintageRadio message. The answer is one line of six
    // tab-separated fields: group, number, an unchecked field, sender, subject, and stored path.
    // The match count goes to standard error, so standard output stays machine-readable.
    const CliResult search = runCli({QStringLiteral("search"), QStringLiteral("restauriere"), QStringLiteral("--dir"), root()});
    ASSERT_EQ(search.exitCode, 0) << search.errors.toStdString();
    const QStringList lines = search.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << search.output.toStdString();
    const QStringList fields = lines.first().split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields.at(0), QStringLiteral("VintageRadio"));
    // The number in the second field must name a real message of the fixture group before its
    // subject can be compared.
    const int number = fields.at(1).toInt();
    ASSERT_TRUE(m_radio.messages.count(number));
    EXPECT_EQ(fields.at(4), QString::fromStdString(m_radio.messages.at(number).subject));
    // The path is the archive root, then Messages/<group>/, then the stored file name for that
    // number.
    EXPECT_EQ(fields.at(5), root() + QStringLiteral("/Messages/VintageRadio/") + test::storedName(number, test::StoredAs::Mail));
    EXPECT_TRUE(search.errors.contains(QStringLiteral("1 message found")));

    // The same word limited to the page-stored group finds nothing. "No match" is exit status 1
    // with empty standard output, not an error message.
    const CliResult none = runCli({QStringLiteral("search"), QStringLiteral("restauriere"), QStringLiteral("--group"),
                                   QStringLiteral("NightOwlsClub"), QStringLiteral("--dir"), root()});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.output.isEmpty());

    // The export's summary must count every message of the group. For example, 20 fixture messages
    // give "20 messages of VintageRadio written to <path>".
    const QString mbox = m_out.path() + QStringLiteral("/radio.mbox");
    const CliResult exported = runCli({QStringLiteral("export"), QStringLiteral("--group"), QStringLiteral("VintageRadio"),
                                       QStringLiteral("--mbox"), mbox, QStringLiteral("--dir"), root()});
    ASSERT_EQ(exported.exitCode, 0) << exported.errors.toStdString();
    EXPECT_TRUE(exported.output.contains(QStringLiteral("%1 messages of VintageRadio written to %2").arg(m_radio.messages.size()).arg(mbox)));

    // Pages saved without the message source have nothing to export.
    const CliResult pages = runCli({QStringLiteral("export"), QStringLiteral("--group"), QStringLiteral("NightOwlsClub"),
                                    QStringLiteral("--maildir"), m_out.path() + QStringLiteral("/owls"), QStringLiteral("--dir"), root()});
    // Besides exiting 1, the export must not create the maildir folder at all.
    EXPECT_EQ(pages.exitCode, 1);
    EXPECT_TRUE(pages.errors.contains(QStringLiteral("nothing was written"))) << pages.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_out.path() + QStringLiteral("/owls")));

    // No command above may create the browser engine's folders.
    EXPECT_FALSE(browserStarted());
}

TEST_F(ArchiveCommands, BadInputIsSaidClearly)
{
    // An empty folder that exists but holds no archive. It must still be empty at the end.
    QTemporaryDir notArchive;
    struct Case {
        QStringList arguments;
        int exitCode;
        const char *message;
    };
    // Exit 1 marks a problem with the archive or group that was found. Exit 2 marks a command line
    // error. The search case fails with 2 because this test never indexed root(), and the message
    // names the index command to run.
    const Case cases[] = {
        {{QStringLiteral("index"), QStringLiteral("--dir"), notArchive.path()}, 1, "is not an archive"},
        {{QStringLiteral("index"), QStringLiteral("--dir"), notArchive.path() + QStringLiteral("/missing")}, 1, "does not exist"},
        {{QStringLiteral("search"), QStringLiteral("word"), QStringLiteral("--dir"), root()}, 2, "brindle-cli index --dir"},
        {{QStringLiteral("search"), QStringLiteral("--dir"), root()}, 2, "give the words to search for"},
        {{QStringLiteral("export"), QStringLiteral("--group"), QStringLiteral("VintageRadio"), QStringLiteral("--dir"), root()}, 2,
         "either --mbox FILE or --maildir DIR"},
        {{QStringLiteral("export"), QStringLiteral("--group"), QStringLiteral("Nobody"), QStringLiteral("--mbox"),
          m_out.path() + QStringLiteral("/x.mbox"), QStringLiteral("--dir"), root()}, 1, "holds no group Nobody"},
        {{QStringLiteral("index"), QStringLiteral("--bogus")}, 2, "Unknown option"},
    };
    // The argument list is traced, so a failing case can be told apart in the report.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CliResult result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(QLatin1String(c.message))) << result.errors.toStdString();
    }
    // Failing commands must leave nothing behind, hidden entries included. For example, there is
    // no x.mbox for the unknown group and no index files in the non-archive folder.
    EXPECT_EQ(QDir(notArchive.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_FALSE(browserStarted());
}

// An empty --dir would quietly mean the options' folder, a pseudo file system holds no
// archive, and only group names reach the archive's folders: each is a command line
// error, said before any work, for every command that takes them.
TEST_F(ArchiveCommands, EmptyAndPseudoFoldersAndBadGroupsAreCommandLineErrors)
{
    // Every case must fail with exit 2, print "brindle-cli: " followed by its reason on standard
    // error, and print nothing on standard output.
    const QString mbox = m_out.path() + QStringLiteral("/x.mbox");
    // Pacing 0 and no service setup. The run is expected to stop at argument checking, before any
    // fetch.
    const QStringList download = {QStringLiteral("download"), QStringLiteral("--section"), QStringLiteral("messages"),
                                  QStringLiteral("--group"), QStringLiteral("VintageRadio"), QStringLiteral("--pacing"),
                                  QStringLiteral("0")};
    const QStringList index = {QStringLiteral("index")};
    const QStringList search = {QStringLiteral("search"), QStringLiteral("radio")};
    const QStringList exportRadio = {QStringLiteral("export"), QStringLiteral("--group"), QStringLiteral("VintageRadio"),
                                     QStringLiteral("--mbox"), mbox};
    // The exact reasons, shared across commands, so each command is shown to word the same problem
    // the same way.
    const QString empty = QStringLiteral("--dir: the folder is empty");
    const QString proc = QStringLiteral("--dir: /proc/x is on a pseudo file system (proc)");
    const QString sys = QStringLiteral("--dir: /sys/y is on a pseudo file system (sysfs)");
    const QString notGroup = QStringLiteral("--group: \"..\" is not a group name");
    const struct {
        QStringList arguments;
        QString reason;
    } cases[] = {
        {download + QStringList{"--dir", ""}, empty},
        {download + QStringList{"--dir", "/proc/x"}, proc},
        {download + QStringList{"--dir", "/sys/y"}, sys},
        {index + QStringList{"--dir", ""}, empty},
        {index + QStringList{"--dir", "/proc/x"}, proc},
        {search + QStringList{"--dir", ""}, empty},
        {search + QStringList{"--dir", "/sys/y"}, sys},
        {search + QStringList{"--group", "..", "--dir", root()}, notGroup},
        {exportRadio + QStringList{"--dir", ""}, empty},
        {exportRadio + QStringList{"--dir", "/proc/x"}, proc},
        {{"export", "--group", "..", "--mbox", mbox, "--dir", root()}, notGroup},
        {{"export", "--group", "a/../b", "--maildir", m_out.path() + "/box", "--dir", root()},
         QStringLiteral("--group: \"a/../b\" is not a group name")},
    };
    // The cases run in table order against the same archive, which must stay unindexed throughout.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CliResult result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(QStringLiteral("brindle-cli: ") + c.reason)) << result.errors.toStdString();
        EXPECT_TRUE(result.output.isEmpty()) << result.output.toStdString();
    }
    // No rejected export created its target, and no rejected index or search wrote an index into
    // the archive.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/index.html")));
    EXPECT_FALSE(browserStarted());
}

// A message's subject and sender are the sender's own bytes once decoded: an escape
// sequence in them must not reach the terminal, and a tab or a line break must not
// break the one-line, tab-separated form of the search's answer.
TEST(ArchiveSearchOutput, NoControlCharacterFromAMessageReachesTheTerminal)
{
    // A bare archive with one group folder whose mail files are written by hand rather than taken
    // from the fixture.
    QTemporaryDir archive;
    const QString folder = test::messagesFolder(archive.path(), QStringLiteral("Escapes"));
    // The sender and subject carry escape bytes inside encoded words. Both messages contain the
    // search word, so both appear in the answer.
    const QByteArray escaped = "From: =?utf-8?Q?Eve=1B=5D0=3Bowned=07?= <eve@example.com>\r\n"
                               "Subject: =?utf-8?Q?x_=1B[31mRED=1B[0m?=\r\n"
                               "Date: Mon, 1 Jan 2001 10:00:00 +0000\r\n"
                               "Message-ID: <1@example.com>\r\n\r\nThe swapmeet is on Sunday.\r\n";
    // This subject puts control characters between its words, which would split a line or a field
    // if they were printed as they are.
    const QByteArray broken = "From: Ann <ann@example.com>\r\n"
                              "Subject: =?utf-8?Q?two=0Alines=09and=0Ba=0Ctab?=\r\n"
                              "Date: Tue, 2 Jan 2001 10:00:00 +0000\r\n"
                              "Message-ID: <2@example.com>\r\n\r\nBring radios to the swapmeet.\r\n";
    // Stored as messages 1 and 2 under the mail naming scheme, so the indexer treats them like
    // downloaded mail.
    ASSERT_TRUE(test::writeBytes(folder + QLatin1Char('/') + test::storedName(1, test::StoredAs::Mail), escaped));
    ASSERT_TRUE(test::writeBytes(folder + QLatin1Char('/') + test::storedName(2, test::StoredAs::Mail), broken));

    // Search needs an index first; an unindexed archive is refused with exit 2, as the bad-input
    // test shows.
    const CliResult index = runCli({QStringLiteral("index"), QStringLiteral("--dir"), archive.path()});
    ASSERT_EQ(index.exitCode, 0) << index.errors.toStdString();
    const CliResult search = runCli({QStringLiteral("search"), QStringLiteral("swapmeet"), QStringLiteral("--dir"), archive.path()});
    ASSERT_EQ(search.exitCode, 0) << search.errors.toStdString();

    const QByteArray bytes = search.output.toUtf8();
    // char may be signed, so each byte is cast to unsigned. This lets UTF-8 bytes of 0x80 and
    // above, such as those of U+FFFD, pass the check.
    for (const char byte : bytes) {
        if (byte == '\t' || byte == '\n')
            continue;
        EXPECT_GE(static_cast<unsigned char>(byte), 0x20) << "control byte " << int(byte) << " in " << bytes.toStdString();
        EXPECT_NE(static_cast<unsigned char>(byte), 0x7f);
    }
    QStringList subjects;
    QStringList senders;
    // Each line must still split into exactly six fields, which shows no tab or line break from a
    // subject survived.
    for (const QString &line : search.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 6) << line.toStdString();
        senders.append(fields.at(3));
        subjects.append(fields.at(4));
    }
    const QChar fffd = QChar::ReplacementCharacter;
    // Sorted because the test does not fix the order of the search results.
    subjects.sort();
    // Each escape byte becomes U+FFFD while the printable text around it is kept. The control
    // characters in the other subject come out as single spaces.
    EXPECT_EQ(subjects, QStringList({QStringLiteral("two lines and a tab"), QStringLiteral("x %1[31mRED%1[0m").arg(fffd)}));
    // Checked with contains on the joined senders, since the sender field may also hold the
    // address.
    EXPECT_TRUE(senders.join(QLatin1Char('|')).contains(QStringLiteral("Eve%1]0;owned%1").arg(fffd)))
        << senders.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace brindle
