// Reading stored messages back: mail files in every transfer encoding and charset,
// message pages with and without their source, and files that are no message.
#include "archive/message_reader.h"
#include "groupsim/group_pages.h"
#include "groupsim/html_page.h"
#include "groupsim/message_builder.h"
#include "support/archive_fixture.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace brindle {
namespace {

using groupsim::BodyEncoding;
using groupsim::MessageDraft;

// Every test here starts from one draft with Cyrillic sender text, a subject mixing Latin accents
// and CJK characters, a +01:00 date and two references, so any decoding loss shows up in the
// expected strings.
class MessageReading : public ::testing::Test {
protected:
    static MessageDraft draft()
    {
        MessageDraft d;
        d.number = 7;
        d.group = "Radio";
        d.fromName = "Иван Петров";
        d.fromEmail = "ivan@example.ru";
        d.subject = "Crème brûlée – 真空管";
        // QTimeZone(3600) is a fixed offset in seconds, so 10:23 here is 09:23 UTC.
        d.date = QDateTime(QDate(2004, 1, 5), QTime(10, 23), QTimeZone(3600));
        d.body = "Une crème brûlée très réussie.\nSecond line.\n";
        d.messageId = "m7@example.ru";
        d.references = {"m1@example.ru", "m5@example.ru"};
        return d;
    }

    static std::optional<ArchivedMessage> read(const QByteArray &bytes, const QString &name, QString *problem = nullptr)
    {
        QString why;
        // When the caller passes no problem pointer, a local string receives the reason, so the
        // reader always has a place to write it.
        auto message = readArchivedMessage(bytes, name, problem ? problem : &why);
        return message;
    }

    // The member keeps m_mime alive for the whole of each test.
    MimeLibraryUse m_mime;
};

TEST_F(MessageReading, MailFilesDecodeInEveryEncodingAndCharset)
{
    struct Case {
        const char *name;
        BodyEncoding encoding;
        const char *charset;
    };
    // Each case changes only the body's transfer encoding and charset, so the same expectations
    // must hold for all five cases.
    const Case cases[] = {
        {"8bit utf-8", BodyEncoding::EightBit, "utf-8"},
        {"quoted-printable utf-8", BodyEncoding::QuotedPrintable, "utf-8"},
        {"quoted-printable latin-1", BodyEncoding::QuotedPrintable, "iso-8859-1"},
        {"base64 utf-8", BodyEncoding::Base64, "utf-8"},
        {"base64 latin-1", BodyEncoding::Base64, "iso-8859-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageDraft d = draft();
        d.encoding = c.encoding;
        d.charset = c.charset;
        const auto message = read(QByteArray::fromStdString(groupsim::buildMessage(d).raw), QStringLiteral("0000007.eml"));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->kind, StoredMessageKind::Mail);
        EXPECT_EQ(message->summary.subject, QStringLiteral("Crème brûlée – 真空管"));
        EXPECT_EQ(message->summary.senderName, QStringLiteral("Иван Петров"));
        EXPECT_EQ(message->summary.senderAddress, QStringLiteral("ivan@example.ru"));
        // contains rather than equality, because the decoded body may carry more text, such as a
        // trailing line end.
        EXPECT_TRUE(message->summary.body.contains(QStringLiteral("Une crème brûlée très réussie.\nSecond line.")))
            << message->summary.body.toStdString();
        // The test expects no conversion to UTC, which would give 09:23.
        EXPECT_EQ(message->dateText, QStringLiteral("2004-01-05 10:23")); // the sender's own time
        EXPECT_EQ(message->summary.messageId, QStringLiteral("m7@example.ru"));
        EXPECT_EQ(message->summary.references, (QStringList{QStringLiteral("m1@example.ru"), QStringLiteral("m5@example.ru")}));
    }
}

TEST_F(MessageReading, SevenBitCharsetsAndUnknownCharsetsAreDecoded)
{
    // ISO-2022-JP is 7-bit, so its bytes are also valid UTF-8: only the header says how
    // to read them. An unknown charset falls back to UTF-8 when the bytes are UTF-8.
    struct Case {
        const char *name;
        QByteArray contentType;
        QByteArray body;
        QString text;
    };
    // The latin-1 literal is split after \xe9 because a hex escape would otherwise swallow the
    // following 'e'.
    const Case cases[] = {
        {"iso-2022-jp", "text/plain; charset=ISO-2022-JP",
         QByteArray("\x1b$B$3$s$K$A$O@$3&\x1b(B"), QStringLiteral("こんにちは世界")},
        {"unknown charset, utf-8 bytes", "text/plain; charset=x-no-such-charset",
         QStringLiteral("Crème brûlée").toUtf8(), QStringLiteral("Crème brûlée")},
        {"unknown charset, latin-1 bytes", "text/plain; charset=x-no-such-charset",
         QByteArray("Cr\xe8me br\xfbl\xe9" "e"), QStringLiteral("Crème brûlée")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The header always says 7bit, even for the latin-1 bytes, so the charset label and the
        // bytes themselves decide how the body is read.
        const QByteArray mail = "From: taro@example.jp\r\nSubject: s\r\nMIME-Version: 1.0\r\nContent-Type: "
                                + c.contentType + "\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + c.body + "\r\n";
        const auto message = read(mail, QStringLiteral("1.eml"));
        ASSERT_TRUE(message);
        // trimmed() removes the CRLF appended after the body.
        EXPECT_EQ(message->summary.body.trimmed(), c.text) << message->summary.body.toStdString();
    }
}

TEST_F(MessageReading, HtmlPartsAndAttachments)
{
    MessageDraft alternative = draft();
    alternative.htmlBody = "<p>Une <b>crème</b></p>";
    const auto both = read(QByteArray::fromStdString(groupsim::buildMessage(alternative).raw), QStringLiteral("1.eml"));
    ASSERT_TRUE(both);
    // With both a plain and an HTML part, the body comes from the plain part only, so the text
    // appears once and carries no tags.
    EXPECT_TRUE(both->summary.body.contains(QStringLiteral("Une crème brûlée"))); // the plain part, once
    EXPECT_FALSE(both->summary.body.contains(QStringLiteral("<b>")));

    const QByteArray htmlOnly = "From: a@example.com\r\nSubject: s\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                                "<html><head><style>p{}</style><script>var x=1;</script></head>"
                                "<body><p>First &amp; <i>second</i></p><p>third</p></body></html>\r\n";
    const auto html = read(htmlOnly, QStringLiteral("2.eml"));
    ASSERT_TRUE(html);
    // For HTML-only mail, style and script contents are dropped, &amp; becomes "&", inline tags
    // vanish and each paragraph becomes one line.
    EXPECT_EQ(html->summary.body, QStringLiteral("First & second\nthird"));

    MessageDraft attached = draft();
    attached.attachments = {{"Schaltplan.pdf", "application/pdf", "%PDF-1.4 secret-attachment-bytes"}};
    const auto mixed = read(QByteArray::fromStdString(groupsim::buildMessage(attached).raw), QStringLiteral("3.eml"));
    ASSERT_TRUE(mixed);
    EXPECT_TRUE(mixed->summary.body.contains(QStringLiteral("Second line.")));
    // The attachment's content stays out of the body even though it is part of the message.
    EXPECT_FALSE(mixed->summary.body.contains(QStringLiteral("secret-attachment-bytes")));
}

TEST_F(MessageReading, MessagePagesWithAndWithoutTheirSource)
{
    groupsim::SimGroup group;
    group.name = "Radio";
    MessageDraft d = draft();
    d.encoding = BodyEncoding::QuotedPrintable;
    // The quoted-printable body means the page must show decoded text, not the encoded transfer
    // form.
    const groupsim::SimMessage built = groupsim::buildMessage(d);
    // A one-message group is enough for storedText to render that message's pages.
    group.messages.emplace(7, built);

    const auto page = read(test::storedText(group, built, test::StoredAs::Page), QStringLiteral("0000007.html"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->kind, StoredMessageKind::Page);
    EXPECT_EQ(page->summary.subject, QStringLiteral("Crème brûlée – 真空管"));
    EXPECT_EQ(page->summary.senderName, QStringLiteral("Иван Петров"));
    EXPECT_EQ(page->summary.senderAddress, QStringLiteral("ivan@example.ru"));
    EXPECT_EQ(page->dateText, QStringLiteral("2004-01-05 10:23"));
    EXPECT_TRUE(page->summary.body.contains(QStringLiteral("Une crème brûlée très réussie.\nSecond line.")))
        << page->summary.body.toStdString();
    // The page's navigation text is not part of the body.
    EXPECT_FALSE(page->summary.body.contains(QStringLiteral("Next Message"))); // the message area only

    // The "?source=1" page holds the message itself, headers and all.
    const QByteArray sourcePage = test::storedText(group, built, test::StoredAs::SourcePage);
    // The file name is not a plain number, so the kind is recognised from the content, not from
    // the name.
    const auto source = read(sourcePage, QStringLiteral("_01__05__2004_10_23_AM_0000007.html"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->kind, StoredMessageKind::PageWithSource);
    EXPECT_EQ(source->summary.messageId, QStringLiteral("m7@example.ru"));
    EXPECT_EQ(source->summary.references.size(), 2);
    QString problem;
    const auto raw = rawMessageOf(sourcePage, QStringLiteral("0000007.html"), &problem);
    ASSERT_TRUE(raw) << problem.toStdString();
    // rawMessageOf returns the embedded source unchanged, so an export from this page matches the
    // original mail exactly.
    EXPECT_EQ(*raw, QByteArray::fromStdString(built.raw)); // byte for byte

    bool withoutSource = false;
    EXPECT_FALSE(rawMessageOf(test::storedText(group, built, test::StoredAs::Page), QStringLiteral("7.html"), &problem,
                              &withoutSource));
    EXPECT_TRUE(withoutSource);
}

TEST_F(MessageReading, SourceCellKeepsBlanksAndMarkupCharacters)
{
    const std::string raw = "Subject: a <b> & \"c\"\r\nX-Folded: one\r\n  two\r\n\r\n  indented &amp; kept\r\n";
    // The round trip must give back every byte: the folded header's leading blanks, the blank
    // separator line, the markup characters and a literal "&amp;" in the body, which must stay as
    // typed and not be unescaped twice.
    EXPECT_EQ(sourceCellText(QString::fromStdString(groupsim::sourceCellHtml(raw))), QString::fromStdString(raw));
    // <br> matches in either case and with an optional slash, and a newline right after it is not
    // doubled: "a<br>\nb" gives "a\r\nb".
    EXPECT_EQ(sourceCellText(QStringLiteral("a<br>\nb<BR/>c")), QStringLiteral("a\r\nb\r\nc"));
}

TEST_F(MessageReading, FilesThatAreNoMessageSayWhy)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *file;
        const char *problem;
    };
    const Case cases[] = {
        {"empty", QByteArray(), "0000001.eml", "empty"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11), "0000002.eml", "binary"},
        {"no header", "Just some text\r\nwithout a header\r\n", "0000003.eml", "header"},
        {"unknown header", "X-Whatever: 1\r\n\r\nbody\r\n", "0000004.eml", "From"},
        {"page without message", "<html><body><p>Message does not exist</p></body></html>", "0000005.html", "no message"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString problem;
        EXPECT_FALSE(read(c.bytes, QString::fromLatin1(c.file), &problem));
        // The keyword check ignores case, so a reason such as "Empty file" still matches "empty".
        EXPECT_TRUE(problem.contains(QLatin1String(c.problem), Qt::CaseInsensitive)) << problem.toStdString();
    }
}

} // namespace
} // namespace brindle
