// Mailboxes read back by an independent reader (Python's mailbox module) hold the
// same messages, in number order, with the same headers and bodies; bad input
// writes nothing.
#include "archive/mail_message.h"
#include "archive/mailbox_export.h"
#include "groupsim/fixture_loader.h"
#include "support/archive_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

using test::StoredAs;

// Reads the mailbox with Python's mailbox module and compares every message with
// the expected source files, after undoing the mboxrd quoting (a reader's job).
const char kReader[] = R"PY(
import mailbox, re, sys
kind, path, expected = sys.argv[1], sys.argv[2], sys.argv[3:]
if kind == "mbox":
    box = mailbox.mbox(path, create=False)
    messages = [box.get_bytes(key) for key in box.keys()]
    messages = [re.sub(rb"(?m)^>(>*From )", rb"\1", m) for m in messages]
else:
    box = mailbox.Maildir(path, create=False)
    keys = sorted(box.keys(), key=lambda k: int(k.split(".")[1].rsplit("-", 1)[1]))
    messages = [box.get_bytes(key) for key in keys]
    if any(box.get_message(k).get_subdir() != "cur" or "S" not in box.get_message(k).get_flags() for k in keys):
        sys.exit("messages not in cur/ or not seen")
if len(messages) != len(expected):
    sys.exit("%d messages, expected %d" % (len(messages), len(expected)))
for got, name in zip(messages, expected):
    want = open(name, "rb").read().replace(b"\r\n", b"\n")
    if not want.endswith(b"\n"):
        want += b"\n"
    if got.rstrip(b"\n") != want.rstrip(b"\n"):
        sys.exit("%s differs:\n%r\n%r" % (name, got[:300], want[:300]))
    mail = mailbox.mboxMessage(got) if kind == "mbox" else mailbox.MaildirMessage(got)
    if not mail["Subject"] and not mail["From"]:
        sys.exit("%s: no headers read" % name)
print("ok %d" % len(messages))
)PY";

class MailboxExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // `why` receives the loader's reason on failure, so the assertion message says why the
        // fixture did not load.
        QString why;
        auto loaded = groupsim::loadFixtureFile(QStringLiteral(BRINDLE_SOURCE_DIR "/tools/groupsim/fixtures/demo.json"), &why);
        ASSERT_TRUE(loaded) << why.toStdString();
        // The loaded data is moved into one heap object that every test in the suite shares; it is
        // built once here and freed once in TearDownTestSuite.
        data = new groupsim::SimData(std::move(*loaded));
    }
    static void TearDownTestSuite()
    {
        delete data;
        // Resetting to null means a later use after teardown fails at once instead of reading
        // freed memory.
        data = nullptr;
    }

    QString root() const { return m_archive.path(); }
    // The name is joined under the output folder as given, so it may hold a subfolder, as with
    // "busy/other.txt" below.
    QString out(const char *name) const { return m_out.path() + QLatin1Char('/') + QLatin1String(name); }

    // skipDamaged defaults to false, so by default one unreadable stored file fails the whole
    // export.
    ExportReport run(const QString &group, MailboxFormat format, const QString &target, bool skipDamaged = false)
    {
        MailboxExport request;
        request.root = root();
        request.group = group;
        request.format = format;
        request.target = target;
        request.skipDamaged = skipDamaged;
        return exportMailbox(request);
    }

    // Python's verdict on the mailbox against the expected source files.
    QString readBack(const char *kind, const QString &path, const QStringList &expected)
    {
        // When python3 is not on the path, the returned text can never equal "ok N", so the
        // comparing test fails and prints this reason.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            return QStringLiteral("python3 is missing");
        QProcess reader;
        // Merged channels put a Python traceback or a sys.exit message into the same text the test
        // compares and prints.
        reader.setProcessChannelMode(QProcess::MergedChannels);
        // The arguments line up with kReader's sys.argv: kind is argv[1], the mailbox path
        // argv[2], and every expected file follows from argv[3] on.
        reader.start(python, QStringList{QStringLiteral("-c"), QString::fromUtf8(kReader), QString::fromLatin1(kind), path} + expected);
        if (!reader.waitForFinished(60000))
            return QStringLiteral("python3 did not finish");
        // trimmed() drops the newline that print adds, so "ok 3\n" compares equal to "ok 3".
        return QString::fromUtf8(reader.readAll()).trimmed();
    }

    // The group's source files in number order, for the reader to compare with.
    QStringList sourceFiles(const groupsim::SimGroup &group)
    {
        QStringList files;
        for (const auto &[number, message] : group.messages) {
            // Files go into the output folder as source-N.eml; a second call for the same group
            // overwrites them, so repeated calls are harmless.
            const QString path = m_out.path() + QStringLiteral("/source-%1.eml").arg(number);
            test::writeBytes(path, QByteArray::fromStdString(message.raw));
            files.append(path);
        }
        return files;
    }

    // Static so SetUpTestSuite can fill it once; each test reads it only through group().
    static groupsim::SimData *data;
    // Each test gets its own archive and output folders, and both are removed when the fixture is
    // destroyed.
    QTemporaryDir m_archive;
    QTemporaryDir m_out;
};

groupsim::SimData *MailboxExportTest::data = nullptr;

TEST_F(MailboxExportTest, MboxAndMaildirHoldEveryMessage)
{
    // Mail files for one group; source pages in the old layout for the other.
    const groupsim::SimGroup &radio = *data->group("VintageRadio");
    const groupsim::SimGroup &cocina = *data->group("cocina-latina");
    ASSERT_TRUE(test::writeGroup(root(), radio, StoredAs::Mail));
    ASSERT_TRUE(test::writeGroup(root(), cocina, StoredAs::SourcePage, test::Layout::Old));
    for (const groupsim::SimGroup *group : {&radio, &cocina}) {
        const QString name = QString::fromStdString(group->name);
        SCOPED_TRACE(group->name);
        // The group name is passed upper-cased, so the export must find the group without regard
        // to letter case.
        const ExportReport mbox = run(name.toUpper(), MailboxFormat::Mbox, out("group.mbox"));
        ASSERT_TRUE(mbox.ok) << mbox.error.toStdString();
        // written counts every message of the group, none dropped or duplicated.
        EXPECT_EQ(mbox.written, int(group->messages.size()));
        EXPECT_EQ(readBack("mbox", out("group.mbox"), sourceFiles(*group)), QStringLiteral("ok %1").arg(group->messages.size()));

        // For example "maildir-VintageRadio", so each group gets its own Maildir.
        const QString maildir = out("maildir-") + name;
        const ExportReport dir = run(name, MailboxFormat::Maildir, maildir);
        ASSERT_TRUE(dir.ok) << dir.error.toStdString();
        EXPECT_EQ(readBack("maildir", maildir, sourceFiles(*group)), QStringLiteral("ok %1").arg(group->messages.size()));
        // An empty tmp/ means every message was moved on into cur/, with none left half-delivered.
        EXPECT_TRUE(QDir(maildir + QStringLiteral("/tmp")).isEmpty());
        EXPECT_TRUE(run(name, MailboxFormat::Maildir, maildir).ok); // again into the same Maildir: no duplicates
        // count() includes "." and "..", hence the minus 2; for 12 messages cur/ must hold exactly
        // 12 files after two exports.
        EXPECT_EQ(QDir(maildir + QStringLiteral("/cur")).count() - 2, uint(group->messages.size()));
    }
}

TEST_F(MailboxExportTest, FromLinesAreQuotedTheMboxrdWay)
{
    MimeLibraryUse mime;
    // The body covers a bare "From " line, lines already quoted once and twice, "Fromage" with no
    // space, an indented " From", and a last line with no line end.
    const QByteArray raw = "From: A <a@example.com>\r\nDate: Mon, 5 Jan 2004 10:23:00 +0100\r\nSubject: s\r\n\r\n"
                           "From here\r\n>From there\r\n>>From afar\r\nFromage\r\n From indented\r\nlast";
    const QByteArray entry = mboxEntry(raw, readEnvelope(raw));
    // The envelope date is in UTC, so 10:23 at +0100 becomes 09:23, and the day is padded to two
    // places ("Jan  5"). CRLF becomes LF. Each line matching ">*From " gets one more ">": "From
    // here" becomes ">From here" and ">>From afar" becomes ">>>From afar". Fromage and the
    // indented line stay as they are, and the entry ends with the line end plus one blank line.
    EXPECT_EQ(entry, QByteArray("From a@example.com Mon Jan  5 09:23:00 2004\n"
                                "From: A <a@example.com>\nDate: Mon, 5 Jan 2004 10:23:00 +0100\nSubject: s\n\n"
                                ">From here\n>>From there\n>>>From afar\nFromage\n From indented\nlast\n\n"));
    // A message with no From header and no Date still gets an envelope line, using MAILER-DAEMON
    // and the epoch date.
    EXPECT_TRUE(mboxEntry("Subject: x\r\n\r\nbody", readEnvelope("Subject: x\r\n\r\nbody")).startsWith("From MAILER-DAEMON Thu Jan  1 00:00:00 1970\n"));
}

TEST_F(MailboxExportTest, BadInputWritesNothing)
{
    const groupsim::SimGroup &owls = *data->group("NightOwlsClub");
    ASSERT_TRUE(test::writeGroup(root(), owls, StoredAs::Mail));
    const QString folder = test::messagesFolder(root(), QStringLiteral("NightOwlsClub"));
    // The length 14 is given explicitly, so the byte array takes all fourteen bytes of the
    // literal.
    ASSERT_TRUE(test::writeBytes(folder + QStringLiteral("/0000500.eml"), QByteArray("\x01\x02 not a mail", 14)));

    const ExportReport damaged = run(QStringLiteral("NightOwlsClub"), MailboxFormat::Mbox, out("owls.mbox"));
    EXPECT_FALSE(damaged.ok);
    // The error names the offending file, so the user can find it in the archive.
    EXPECT_TRUE(damaged.error.contains(QStringLiteral("0000500.eml"))) << damaged.error.toStdString();
    EXPECT_TRUE(damaged.error.contains(QStringLiteral("nothing was written")));
    EXPECT_FALSE(QFileInfo::exists(out("owls.mbox")));
    EXPECT_FALSE(run(QStringLiteral("NightOwlsClub"), MailboxFormat::Maildir, out("owls-maildir")).ok);
    EXPECT_FALSE(QFileInfo::exists(out("owls-maildir")));
    // The hidden entries are listed too, so no temporary or partial file from either failed export
    // may remain in the output folder.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    const ExportReport skipping = run(QStringLiteral("NightOwlsClub"), MailboxFormat::Mbox, out("owls.mbox"), true);
    ASSERT_TRUE(skipping.ok) << skipping.error.toStdString();
    // written still equals the fixture's message count, because the damaged file is not one of the
    // fixture's messages; it appears only in leftOut.
    EXPECT_EQ(skipping.written, int(owls.messages.size()));
    ASSERT_EQ(skipping.leftOut.size(), 1);
    EXPECT_TRUE(skipping.leftOut.first().contains(QStringLiteral("0000500.eml")));

    struct Case {
        const char *what;
        QString archive;
        QString group;
        QString target;
        const char *error;
    };
    // VintageRadio is stored as pages without their source, which gives the "pages without the
    // source" case nothing to export.
    ASSERT_TRUE(test::writeGroup(root(), *data->group("VintageRadio"), StoredAs::Page));
    ASSERT_TRUE(test::writeBytes(out("a-file"), "x"));
    // busy becomes a non-empty folder that is not a Maildir, for the two cases aimed at it.
    ASSERT_TRUE(test::writeBytes(out("busy/other.txt"), "x"));
    const Case cases[] = {
        {"not an archive", m_out.path(), QStringLiteral("NightOwlsClub"), out("x.mbox"), "not an archive"},
        {"no such group", root(), QStringLiteral("NoSuchGroup"), out("x.mbox"), "holds no group NoSuchGroup"},
        {"pages without the source", root(), QStringLiteral("VintageRadio"), out("x.mbox"), "holds a message source"},
        {"mbox onto a folder", root(), QStringLiteral("NightOwlsClub"), out("busy"), "is a folder"},
        {"Maildir onto a file", root(), QStringLiteral("NightOwlsClub"), out("a-file"), "not a folder"},
        {"Maildir into another folder", root(), QStringLiteral("NightOwlsClub"), out("busy"), "neither empty nor a Maildir"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MailboxExport request;
        request.root = c.archive;
        request.group = c.group;
        request.target = c.target;
        // The format follows the case's description: cases whose text starts with "Maildir" export
        // as Maildir, and all others as mbox.
        request.format = QByteArray(c.what).startsWith("Maildir") ? MailboxFormat::Maildir : MailboxFormat::Mbox;
        const ExportReport report = exportMailbox(request);
        EXPECT_FALSE(report.ok);
        EXPECT_TRUE(report.error.contains(QLatin1String(c.error))) << report.error.toStdString();
        // No failing case may create x.mbox, even those whose target is x.mbox.
        EXPECT_FALSE(QFileInfo::exists(out("x.mbox")));
    }
    // A failed export onto busy leaves its one existing file and adds nothing.
    EXPECT_EQ(QDir(out("busy")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("other.txt")});
}

} // namespace
} // namespace brindle
