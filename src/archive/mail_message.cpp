/*
 * Decodes raw mail files with GMime. readMail first checks the bytes with mailProblem, which uses
 * the local header scanner, and only then parses the whole message. The parsed message fills a
 * MailSummary from the subject, the first sender mailbox, the date, the thread ids and the body
 * text gathered by BodyText. readEnvelope skips the full parse and reads only From and Date from
 * the scanned header block. GMime objects are held in handles that release them when they go out
 * of scope.
 */
#include "archive/mail_message.h"

#include "archive/html_text.h"
#include "platform/mime/glib_handles.h"
#include "platform/mime/mime_library.h"
#include "platform/mime/mime_text.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <array>
#include <memory>

namespace brindle {

namespace {

// Deleter that unrefs a GDateTime from GMime when its DateHandle goes out of scope; a null pointer
// is allowed.
struct DateRelease {
    void operator()(GDateTime *date) const
    {
        if (date)
            g_date_time_unref(date);
    }
};
using DateHandle = std::unique_ptr<GDateTime, DateRelease>;

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// True when any one of the listed fields is present. It is checked after parsing, so a file GMime
// accepts but which carries none of these fields is still refused.
bool hasMailHeader(GMimeObject *message)
{
    static constexpr std::array names = {"From", "Sender", "To", "Subject", "Date", "Message-ID"};
    GMimeHeaderList *headers = g_mime_object_get_header_list(message);
    return std::any_of(names.begin(), names.end(),
                       [headers](const char *name) { return g_mime_header_list_contains(headers, name); });
}

// The readable text of a message: every text/plain part that is not an attached
// file, in order; the first text/html part only when there is no plain text.
class BodyText {
public:
    // Reads depth-first, so parts are taken in the order they appear in the message. An object
    // that is neither a multipart nor a leaf part, such as an enclosed message, adds nothing.
    void read(GMimeObject *object)
    {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart *multipart = GMIME_MULTIPART(object);
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                read(g_mime_multipart_get_part(multipart, i));
        } else if (GMIME_IS_PART(object)) {
            readLeaf(GMIME_PART(object));
        }
    }

    // HTML is turned into text only when no plain part was found; when there is plain text the
    // HTML is ignored.
    QString text() const { return m_plain.isEmpty() && !m_html.isEmpty() ? htmlBodyText(m_html) : m_plain; }

private:
    void readLeaf(GMimePart *part)
    {
        // A part with a filename counts as an attached file even when its disposition is inline.
        if (g_mime_part_is_attachment(part) || g_mime_part_get_filename(part))
            return;
        GMimeContentType *type = g_mime_object_get_content_type(GMIME_OBJECT(part));
        if (g_mime_content_type_is_type(type, "text", "plain")) {
            // A line break goes between plain parts only when the text so far does not already end
            // with one: "a" then "b" gives "a\nb", and "a\n" then "b" also gives "a\nb".
            if (!m_plain.isEmpty() && !m_plain.endsWith(QLatin1Char('\n')))
                m_plain += QLatin1Char('\n');
            m_plain += partText(part);
        } else if (g_mime_content_type_is_type(type, "text", "html") && m_html.isEmpty()) {
            m_html = partText(part);
        }
    }

    QString m_plain;
    QString m_html;
};

// CRLF must be replaced before lone CR; in the other order each CRLF would become two line feeds.
QString withPlainLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Tries From, then Sender, and keeps the first mailbox found; address groups are skipped. If no
// mailbox is found, the sender fields stay empty.
void readSender(GMimeMessage *mail, MailSummary &summary)
{
    for (GMimeAddressType type : {GMIME_ADDRESS_TYPE_FROM, GMIME_ADDRESS_TYPE_SENDER}) {
        InternetAddressList *list = g_mime_message_get_addresses(mail, type);
        for (int i = 0; list && i < internet_address_list_length(list); ++i) {
            InternetAddress *address = internet_address_list_get_address(list, i);
            if (!INTERNET_ADDRESS_IS_MAILBOX(address))
                continue;
            summary.senderName = fromUtf8(internet_address_get_name(address)).simplified();
            summary.senderAddress = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))).trimmed();
            return;
        }
    }
}

// GLib gives the UTC offset in microseconds, and dividing by G_TIME_SPAN_MINUTE gives minutes:
// +0130 gives 90. A null date leaves both outputs untouched.
void readDate(GDateTime *date, qint64 &seconds, int *offsetMinutes)
{
    if (!date)
        return;
    seconds = g_date_time_to_unix(date);
    if (offsetMinutes)
        *offsetMinutes = int(g_date_time_get_utc_offset(date) / G_TIME_SPAN_MINUTE);
}

// Parses a header in Message-ID form into its ids, in order. A missing header, or one GMime cannot
// parse, gives an empty list.
QStringList messageIds(const char *headerValue)
{
    QStringList ids;
    if (!headerValue)
        return ids;
    GMimeReferences *references = g_mime_references_parse(mailParserOptions(), headerValue);
    if (!references)
        return ids;
    for (int i = 0; i < g_mime_references_length(references); ++i)
        ids.append(fromUtf8(g_mime_references_get_message_id(references, i)));
    g_mime_references_free(references);
    return ids;
}

// Only the first Message-ID is kept. The first In-Reply-To id is appended after References unless
// it is already listed, so a reply without References still names its parent.
void readThreadHeaders(GMimeMessage *mail, MailSummary &summary)
{
    GMimeObject *object = GMIME_OBJECT(mail);
    const QStringList own = messageIds(g_mime_object_get_header(object, "Message-ID"));
    summary.messageId = own.isEmpty() ? QString() : own.first();
    summary.references = messageIds(g_mime_object_get_header(object, "References"));
    const QStringList replyTo = messageIds(g_mime_object_get_header(object, "In-Reply-To"));
    if (!replyTo.isEmpty() && !summary.references.contains(replyTo.first()))
        summary.references.append(replyTo.first());
}

// The header block of a raw message: its lines up to the first empty one, unfolded.
QList<QPair<QByteArray, QByteArray>> headerFields(const QByteArray &raw)
{
    // Accepts LF or CRLF line ends. A continuation line joins the previous field with one space,
    // and names are trimmed and lowercased: "Subject: a" then " b" gives ("subject", "a b").
    // Scanning stops at the first empty line, or earlier at a line with no colon or a colon in
    // first place.
    QList<QPair<QByteArray, QByteArray>> fields;
    qsizetype at = 0;
    while (at < raw.size()) {
        qsizetype end = raw.indexOf('\n', at);
        if (end < 0)
            end = raw.size();
        QByteArray line = raw.mid(at, end - at);
        at = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        if ((line.startsWith(' ') || line.startsWith('\t')) && !fields.isEmpty()) {
            fields.last().second += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            break;
        fields.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return fields;
}

} // namespace

// Checks in order: a blank file, a NUL byte, no header lines at all, then no known field. Only the
// header block is scanned, so a known field name in the body does not count.
QString mailProblem(const QByteArray &raw)
{
    if (raw.trimmed().isEmpty())
        return QStringLiteral("the file is empty");
    if (raw.contains('\0'))
        return QStringLiteral("the file holds binary data, not a mail message");
    static const QByteArrayList known = {"from", "sender", "to", "subject", "date", "message-id"};
    const auto fields = headerFields(raw);
    if (fields.isEmpty())
        return QStringLiteral("the file does not start with mail header lines");
    for (const auto &field : fields) {
        if (known.contains(field.first))
            return {};
    }
    return QStringLiteral("the header holds no From, Date, Subject or Message-ID");
}

std::optional<MailSummary> readMail(const QByteArray &raw, QString *problem, qsizetype bodyLimit)
{
    const QString why = mailProblem(raw);
    if (!why.isEmpty()) {
        if (problem)
            *problem = why;
        return std::nullopt;
    }
    GObjectHandle<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    GObjectHandle<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GObjectHandle<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), mailParserOptions()));
    // Any failure after the text check is reported with one generic reason.
    if (!message || !hasMailHeader(GMIME_OBJECT(message.get()))) {
        if (problem)
            *problem = QStringLiteral("the mail parser found no message in the file");
        return std::nullopt;
    }
    GMimeMessage *mail = message.get();
    MailSummary summary;
    summary.subject = fromUtf8(g_mime_message_get_subject(mail)).simplified();
    readSender(mail, summary);
    readDate(g_mime_message_get_date(mail), summary.date, &summary.dateOffsetMinutes);
    readThreadHeaders(mail, summary);
    BodyText body;
    if (GMimeObject *part = g_mime_message_get_mime_part(mail))
        body.read(part);
    // Line ends are made plain before the cut, so bodyLimit counts characters of the final text,
    // in which a former CRLF is one character.
    summary.body = withPlainLineEnds(body.text()).left(bodyLimit);
    return summary;
}

MailEnvelope readEnvelope(const QByteArray &raw)
{
    MailEnvelope envelope;
    // Uses only the first From field that yields a mailbox and the first Date field that yields a
    // time. If a From holds no mailbox, senderAddress stays empty and a later From is tried; any
    // further From or Date fields are ignored.
    for (const auto &[name, value] : headerFields(raw)) {
        if (name == "from" && envelope.senderAddress.isEmpty()) {
            GObjectHandle<InternetAddressList> list(internet_address_list_parse(mailParserOptions(), value.constData()));
            for (int i = 0; list && i < internet_address_list_length(list.get()); ++i) {
                InternetAddress *address = internet_address_list_get_address(list.get(), i);
                if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
                    envelope.senderAddress = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
                    break;
                }
            }
        } else if (name == "date" && envelope.date == 0) {
            // An unparsable value gives a null date, which leaves date at 0 so a later Date field
            // can still be read.
            DateHandle date(g_mime_utils_header_decode_date(value.constData()));
            readDate(date.get(), envelope.date, nullptr);
        }
    }
    return envelope;
}

} // namespace brindle
