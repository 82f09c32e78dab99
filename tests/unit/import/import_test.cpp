// Imports of the hand-written fixtures (see fixtures/README.md): what lands where,
// what is counted, that the mail is read back by Python's email parser with the
// attachments' bytes, that nothing is replaced and a second import changes nothing.
#include "import/archive_import.h"
#include "import/attachment_stitching.h"
#include "platform/mime/mime_library.h"
#include "import/raw_email.h"
#include "settings/store/group_profile.h"
#include "support/folder_contents.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

// Points at the fixture folder in the source tree; BRINDLE_SOURCE_DIR has to be defined by the
// build.
const QString kFixtures = QStringLiteral(BRINDLE_SOURCE_DIR "/tests/unit/import/fixtures");

class ImportTest : public ::testing::Test {
protected:
    // Imports source into this test's own archive folder; an empty group leaves the name to the
    // import, which the archiver case reads from the source and the mbox case refuses.
    ImportResult run(const QString &source, const QString &group = QString())
    {
        ImportRequest request;
        request.source = source;
        request.root = m_archive.path();
        request.group = group;
        return importArchive(request);
    }

    QString archived(const QString &path) const { return m_archive.path() + QLatin1Char('/') + path; }

    // The archive without the index the import brings up to date.
    std::map<QString, QByteArray> archiveFiles() const
    {
        // Keys are paths relative to the archive root, which is how the filters and checks below
        // use them.
        std::map<QString, QByteArray> files = test::filesBelow(m_archive.path());
        std::erase_if(files, [](const auto &file) {
            // Leaves out everything under .brindle/ and the top-level index.html, so runs can be
            // compared on imported content alone.
            return file.first.startsWith(QLatin1String(".brindle/")) || file.first == QLatin1String("index.html");
        });
        return files;
    }

    static ImportCounts counts(const ImportResult &result, ImportKind kind)
    {
        return result.report.counts().value(kind);
    }

    QTemporaryDir m_archive;
};

// Returns a result instead of asserting, so a test can wrap it in ASSERT_TRUE; a short write also
// counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Compares each field separately, so a mismatch names the field, and the trace names the kind.
void expectCounts(const ImportCounts &got, const ImportCounts &want, const char *kind)
{
    SCOPED_TRACE(kind);
    EXPECT_EQ(got.imported, want.imported);
    EXPECT_EQ(got.unchanged, want.unchanged);
    EXPECT_EQ(got.conflicting, want.conflicting);
    EXPECT_EQ(got.damaged, want.damaged);
    EXPECT_EQ(got.failed, want.failed);
}

// Debian's own Python, where its packages (python3-icalendar) are.
QString pythonVerdict(const QStringList &arguments)
{
    // Prefers /usr/bin/python3 and falls back to the first python3 on PATH.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Every way out returns text, so the caller's comparison with "ok" fails with the reason
    // shown.
    if (python.isEmpty())
        return QStringLiteral("python3 is missing");
    QProcess reader;
    // Merged channels let a Python traceback on stderr become the verdict text.
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(python, arguments);
    if (!reader.waitForFinished(60000))
        return QStringLiteral("python3 did not finish");
    // trimmed() drops the script's trailing newline, so a plain "ok" compares equal.
    return QString::fromUtf8(reader.readAll()).trimmed();
}

TEST_F(ImportTest, ArchiverFolderBecomesMailAndSectionFiles)
{
    const QString source = kFixtures + QStringLiteral("/archiver-group");
    const auto sourceBefore = test::filesBelow(source);
    const ImportResult result = run(source);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.report.group, QStringLiteral("BrassHands"));
    // The fixture holds damaged and failed items, so the report cannot be clean even though the
    // import succeeds.
    EXPECT_FALSE(result.report.clean());
    EXPECT_FALSE(result.indexPage.isEmpty());
    // The order is imported, unchanged, conflicting, damaged, failed: here 4 messages are imported
    // and 2 are damaged.
    expectCounts(counts(result, ImportKind::Messages), {4, 0, 0, 2, 0}, "messages");
    expectCounts(counts(result, ImportKind::MessageAttachments), {4, 0, 0, 1, 0}, "message attachments");
    // One file from the source fails to import, and the notes checked below must name why.
    expectCounts(counts(result, ImportKind::Files), {2, 0, 0, 0, 1}, "files");
    expectCounts(counts(result, ImportKind::Photos), {2, 0, 0, 0, 0}, "photos");
    expectCounts(counts(result, ImportKind::Attachments), {1, 0, 0, 0, 0}, "attachments");
    expectCounts(counts(result, ImportKind::About), {1, 0, 0, 0, 0}, "about");
    expectCounts(counts(result, ImportKind::Links), {2, 0, 0, 0, 0}, "links");
    expectCounts(counts(result, ImportKind::Polls), {1, 0, 0, 1, 0}, "polls");
    expectCounts(counts(result, ImportKind::Calendar), {1, 0, 0, 0, 0}, "calendar");
    expectCounts(counts(result, ImportKind::Databases), {1, 0, 0, 0, 0}, "database tables");
    expectCounts(counts(result, ImportKind::Members), {1, 0, 0, 0, 0}, "members");
    const QString notes = result.report.notes().join(QLatin1Char('\n'));
    // Each expected note is matched as a substring of all the notes joined by newlines, so the
    // order of the notes does not matter.
    for (const char *named : {"email/4_raw.json: damaged JSON", "email/5_raw.json: rawEmail is no mail",
                              "email/3.json: attachment 4444-program.doc is in none", "%2e%2e"})
        EXPECT_TRUE(notes.contains(QLatin1String(named))) << named << "\n" << notes.toStdString();

    // Each script is expected to print exactly "ok"; any other output, including a missing
    // interpreter, becomes the failure message.
    EXPECT_EQ(pythonVerdict({QStringLiteral(BRINDLE_SOURCE_DIR "/tests/unit/import/read_imported_mail.py"),
                             archived(QStringLiteral("Messages/BrassHands")), source})
                  .toStdString(),
              "ok");
    EXPECT_EQ(pythonVerdict({QStringLiteral(BRINDLE_SOURCE_DIR "/tests/unit/import/read_imported_info.py"),
                             archived(QStringLiteral("Info/BrassHands"))})
                  .toStdString(),
              "ok");
    const auto files = archiveFiles();
    // Names come out with underscores in place of some characters, as in what_is_this__.txt and
    // Con_certs 2005, so these exact paths are what the archive must hold.
    for (const char *path : {"Files/BrassHands/Sheet Music/march.txt", "Files/BrassHands/what_is_this__.txt",
                             "Photos/BrassHands/Concerts/101-stage.jpg", "Photos/BrassHands/Con_certs 2005/102-bow_.jpg",
                             "Attachments/BrassHands/77/3333-notes.txt"})
        EXPECT_TRUE(files.count(QString::fromLatin1(path))) << path;
    for (const auto &[path, bytes] : files) {
        // No source JSON may be copied anywhere but under Info/, and no path may contain "escape".
        EXPECT_TRUE(!path.endsWith(QLatin1String(".json")) || path.startsWith(QLatin1String("Info/"))) << path.toStdString();
        EXPECT_FALSE(path.contains(QLatin1String("escape"))) << path.toStdString();
    }
    // The import must leave the source folder exactly as it found it.
    EXPECT_EQ(test::filesBelow(source), sourceBefore);

    // Again: nothing changes. With one message changed in the archive: it is kept.
    const ImportResult again = run(source);
    // The second run finds the 4 messages unchanged and still counts the same 2 damaged ones.
    expectCounts(counts(again, ImportKind::Messages), {0, 4, 0, 2, 0}, "messages again");
    expectCounts(counts(again, ImportKind::Photos), {0, 2, 0, 0, 0}, "photos again");
    expectCounts(counts(again, ImportKind::Calendar), {0, 1, 0, 0, 0}, "calendar again");
    // A repeat import must not touch a single byte of what the first one wrote.
    EXPECT_EQ(archiveFiles(), files);
    const QString edited = archived(QStringLiteral("Messages/BrassHands/0000002.eml"));
    ASSERT_TRUE(QFile::remove(edited));
    // Replacing message 2 with a copy of message 6 makes the archive differ from the source at
    // that number.
    ASSERT_TRUE(QFile::copy(archived(QStringLiteral("Messages/BrassHands/0000006.eml")), edited));
    const auto withEdit = archiveFiles();
    const ImportResult conflicting = run(source);
    // The edited message counts as conflicting and is kept: 3 unchanged, 1 conflicting and the
    // same 2 damaged.
    expectCounts(counts(conflicting, ImportKind::Messages), {0, 3, 1, 2, 0}, "messages with a conflict");
    // A conflict leaves the archive's edited copy in place rather than overwriting it.
    EXPECT_EQ(archiveFiles(), withEdit);
}

TEST_F(ImportTest, MboxAndMaildirKeepTheirBytesAndGetNumbers)
{
    const ImportResult mbox = run(kFixtures + QStringLiteral("/brass.mbox"), QStringLiteral("BrassMail"));
    ASSERT_TRUE(mbox.ok) << mbox.error.toStdString();
    EXPECT_TRUE(mbox.report.clean()) << mbox.report.notes().join(QLatin1Char('\n')).toStdString();
    expectCounts(counts(mbox, ImportKind::Messages), {3, 0, 0, 0, 0}, "mbox");
    const auto files = archiveFiles();
    const QString folder = QStringLiteral("Messages/BrassMail/");
    // Message files are named by a seven-digit, zero-padded number.
    ASSERT_TRUE(files.count(folder + QStringLiteral("0000010.eml")));
    const QByteArray tenth = files.at(folder + QStringLiteral("0000010.eml"));
    // The stored mail starts at its first header, without the mbox separator line, and keeps LF
    // line ends.
    EXPECT_TRUE(tenth.startsWith("From: Fred Jones <fred@example.org>\n")) << tenth.toStdString();
    // The body line that begins with >From must be kept exactly as it stands.
    EXPECT_TRUE(tenth.endsWith("Which slide oil do you use?\nFrom the bandstand, Fred\n>From a quoted line\n"))
        << tenth.toStdString();
    // Without a number: after the highest, in date order.
    EXPECT_TRUE(files.at(folder + QStringLiteral("0000011.eml")).contains("Subject: Mouthpiece sizes"));
    EXPECT_TRUE(files.at(folder + QStringLiteral("0000012.eml")).contains("Subject: Sousaphone repairs"));
    const ImportResult again = run(kFixtures + QStringLiteral("/brass.mbox"), QStringLiteral("BrassMail"));
    // A repeat mbox import finds all 3 messages unchanged and writes nothing.
    expectCounts(counts(again, ImportKind::Messages), {0, 3, 0, 0, 0}, "mbox again");
    EXPECT_EQ(archiveFiles(), files);

    const ImportResult maildir = run(kFixtures + QStringLiteral("/brass-maildir"), QStringLiteral("BrassMail"));
    ASSERT_TRUE(maildir.ok) << maildir.error.toStdString();
    // Into the same group folder as the mbox, the maildir adds 2 messages, and 1 of its messages
    // is damaged.
    expectCounts(counts(maildir, ImportKind::Messages), {2, 0, 0, 1, 0}, "maildir");
    // The damaged maildir message is named in the notes by its file name.
    EXPECT_TRUE(maildir.report.notes().join(QLatin1Char('\n')).contains(QLatin1String("1081200000.M3P3.host")));
    const auto withMaildir = archiveFiles();
    EXPECT_TRUE(withMaildir.at(folder + QStringLiteral("0000020.eml")).contains("caf\xc3\xa9 talk"));
    EXPECT_TRUE(withMaildir.at(folder + QStringLiteral("0000021.eml")).contains("Subject: Cornet mutes"));
}

// A folder made to reach out of itself: ids and names that climb, symbolic links to
// a file elsewhere. Nothing of that file may reach the archive.
TEST_F(ImportTest, SourceCannotLeadToFilesOutsideItself)
{
    QTemporaryDir source;
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.path() + QStringLiteral("/secret.txt");
    ASSERT_TRUE(writeFile(secret, "SECRET-BYTES"));
    const QString root = source.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("email/1_attachments")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("files/docs")));
    // The topicId tries to climb out of the source folder.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/email/1_raw.json"),
                                 R"({"msgId": 1, "topicId": "../..", "profile": "p", "rawEmail": "From: a@...\nSubject: s\n\nbody\n"})"));
    // A relative path from the source to the secret; the attachment name below puts two more "../"
    // in front so it climbs even further.
    const QString climbing = QDir(root).relativeFilePath(secret); // "../../tmp/.../secret.txt"
    ASSERT_TRUE(writeFile(root + QStringLiteral("/email/1.json"),
                                 QStringLiteral(R"({"attachmentsInfo": [{"fileId": "5", "filename": "%1", "attachmentId": "../.."},)"
                                                R"( {"fileId": 6, "filename": "linked.txt"}]})")
                                     .arg(QStringLiteral("../../") + climbing)
                                     .toUtf8()));
    // Symbolic links to the secret file and to the whole other folder; none of them may be
    // followed into the archive.
    ASSERT_TRUE(QFile::link(secret, root + QStringLiteral("/email/1_attachments/6-linked.txt")));
    ASSERT_TRUE(QFile::link(secret, root + QStringLiteral("/files/docs/linked.txt")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), root + QStringLiteral("/files/folder-link")));
    // A hidden regular file and the only entry in files/ that is not a link, so the counts expect
    // it to be the one imported file.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/files/docs/.hidden"), "kept"));

    const ImportResult result = run(root, QStringLiteral("Reach"));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    expectCounts(counts(result, ImportKind::Messages), {1, 0, 0, 0, 0}, "messages");
    // Both attachments, the one with climbing names and the linked one, count as damaged and none
    // is imported.
    expectCounts(counts(result, ImportKind::MessageAttachments), {0, 0, 0, 2, 0}, "message attachments");
    expectCounts(counts(result, ImportKind::Files), {1, 0, 0, 2, 0}, "files");
    // Every archived file is searched, not only the expected ones, so a copy of the secret
    // anywhere fails the test.
    for (const auto &[path, bytes] : archiveFiles())
        EXPECT_FALSE(bytes.contains("SECRET-BYTES") || bytes.contains("U0VDUkVULUJZVEVT")) << path.toStdString();
    // The notes must say that a link was not followed.
    EXPECT_TRUE(result.report.notes().join(QLatin1Char('\n')).contains(QLatin1String("not followed")));
}

TEST_F(ImportTest, UsersGroupListLearnsTheHighestNumberOnly)
{
    const QString user = QStringLiteral("fjones");
    // The user's group profile must exist before the import can record the group's last message
    // number in it.
    ASSERT_TRUE(writeGroupProfile(user, QStringLiteral("BrassMail"), newGroupProfile()));
    ImportRequest request;
    request.source = kFixtures + QStringLiteral("/brass.mbox");
    request.root = m_archive.path();
    request.group = QStringLiteral("BrassMail");
    request.user = user;
    ASSERT_TRUE(importArchive(request).ok);
    // 12 is the highest number among the mbox's messages, 0000010 to 0000012.
    EXPECT_EQ(readLastMessage(user, QStringLiteral("BrassMail")), 12);
    ASSERT_TRUE(storeLastMessage(user, QStringLiteral("BrassMail"), 500)); // downloaded further since
    ASSERT_TRUE(importArchive(request).ok);
    // The import only raises the stored number and never lowers it, so 500 stays.
    EXPECT_EQ(readLastMessage(user, QStringLiteral("BrassMail")), 500);
}

TEST_F(ImportTest, SourceThatIsNoArchiveOrMailboxImportsNothing)
{
    QTemporaryDir empty;
    const struct {
        QString source;
        QString group;
        const char *error;
    } cases[] = {
        {empty.path(), QStringLiteral("G"), "no group folder of another archiver"},
        {empty.path() + QStringLiteral("/missing"), QStringLiteral("G"), "does not exist"},
        {kFixtures + QStringLiteral("/README.md"), QStringLiteral("G"), "no mbox file"},
        {kFixtures + QStringLiteral("/brass.mbox"), QString(), "give the group's name"},
    };
    // Each case must fail with an error that names its cause, matched as a substring of the error
    // text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const ImportResult result = run(c.source, c.group);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(QLatin1String(c.error))) << result.error.toStdString();
    }
    // None of the failed imports may write anything beyond the index and .brindle/.
    EXPECT_TRUE(archiveFiles().empty());
}

TEST(RawEmail, AddressesOfPosterAndOthersBecomeValid)
{
    const QByteArray mail = "From: \"A, B\" <ab@...>\r\nTo: x@...,\r\n y@...\r\nSubject: mail@... stays\r\n\r\nbody z@...\r\n";
    // Hidden addresses get a domain built from the profile name, while the original From and To,
    // including folded continuation lines, are kept under X-Original-* headers; the Subject and
    // body keep their hidden addresses unchanged.
    const QByteArray valid = withValidAddresses(mail, QStringLiteral("Ab_C."));
    EXPECT_EQ(valid, QByteArray("From: \"A, B\" <ab@ab-c.yahoo.invalid>\r\nX-Original-From: \"A, B\" <ab@...>\r\n"
                                "To: x@redacted.yahoo.invalid,\r\n y@redacted.yahoo.invalid\r\nX-Original-To: x@...,\r\n y@...\r\n"
                                "Subject: mail@... stays\r\n\r\nbody z@...\r\n"));
    // An empty profile name gives the unknown label in the domain.
    EXPECT_TRUE(withValidAddresses("From: a@...\r\n\r\n", QString()).startsWith("From: a@unknown.yahoo.invalid\r\n"));
    // A header cut short, without its blank line: the original stays a field of its own.
    EXPECT_EQ(withValidAddresses("Subject: s\r\nFrom: a@...", QStringLiteral("p")).toStdString(),
              "Subject: s\r\nFrom: a@p.yahoo.invalid\r\nX-Original-From: a@...\r\n");
    // Entities are undone only once (&amp;amp; becomes &amp;), the stray CR before CRLF is merged,
    // and the LF line end becomes CRLF.
    EXPECT_EQ(mailFromRawEmail(QStringLiteral("A: &lt;b&gt; &amp;amp;\r\r\nx\ufffd\n")), QByteArray("A: <b> &amp;\r\nx\r\n"));
    // Non-ASCII text comes out as UTF-8 with the line end turned into CRLF.
    EXPECT_EQ(mailFromRawEmail(QStringLiteral("A: caf\u00e9\ufffd\n")), QStringLiteral("A: caf\u00e9\ufffd\r\n").toUtf8());
}

TEST(AttachmentStitching, HostileNamesStayInsideTheirParts)
{
    MimeLibraryUse mime;
    const QByteArray mail = "From: a@example.org\r\nSubject: s\r\nMessage-ID: <s@example.org>\r\n\r\ntext\r\n";
    // The name holds CRLF and a blank line that would end the part's headers if it were written
    // raw.
    const QString hostile = QStringLiteral("x.txt\r\nX-Injected: 1\r\n\r\nbody");
    const std::optional<StitchedMail> stitched =
        stitchAttachments(mail, {{hostile, QStringLiteral("1"), QByteArray("bytes")}, {hostile, QStringLiteral("2"), std::nullopt}});
    ASSERT_TRUE(stitched);
    EXPECT_EQ(stitched->appended, 1);
    EXPECT_EQ(stitched->missing, 1);
    // The injected header must not start a line anywhere in the stitched mail.
    EXPECT_FALSE(stitched->mail.contains("\nX-Injected")) << stitched->mail.toStdString();
    // The same mail stitched again is the same bytes (the new boundary comes from the mail).
    EXPECT_EQ(stitchAttachments(mail, {{hostile, QStringLiteral("1"), QByteArray("bytes")}})->mail,
              stitchAttachments(mail, {{hostile, QStringLiteral("1"), QByteArray("bytes")}})->mail);
}

} // namespace
} // namespace brindle
