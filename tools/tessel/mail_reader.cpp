/*
 * Parses raw mail bytes with GMime into a MailContent. read checks that the bytes carry mail
 * headers and fills the header fields. It then hands the body tree to a MailReader that holds a
 * reference to the same MailContent. readPart walks the MIME tree depth first, and readLeaf sends
 * each leaf to the plain body, the HTML body or an attachment; the two add methods build the
 * attachment records and use fallbackName for nameless ones. The header block is cut from the
 * source at the parser's recorded offsets, so the parser must have parsed the message first and
 * must still be alive.
 */
#include "mail_reader.h"

#include "platform/mime/glib_handles.h"
#include "platform/mime/mime_library.h"
#include "platform/mime/mime_text.h"

#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTimeZone>

#include <gmime/gmime.h>

#include <algorithm>
#include <array>

namespace brindle::tessel {

namespace {

// Null input gives a null QString, so a missing GMime value reads as empty text.
QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

bool hasMailHeader(GMimeObject *message)
{
    // Any one of these ten headers is enough for the bytes to count as a mail; only their presence
    // is checked, not their values.
    static constexpr std::array names = {"From", "Sender", "To", "Cc", "Subject", "Date",
                                         "Message-ID", "Received", "Return-Path", "MIME-Version"};
    GMimeHeaderList *headers = g_mime_object_get_header_list(message);
    return std::any_of(names.begin(), names.end(),
                       [headers](const char *name) { return g_mime_header_list_contains(headers, name); });
}

void appendMailboxes(InternetAddressList *list, QList<Mailbox> &out)
{
    // A null list counts as empty. Groups are flattened recursively, so "Team: a@x, b@x;" yields
    // two mailboxes, and entries that are neither group nor mailbox are skipped; name and address
    // are trimmed.
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            appendMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            out.append({fromUtf8(internet_address_get_name(address)).trimmed(),
                        fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))).trimmed()});
        }
    }
}

QList<Mailbox> mailboxes(GMimeMessage *message, GMimeAddressType type)
{
    QList<Mailbox> result;
    appendMailboxes(g_mime_message_get_addresses(message, type), result);
    return result;
}

QString headerText(GMimeMessage *message, const char *name)
{
    // simplified joins folded header lines and collapses runs of whitespace into single spaces; a
    // missing header gives an empty string.
    return fromUtf8(g_mime_object_get_header(GMIME_OBJECT(message), name)).simplified();
}

QDateTime messageDate(GMimeMessage *message)
{
    GDateTime *date = g_mime_message_get_date(message);
    if (!date)
        return {};
    // Goes through Unix seconds, so the result is in UTC and any sub-second part is lost; a mail
    // without a date gives an invalid QDateTime.
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date), QTimeZone::utc());
}

// The header block as it stands in the file, without an mbox "From " line, ending
// with the empty line that closes it.
QString transportHeaders(const QByteArray &source, GMimeParser *parser)
{
    // A negative begin offset is clamped to the start of the source; if end lies before begin, the
    // block runs to the end of the source.
    const qint64 begin = qMax<qint64>(0, g_mime_parser_get_headers_begin(parser));
    const qint64 end = g_mime_parser_get_headers_end(parser);
    QByteArray block = source.mid(begin, end < begin ? -1 : end - begin);
    // An mbox separator line is dropped; a block that holds only that line, with no newline,
    // becomes empty.
    if (block.startsWith("From ")) {
        const qsizetype lineEnd = block.indexOf('\n');
        block = lineEnd < 0 ? QByteArray() : block.mid(lineEnd + 1);
    }
    QString text = decodeText(block, nullptr);
    // Makes sure the last header line is ended, then adds the closing empty line: "Subject: x" and
    // "Subject: x\r\n" both become "Subject: x\r\n\r\n".
    if (!text.endsWith(QLatin1Char('\n')))
        text += QStringLiteral("\r\n");
    return text + QStringLiteral("\r\n");
}

QString withCrlf(const QString &text)
{
    // \r\n is tried first so that a CRLF pair counts as one break, not two: "a\nb\rc\r\nd" becomes
    // "a\r\nb\r\nc\r\nd".
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QString result = text;
    return result.replace(lineEnd, QStringLiteral("\r\n"));
}

// A name from a header is used as a plain file name: no folder part survives.
QString baseName(const QString &name)
{
    // The match is greedy up to the last slash or backslash: "C:\docs\a.pdf" and "../a.pdf" both
    // give "a.pdf", while "docs/" gives an empty name that callers replace with a fallback.
    static const QRegularExpression folderPart(QStringLiteral("^.*[/\\\\]"));
    QString result = name;
    return result.remove(folderPart).trimmed();
}

QString mimeTypeOf(GMimeObject *object)
{
    // The result is lower-cased, so "Text/PLAIN" gives "text/plain" for later comparisons and
    // lookups.
    GlibText type(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object)));
    return fromUtf8(type.get()).toLower();
}

} // namespace

std::optional<MailContent> MailReader::read(const QByteArray &source)
{
    // Empty input is rejected before any GMime object is made.
    if (source.isEmpty())
        return std::nullopt;
    GObjectHandle<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(source.constData(), size_t(source.size())));
    GObjectHandle<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    // mailParserOptions supplies the parser settings. A failed parse and a parse with none of the
    // known headers both give nullopt.
    GObjectHandle<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), mailParserOptions()));
    if (!message || !hasMailHeader(GMIME_OBJECT(message.get())))
        return std::nullopt;

    MailContent content;
    GMimeMessage *mail = message.get();
    content.subject = fromUtf8(g_mime_message_get_subject(mail)).trimmed();
    // Only the first From mailbox is kept. Sender is used only when From yields none, and with
    // neither the sender keeps its default value.
    QList<Mailbox> senders = mailboxes(mail, GMIME_ADDRESS_TYPE_FROM);
    if (senders.isEmpty())
        senders = mailboxes(mail, GMIME_ADDRESS_TYPE_SENDER);
    if (!senders.isEmpty())
        content.sender = senders.first();
    // Recipients are listed To first, then Cc, then Bcc, each in header order; this order later
    // sets the recipients' row numbers.
    const std::array<std::pair<GMimeAddressType, RecipientKind>, 3> recipientHeaders = {{
        {GMIME_ADDRESS_TYPE_TO, RecipientKind::To},
        {GMIME_ADDRESS_TYPE_CC, RecipientKind::Cc},
        {GMIME_ADDRESS_TYPE_BCC, RecipientKind::Bcc},
    }};
    for (const auto &[type, kind] : recipientHeaders) {
        for (const Mailbox &mailbox : mailboxes(mail, type))
            content.recipients.append({kind, mailbox});
    }
    content.date = messageDate(mail);
    content.messageId = headerText(mail, "Message-ID");
    content.inReplyTo = headerText(mail, "In-Reply-To");
    content.references = headerText(mail, "References");
    // Must come after construct_message, because it reads the header offsets that parsing recorded
    // in the parser.
    content.transportHeaders = transportHeaders(source, parser.get());

    // The reader writes straight into content through its reference, so the bodies and attachments
    // are in place before content is returned.
    MailReader reader(content);
    // A message without a body part keeps empty bodies and no attachments.
    if (GMimeObject *body = g_mime_message_get_mime_part(mail))
        reader.readPart(body);
    return content;
}

// Stores a reference only, so the reader must not outlive the MailContent it fills.
MailReader::MailReader(MailContent &content)
    : m_content(content)
{
}

void MailReader::readPart(GMimeObject *object)
{
    // Multipart children are visited in order, recursively. An attached message is taken whole as
    // one attachment without descending into it, and any other kind of object is ignored.
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            readPart(g_mime_multipart_get_part(multipart, i));
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        addMessageAttachment(GMIME_MESSAGE_PART(object));
    } else if (GMIME_IS_PART(object)) {
        readLeaf(GMIME_PART(object));
    }
}

void MailReader::readLeaf(GMimePart *part)
{
    GMimeContentType *type = g_mime_object_get_content_type(GMIME_OBJECT(part));
    // A leaf is body text only when it is neither marked as an attachment nor named, so a
    // text/plain part with a file name becomes an attachment.
    const bool bodyText = !g_mime_part_is_attachment(part) && !g_mime_part_get_filename(part);
    if (bodyText && g_mime_content_type_is_type(type, "text", "plain")) {
        // Every body text/plain part is appended. A CRLF goes between pieces when the previous one
        // lacks a trailing newline: "Hi" then "--\nList" gives "Hi\r\n--\r\nList".
        if (!m_content.plainBody.isEmpty() && !m_content.plainBody.endsWith(QLatin1Char('\n')))
            m_content.plainBody += QStringLiteral("\r\n");
        m_content.plainBody += withCrlf(partText(part));
        // Set even when the text is empty, so an empty plain body is still written out.
        m_content.hasPlainBody = true;
    } else if (bodyText && g_mime_content_type_is_type(type, "text", "html") && !m_content.hasHtmlBody) {
        m_content.htmlBody = partText(part);
        m_content.hasHtmlBody = true;
    } else {
        addAttachment(part);
    }
}

void MailReader::addAttachment(GMimePart *part)
{
    Attachment attachment;
    attachment.mimeType = mimeTypeOf(GMIME_OBJECT(part));
    // The file name loses any folder part; when nothing is left, a numbered name is made from the
    // type.
    attachment.fileName = baseName(fromUtf8(g_mime_part_get_filename(part)));
    if (attachment.fileName.isEmpty())
        attachment.fileName = fallbackName(attachment.mimeType);
    attachment.contentId = fromUtf8(g_mime_part_get_content_id(part)).trimmed();
    const char *disposition = g_mime_object_get_disposition(GMIME_OBJECT(part));
    // Inline only when the disposition is "inline" in any letter case; a missing disposition
    // counts as not inline.
    attachment.inlinePart = disposition && g_ascii_strcasecmp(disposition, GMIME_DISPOSITION_INLINE) == 0;
    attachment.data = partBytes(part);
    m_content.attachments.append(attachment);
}

void MailReader::addMessageAttachment(GMimeMessagePart *part)
{
    GMimeObject *object = GMIME_OBJECT(part);
    Attachment attachment;
    attachment.mimeType = QStringLiteral("message/rfc822");
    // The name is tried from the disposition's filename, then the type's name parameter, then the
    // attached message's subject, and last a numbered fallback.
    const char *name = g_mime_object_get_content_disposition_parameter(object, "filename");
    if (!name)
        name = g_mime_object_get_content_type_parameter(object, "name");
    attachment.fileName = baseName(fromUtf8(name));
    GMimeMessage *message = g_mime_message_part_get_message(part);
    if (attachment.fileName.isEmpty() && message) {
        QString subject = fromUtf8(g_mime_message_get_subject(message)).simplified();
        // Slashes in the subject become underscores so that it stays a single file name: "Q3/Q4
        // plan" gives "Q3_Q4 plan.eml".
        subject.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        if (!subject.isEmpty())
            attachment.fileName = subject + QStringLiteral(".eml");
    }
    if (attachment.fileName.isEmpty())
        attachment.fileName = fallbackName(attachment.mimeType);
    // The attached message is written out with default format options; without a message, the
    // attachment keeps empty data.
    if (message) {
        GObjectHandle<GMimeStream> sink(g_mime_stream_mem_new());
        g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, sink.get());
        GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.get()));
        // The bytes are copied out while sink still holds its buffer.
        attachment.data = QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    }
    m_content.attachments.append(attachment);
}

// "attachment3.pdf": numbered by position, with the type's usual suffix.
QString MailReader::fallbackName(const QString &mimeType) const
{
    // message/rfc822 gets "eml" directly. Other types take the MIME database's preferred suffix,
    // and types it does not know end in "bin".
    QString suffix = mimeType == QStringLiteral("message/rfc822")
                         ? QStringLiteral("eml")
                         : QMimeDatabase().mimeTypeForName(mimeType).preferredSuffix();
    if (suffix.isEmpty())
        suffix = QStringLiteral("bin");
    // The number is the attachment count before this one is appended, plus one, and named
    // attachments count too: a nameless part after one named attachment gets "attachment2".
    return QStringLiteral("attachment%1.%2").arg(m_content.attachments.size() + 1).arg(suffix);
}

} // namespace brindle::tessel
