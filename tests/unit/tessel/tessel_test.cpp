// tessel converts generated mails; msgconvert's library, an independent reader,
// reads the message files back.

#include "support/test_env.h"
#include "tessel/converter.h"
#include "tessel/mail_reader.h"
#include "platform/mime/mime_library.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace brindle::tessel {
namespace {

// Each external run (tessel, perl, msgconvert) gets up to one minute before runProgram records a
// failure and kills it.
constexpr int processTimeoutMs = 60'000;
// Every converted message file must begin with these bytes; the explicit length of 8 builds the
// array from exactly these bytes rather than reading up to a terminator.
const QByteArray compoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// GMime stays initialised for the whole test program and is shut down at its end.
class MimeEnvironment : public ::testing::Environment {
public:
    // A global environment's SetUp runs once before the first test, so the library use exists
    // during every in-process conversion in every test.
    void SetUp() override { m_library = std::make_unique<MimeLibraryUse>(); }
    // Resetting here ends the library use after the last test has run, at a known point instead of
    // during static destruction.
    void TearDown() override { m_library.reset(); }

private:
    // Empty before SetUp and after TearDown.
    std::unique_ptr<MimeLibraryUse> m_library;
};

// Registering during static initialisation puts the environment in place before the tests run;
// gtest takes ownership of the new object, and the returned pointer is kept only so the call can
// appear at namespace scope.
[[maybe_unused]] const auto *const mimeEnvironment = ::testing::AddGlobalTestEnvironment(new MimeEnvironment);

// What one external run produced, filled by runProgram.
struct ProgramRun {
    int exitCode = -1; // -1 when the program crashed or did not end in time
    QString output;
    QString errors;
};

// Starts the program, waits up to processTimeoutMs and collects both output streams as UTF-8.
// exitCode is set only on a normal exit, so a crash or a killed run leaves -1 and a caller
// comparing with 0 or another code fails. The environment defaults to the current one;
// readProperties passes a copy with TZ changed.
ProgramRun runProgram(const QString &program, const QStringList &arguments,
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    // waitForFinished returns false when the limit runs out or the process is not running, and
    // both cases take this branch.
    if (!process.waitForFinished(processTimeoutMs)) {
        ADD_FAILURE() << program.toStdString() << " did not end within " << processTimeoutMs << " ms";
        process.kill();
        // The bounded wait after kill lets the killed process be collected so its streams can
        // still be read below.
        process.waitForFinished(5'000);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    // Both streams are read even after a timeout or crash, so failure messages can show whatever
    // the program wrote before it ended.
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString tesselProgram()
{
    // The folder is joined without a separator, so binFolder() must end with one.
    return test::binFolder() + QStringLiteral("tessel");
}

// The archive writes mail files with CRLF line ends.
QByteArray withCrlf(QByteArray text)
{
    // CRLF is first turned into LF so that the second replace cannot double carriage returns:
    // "a\r\nb\n" becomes "a\nb\n" and then "a\r\nb\r\n".
    return text.replace("\r\n", "\n").replace("\n", "\r\n");
}

QByteArray encodedWord(const char *charset, const QByteArray &bytes)
{
    // A base64 MIME encoded word; for charset "UTF-8" and bytes "hi" it gives "=?UTF-8?B?aGk=?=".
    return "=?" + QByteArray(charset) + "?B?" + bytes.toBase64() + "?=";
}

// Makes bodies comparable whatever line ends and trailing newlines the converter, msgconvert or
// MailReader add: "a\r\nb\r\n\r\n" becomes "a\nb".
QString normalized(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The 256 byte values in order, so the binary attachment and the binary bad input contain NUL, CR,
// LF and every high byte.
QByteArray allByteValues()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// One recipient line from msg_properties.pl; type is the number the script prints, which the
// recipients test expects as 1 for To and 2 for Cc.
struct RecipientRow {
    int type = 0;
    QString name;
    QString address;
    // Defaulted equality lets EXPECT_EQ compare whole recipient lists in order.
    bool operator==(const RecipientRow &) const = default;
};

// gtest finds this overload by argument-dependent lookup and prints rows in failure messages as
// "type name <address>".
void PrintTo(const RecipientRow &row, std::ostream *out)
{
    *out << row.type << " " << row.name.toStdString() << " <" << row.address.toStdString() << ">";
}

// A message file's properties as msgconvert's library reads them.
struct MessageProperties {
    // Property name to decoded bytes; the script sends each value base64-encoded so tabs, newlines
    // and any character encoding survive its tab-separated lines.
    QMap<QString, QByteArray> values;
    QList<RecipientRow> recipients;

    // An absent property reads as an empty string, so an expected "" also passes when the
    // converter wrote nothing.
    QString text(const char *name) const { return QString::fromUtf8(values.value(QString::fromLatin1(name))); }
};

// Holds a private temporary folder and the msgconvert path for each test, and provides the
// conversion and the two independent ways of reading results back.
class TesselTest : public ::testing::Test {
public:
    // Stops a test at once when the folder could not be made or msgconvert is not on PATH, because
    // readAsMail runs it by that path.
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mMsgconvert = QStandardPaths::findExecutable(QStringLiteral("msgconvert"));
        ASSERT_FALSE(mMsgconvert.isEmpty())
            << "msgconvert not found: these tests read message files back with it; "
               "install libemail-outlook-message-perl and libemail-address-perl (scripts/bootstrap does)";
    }

    // Paths are relative to this test's own temporary folder, which is removed with the fixture.
    QString path(const QString &name) const { return mDir.filePath(name); }

    // Parent folders are made first, so names such as "run/in.eml" or "bad3/in.eml" work. Open and
    // write failures are only expectations, so the path is still returned and the test continues.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        EXPECT_EQ(out.write(bytes), bytes.size());
        return file;
    }

    // A file that cannot be opened gives empty bytes, so missing output fails the later
    // comparisons instead of stopping the test.
    static QByteArray fileBytes(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Converts in-process, as the library; the message file is "message.msg".
    QString convert(const QByteArray &mail)
    {
        // Both names are fixed, so a second call in one test overwrites the first call's files.
        const QString messageFile = path(QStringLiteral("message.msg"));
        // Mails are written in the source with LF and stored with CRLF, as the archive holds them;
        // a status other than Converted is reported with the converter's message.
        const ConversionResult result = convertMailFile(writeFile(QStringLiteral("message.eml"), withCrlf(mail)), messageFile);
        EXPECT_EQ(result.status, ConversionStatus::Converted) << result.message.toStdString();
        return messageFile;
    }

    // Runs msg_properties.pl from the test source folder under perl and parses its output:
    // "RECIPIENT\ttype\tname\taddress" lines become recipients, "name\tvalue" lines become values,
    // and any other line is ignored. Names and addresses in recipient lines and all values are
    // base64-decoded.
    MessageProperties readProperties(const QString &messageFile) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With TZ=UTC the script's output does not depend on the machine's time zone, which the
        // DATE1ST expectation relies on.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const ProgramRun run = runProgram(QStringLiteral("perl"),
                                          {QStringLiteral(TESSEL_TEST_DIR "/msg_properties.pl"), messageFile}, environment);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        MessageProperties properties;
        for (const QString &line : run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            // The field count check keeps a malformed RECIPIENT line from indexing past its
            // fields.
            if (fields.first() == QLatin1String("RECIPIENT") && fields.size() == 4) {
                properties.recipients.append({fields[1].toInt(), QString::fromUtf8(QByteArray::fromBase64(fields[2].toLatin1())),
                                              QString::fromUtf8(QByteArray::fromBase64(fields[3].toLatin1()))});
            } else if (fields.size() == 2) {
                properties.values.insert(fields[0], QByteArray::fromBase64(fields[1].toLatin1()));
            }
        }
        return properties;
    }

    // msgconvert turns the message file back into a mail.
    std::optional<MailContent> readAsMail(const QString &messageFile) const
    {
        // The rebuilt mail goes beside the message file, inside the test folder.
        const QString mailFile = messageFile + QStringLiteral(".back.eml");
        const ProgramRun run = runProgram(mMsgconvert, {QStringLiteral("--outfile"), mailFile, messageFile});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // If msgconvert wrote nothing, MailReader::read receives empty bytes.
        return MailReader::read(fileBytes(mailFile));
    }

    // Removed with all its files when the fixture is destroyed.
    QTemporaryDir mDir;
    // Full path found in SetUp; never empty once SetUp has passed.
    QString mMsgconvert;
};

// ---- Round trip of what the archive holds ------------------------------------------

struct MailCase {
    // Becomes the suffix of the parameterised test name, so it may hold only letters, digits and
    // underscores.
    const char *name;
    QByteArray mail; // LF line ends; written with CRLF
    // Expected values as read back. Where From holds only an address, senderName is that address,
    // as in JapaneseIso2022jp; htmlBody is empty when the mail has no HTML part.
    QString subject;
    QString senderName;
    QString senderAddress;
    QString plainBody;
    QString htmlBody;
};

// Only the name is printed, so a failure does not dump the raw mail bytes.
void PrintTo(const MailCase &mailCase, std::ostream *out)
{
    *out << mailCase.name;
}

// Each case encodes its headers and body in a different way, paired with the text expected after
// the round trip.
QList<MailCase> mailCases()
{
    const QByteArray koiSubject("\xEF\xD4\xDE\xA3\xD4 \xDA\xC1 \xCD\xC1\xD2\xD4");  // Отчёт за март
    const QByteArray koiName("\xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7");          // Иван Петров
    const QByteArray jisSubject("\x1B$BF|K\\8l$N7oL>\x1B(B");                        // 日本語の件名
    const QByteArray jisBody("\x1B$B$3$s$K$A$O@$3&\x1B(B");                          // こんにちは世界
    // Used both as the base64 body of Base64Utf8 and as its expected body, so the two stay the
    // same.
    const QByteArray utf8Text = QStringLiteral("Grüße aus Köln ✓\nZweite Zeile").toUtf8();
    // EmptyBody ends with the blank line after its headers, while HeadersOnly ends inside the
    // header with no blank line.
    return {
        {"PlainAscii",
         "From: Alice Example <alice@example.org>\n"
         "To: group1@yahoogroups.com\n"
         "Subject: Weekly meeting notes\n"
         "Date: Tue, 02 Jan 2001 10:20:30 +0100\n"
         "\n"
         "Hello all,\n"
         "the meeting moves to Friday.\n",
         "Weekly meeting notes", "Alice Example", "alice@example.org",
         "Hello all,\nthe meeting moves to Friday.", ""},
        {"QuotedPrintableLatin1",
         "From: =?ISO-8859-1?Q?Andr=E9_M=FCller?= <andre@example.org>\n"
         "Subject: Re: =?ISO-8859-1?Q?Caf=E9_cr=E8me?=\n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=ISO-8859-1\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "Caf=E9 cr=E8me br=FBl=E9e, a long line that was =\n"
         "split.\n",
         "Re: Café crème", "André Müller", "andre@example.org", "Café crème brûlée, a long line that was split.", ""},
        {"Base64Utf8",
         "From: \"Jörg\" <joerg@example.de>\n"
         "Subject: " + encodedWord("UTF-8", QStringLiteral("Grüße aus Köln ✓").toUtf8()) + "\n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=utf-8\n"
         "Content-Transfer-Encoding: base64\n"
         "\n" + utf8Text.toBase64() + "\n",
         "Grüße aus Köln ✓", "Jörg", "joerg@example.de", QString::fromUtf8(utf8Text), ""},
        {"CyrillicKoi8r",
         "From: " + encodedWord("KOI8-R", koiName) + " <ivan@example.ru>\n"
         "Subject: " + encodedWord("koi8-r", koiSubject) + "\n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=KOI8-R\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "=F0=D2=C9=D7=C5=D4, =CD=C9=D2\n",
         "Отчёт за март", "Иван Петров", "ivan@example.ru", "Привет, мир", ""},
        {"JapaneseIso2022jp",
         "From: taro@example.jp\n"
         "Subject: " + encodedWord("ISO-2022-JP", jisSubject) + "\n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=ISO-2022-JP\n"
         "Content-Transfer-Encoding: 7bit\n"
         "\n" + jisBody + "\n",
         "日本語の件名", "taro@example.jp", "taro@example.jp", "こんにちは世界", ""},
        {"RawUtf8DeclaredLatin1",
         // The archive stores a message's source as UTF-8 page text, whatever its header says.
         "From: Chef <chef@example.fr>\n"
         "Subject: Dessert\n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=iso-8859-1\n"
         "Content-Transfer-Encoding: 8bit\n"
         "\n" + QStringLiteral("Crème brûlée à volonté").toUtf8() + "\n",
         "Dessert", "Chef", "chef@example.fr", "Crème brûlée à volonté", ""},
        {"MultipartAlternative",
         "From: News <news@example.com>\n"
         "Subject: Both ways\n"
         "MIME-Version: 1.0\n"
         "Content-Type: multipart/alternative; boundary=\"ALT\"\n"
         "\n"
         "--ALT\n"
         "Content-Type: text/plain; charset=utf-8\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "Plain =E2=9C=93\n"
         "--ALT\n"
         "Content-Type: text/html; charset=utf-8\n"
         "Content-Transfer-Encoding: base64\n"
         "\n" + QStringLiteral("<p>HTML ✓</p>").toUtf8().toBase64() + "\n"
         "--ALT--\n",
         "Both ways", "News", "news@example.com", "Plain ✓", "<p>HTML ✓</p>"},
        {"EmptyBody",
         "From: Quiet <quiet@example.org>\n"
         "Subject: (no text)\n"
         "\n",
         "(no text)", "Quiet", "quiet@example.org", "", ""},
        {"HeadersOnly",
         "From: Quiet <quiet@example.org>\n"
         "Subject: Nothing after the headers\n",
         "Nothing after the headers", "Quiet", "quiet@example.org", "", ""},
    };
}

// Joins the fixture with a MailCase parameter; each case gets its own fixture and temporary
// folder.
class TesselRoundTrip : public TesselTest, public ::testing::WithParamInterface<MailCase> {};

TEST_P(TesselRoundTrip, MsgconvertReadsBackWhatTheMailSays)
{
    const MailCase &mailCase = GetParam();
    const QString messageFile = convert(mailCase.mail);
    // Stops the case here, since reading properties from a file that is not a compound file would
    // only add follow-on failures.
    ASSERT_TRUE(fileBytes(messageFile).startsWith(compoundFileSignature));

    const MessageProperties properties = readProperties(messageFile);
    // "IPM.Note" is the message class of an ordinary mail item.
    EXPECT_EQ(properties.text("MESSAGE_CLASS"), QStringLiteral("IPM.Note"));
    EXPECT_EQ(properties.text("SUBJECT"), mailCase.subject);
    EXPECT_EQ(properties.text("FROM"), mailCase.senderName);
    EXPECT_EQ(properties.text("FROM_ADDR"), mailCase.senderAddress);
    // Only bodies are normalized; subject and sender must match exactly.
    EXPECT_EQ(normalized(properties.text("BODY_PLAIN")), mailCase.plainBody);
    const QString firstHeader = QString::fromUtf8(mailCase.mail.left(mailCase.mail.indexOf('\n')));
    EXPECT_TRUE(properties.text("HEAD").startsWith(firstHeader + QStringLiteral("\r\n"))) << properties.text("HEAD").toStdString();

    // A second, independent read: msgconvert rebuilds a mail that MailReader parses, and this is
    // the only place the HTML body is checked.
    const std::optional<MailContent> mail = readAsMail(messageFile);
    ASSERT_TRUE(mail.has_value());
    EXPECT_EQ(mail->subject, mailCase.subject);
    EXPECT_EQ(normalized(mail->plainBody), mailCase.plainBody);
    EXPECT_EQ(normalized(mail->htmlBody), mailCase.htmlBody);
    // None of the cases has an attachment, so any found would be a body part read as one.
    EXPECT_TRUE(mail->attachments.isEmpty());
}

// The name generator makes each instance report as, for example,
// Mails/TesselRoundTrip.MsgconvertReadsBackWhatTheMailSays/PlainAscii.
INSTANTIATE_TEST_SUITE_P(Mails, TesselRoundTrip, ::testing::ValuesIn(mailCases()),
                         [](const ::testing::TestParamInfo<MailCase> &info) { return std::string(info.param.name); });

TEST_F(TesselTest, RecipientsDateAndHeadersAreStored)
{
    // Cc mixes a bare address with a named one so that both recipient forms are checked.
    const QString messageFile = convert("From: Alice Example <alice@example.org>\n"
                                        "To: Group List <group1@yahoogroups.com>\n"
                                        "Cc: bob@example.net, \"Carol C\" <carol@example.com>\n"
                                        "Subject: Who gets this\n"
                                        "Date: Tue, 02 Jan 2001 10:20:30 +0100\n"
                                        "Message-ID: <m1@example.org>\n"
                                        "X-Yahoo-Group: group1\n"
                                        "\n"
                                        "Body.\n");
    const MessageProperties properties = readProperties(messageFile);
    // Rows follow header order, To before Cc and each list left to right; a bare address is also
    // used as its display name.
    const QList<RecipientRow> expected = {
        {1, QStringLiteral("Group List"), QStringLiteral("group1@yahoogroups.com")},
        {2, QStringLiteral("bob@example.net"), QStringLiteral("bob@example.net")},
        {2, QStringLiteral("Carol C"), QStringLiteral("carol@example.com")},
    };
    EXPECT_EQ(properties.recipients, expected);
    // The display lists hold names only, joined with "; ".
    EXPECT_EQ(properties.text("TO"), QStringLiteral("Group List"));
    EXPECT_EQ(properties.text("CC"), QStringLiteral("bob@example.net; Carol C"));
    // The +0100 date is stored in UTC: 10:20:30 +0100 becomes 09:20:30 +0000.
    EXPECT_EQ(properties.text("DATE1ST"), QStringLiteral("Tue, 02 Jan 2001 09:20:30 +0000"));
    EXPECT_EQ(properties.text("CODEPAGE"), QStringLiteral("65001"));
    const QString head = properties.text("HEAD");
    // A header without a property of its own still reaches HEAD, with CRLF on both sides.
    EXPECT_TRUE(head.contains(QStringLiteral("\r\nX-Yahoo-Group: group1\r\n"))) << head.toStdString();
    // HEAD ends with the blank line that closes the header block, and the next check shows the
    // body is left out.
    EXPECT_TRUE(head.endsWith(QStringLiteral("\r\n\r\n"))) << head.toStdString();
    EXPECT_FALSE(head.contains(QStringLiteral("Body."))) << head.toStdString();
}

TEST_F(TesselTest, MixedMailKeepsEveryAttachment)
{
    const QByteArray binary = allByteValues();
    // Short data that starts like a PNG file, followed by 40 filler bytes; only its bytes are
    // compared after the round trip.
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(40, '\x07');
    // Four parts after the body: an attachment whose file name is split over two percent-encoded
    // UTF-8 continuations (RFC 2231), an inline picture with a Content-ID but no file name, an
    // attached mail, and a trailing text part with no file name.
    const QString messageFile = convert(
        "From: Sender <sender@example.org>\n"
        "Subject: Files for you\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"MIX\"\n"
        "\n"
        "--MIX\n"
        "Content-Type: text/plain; charset=us-ascii\n"
        "\n"
        "See the attached files.\n"
        "--MIX\n"
        "Content-Type: application/octet-stream\n"
        "Content-Disposition: attachment;\n"
        " filename*0*=UTF-8''R%C3%A9sum%C3%A9%20;\n"
        " filename*1*=final%20%E2%9C%93.bin\n"
        "Content-Transfer-Encoding: base64\n"
        "\n" + binary.toBase64() + "\n"
        "--MIX\n"
        "Content-Type: image/png\n"
        "Content-Disposition: inline\n"
        "Content-ID: <logo@example.org>\n"
        "Content-Transfer-Encoding: base64\n"
        "\n" + picture.toBase64() + "\n"
        "--MIX\n"
        "Content-Type: message/rfc822\n"
        "\n"
        "From: Asker <asker@example.org>\n"
        "Subject: Original question\n"
        "\n"
        "Can anyone help?\n"
        "--MIX\n"
        "Content-Type: text/plain; charset=us-ascii\n"
        "\n"
        "Group footer: visit the group page.\n"
        "--MIX--\n");

    // Attachments are checked only through msgconvert's read-back.
    const std::optional<MailContent> mail = readAsMail(messageFile);
    ASSERT_TRUE(mail.has_value());
    // A trailing text part without a file name is the group's footer: part of the body.
    EXPECT_EQ(normalized(mail->plainBody), QStringLiteral("See the attached files.\nGroup footer: visit the group page."));
    // Asserting the count first keeps the indexing below in range.
    ASSERT_EQ(mail->attachments.size(), 3);
    // The two continuations are joined before decoding: "Résumé " and "final ✓.bin".
    EXPECT_EQ(mail->attachments[0].fileName, QStringLiteral("Résumé final ✓.bin"));
    EXPECT_EQ(mail->attachments[0].data, binary);
    // A part with no file name gets a generated one made from "attachment" and its position, here
    // 2; the extension is not checked.
    EXPECT_TRUE(mail->attachments[1].fileName.startsWith(QStringLiteral("attachment2.")))
        << mail->attachments[1].fileName.toStdString();
    EXPECT_EQ(mail->attachments[1].mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(mail->attachments[1].contentId, QStringLiteral("logo@example.org"));
    EXPECT_EQ(mail->attachments[1].data, picture);
    // An attached mail is named after its own subject, with ".eml" added.
    EXPECT_EQ(mail->attachments[2].fileName, QStringLiteral("Original question.eml"));
    EXPECT_TRUE(mail->attachments[2].data.contains("Subject: Original question")) << mail->attachments[2].data.toStdString();
    EXPECT_TRUE(mail->attachments[2].data.contains("Can anyone help?"));
}

// ---- The program -------------------------------------------------------------------

QStringList folderEntries(const QString &folder)
{
    // Hidden entries are included and the list is sorted by name, so a stray temporary or partial
    // file left by tessel changes the comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST_F(TesselTest, ProgramReplacesAnExistingMessageFileWhole)
{
    const QString mailFile = writeFile(QStringLiteral("run/in.eml"), withCrlf("From: a@example.org\nSubject: Replaced\n\nNew.\n"));
    // An existing file that is not a message file stands at the output path and must be replaced
    // completely.
    const QString messageFile = writeFile(QStringLiteral("run/in.msg"), "an older message file");

    const ProgramRun run = runProgram(tesselProgram(), {mailFile, messageFile});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    EXPECT_TRUE(fileBytes(messageFile).startsWith(compoundFileSignature));
    // Only these two names may remain, so no temporary or backup file is left beside the replaced
    // one.
    EXPECT_EQ(folderEntries(path(QStringLiteral("run"))), QStringList({"in.eml", "in.msg"}));
    EXPECT_EQ(readProperties(messageFile).text("SUBJECT"), QStringLiteral("Replaced"));
}

// One bad invocation: how to build its files and arguments, the exit code expected and a piece of
// the one-line error text.
struct BadRun {
    const char *name;
    // Makes the case's files in the folder and returns the arguments.
    std::function<QStringList(TesselTest &, const QString &folder)> arguments;
    // The cases below use 2 for wrong arguments, 3 for a mail file that cannot be read, 4 for
    // content that is not a mail and 5 for a message file that cannot be written.
    int exitCode;
    const char *errorText;
};

TEST_F(TesselTest, BadInputGivesAnErrorAndNoMessageFile)
{
    const QByteArray goodMail = withCrlf("From: a@example.org\nSubject: Fine\n\nBody.\n");
    // mailWith turns mail bytes into an argument builder that writes them to in.eml in the case
    // folder and names out.msg there as the output.
    const auto mailWith = [](const QByteArray &bytes) {
        return [bytes](TesselTest &test, const QString &folder) {
            // The output is only named, not written; the loop has already put the earlier-run file
            // at out.msg.
            return QStringList{test.writeFile(folder + QStringLiteral("/in.eml"), bytes), test.path(folder + QStringLiteral("/out.msg"))};
        };
    };
    const QList<BadRun> cases = {
        {"no arguments", [](TesselTest &, const QString &) { return QStringList(); }, 2, "expected the mail file"},
        {"one argument", [&](TesselTest &test, const QString &folder) { return mailWith(goodMail)(test, folder).mid(0, 1); },
         2, "expected the mail file"},
        {"three arguments",
         [&](TesselTest &test, const QString &folder) { return mailWith(goodMail)(test, folder) << QStringLiteral("extra"); },
         2, "expected the mail file"},
        {"message file is the mail file",
         [&](TesselTest &test, const QString &folder) {
             // The same path is given for input and output.
             const QString mail = mailWith(goodMail)(test, folder).first();
             return QStringList{mail, mail};
         },
         2, "is the mail file itself"},
        {"missing mail file",
         [](TesselTest &test, const QString &folder) {
             return QStringList{test.path(folder + QStringLiteral("/gone.eml")), test.path(folder + QStringLiteral("/out.msg"))};
         },
         3, "cannot read"},
        {"mail file is a folder",
         [](TesselTest &test, const QString &folder) {
             // A folder stands where the mail file should be.
             QDir().mkpath(test.path(folder + QStringLiteral("/in.eml")));
             return QStringList{test.path(folder + QStringLiteral("/in.eml")), test.path(folder + QStringLiteral("/out.msg"))};
         },
         3, "not a regular file"},
        {"mail file too large",
         [&](TesselTest &test, const QString &folder) {
             const QStringList arguments = mailWith(goodMail)(test, folder);
             // Resizing the good mail to one byte past maxMailFileSize makes it too large without
             // writing any data.
             QFile(arguments.first()).resize(maxMailFileSize + 1); // sparse: no disk space used
             return arguments;
         },
         3, "larger than 256 MiB"},
        {"empty file", mailWith({}), 4, "is not a mail file"},
        {"plain text", mailWith("just some words\nand no headers at all\n"), 4, "is not a mail file"},
        {"binary data", mailWith(allByteValues().repeated(4)), 4, "is not a mail file"},
        {"message folder missing",
         [&](TesselTest &test, const QString &folder) {
             // The parent folder "none" does not exist, so the output cannot be created.
             return QStringList{mailWith(goodMail)(test, folder).first(), test.path(folder + QStringLiteral("/none/out.msg"))};
         },
         5, "cannot write"},
        {"message file is a folder",
         [&](TesselTest &test, const QString &folder) {
             // A folder named taken.msg blocks the output path; out.msg from the loop is left
             // elsewhere in the folder and must stay unchanged.
             QDir().mkpath(test.path(folder + QStringLiteral("/taken.msg")));
             return QStringList{mailWith(goodMail)(test, folder).first(), test.path(folder + QStringLiteral("/taken.msg"))};
         },
         5, "cannot write"},
    };

    // Every case folder starts with this out.msg, so a run that overwrote, truncated or removed it
    // is caught even when the arguments name a different output.
    const QByteArray previous("a message file from an earlier run");
    int index = 0;
    for (const BadRun &bad : cases) {
        SCOPED_TRACE(bad.name);
        // Each case gets a fresh folder, bad0, bad1 and so on, so no case sees another's files.
        const QString folder = QStringLiteral("bad%1").arg(index++);
        writeFile(folder + QStringLiteral("/out.msg"), previous);
        const QStringList arguments = bad.arguments(*this, folder);
        // The snapshot is taken after the case has made its files, so only changes made by tessel
        // are compared.
        const QStringList before = folderEntries(path(folder));
        QMap<QString, QByteArray> contents;
        for (const QString &name : before)
            contents.insert(name, fileBytes(path(folder + QLatin1Char('/') + name)));

        const ProgramRun run = runProgram(tesselProgram(), arguments);
        EXPECT_EQ(run.exitCode, bad.exitCode) << run.errors.toStdString();
        // Each error is exactly one line starting with the program name.
        EXPECT_TRUE(run.errors.startsWith(QStringLiteral("tessel: "))) << run.errors.toStdString();
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(bad.errorText))) << run.errors.toStdString();
        EXPECT_TRUE(run.output.isEmpty());
        // Nothing new beside the target, and what was there is byte for byte the same.
        EXPECT_EQ(folderEntries(path(folder)), before);
        for (auto it = contents.cbegin(); it != contents.cend(); ++it)
            EXPECT_EQ(fileBytes(path(folder + QLatin1Char('/') + it.key())), it.value()) << it.key().toStdString();
        EXPECT_EQ(fileBytes(path(folder + QStringLiteral("/out.msg"))), previous);
    }
}

TEST_F(TesselTest, HelpDocumentsTheExitCodes)
{
    const ProgramRun run = runProgram(tesselProgram(), {QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("Usage: tessel MAIL-FILE MESSAGE-FILE")));
    // Each code from 0 to 5 must start its own line, indented by two spaces and followed by two
    // spaces, for example "\n  3  ".
    for (int code = 0; code <= 5; ++code)
        EXPECT_TRUE(run.output.contains(QStringLiteral("\n  %1  ").arg(code))) << code;
}

} // namespace
} // namespace brindle::tessel
