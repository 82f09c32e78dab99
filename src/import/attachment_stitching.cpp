/*
 * Puts detached attachments back into a parsed mail with GMime. stitchAttachments first collects
 * the mail's leaf parts that carry a file name. For each attachment in turn it takes a matching
 * part through partFor, or appends a new one under a multipart/mixed top through appendedPart and
 * mixedTop. That part then gets the bytes base64-encoded, or becomes a text placeholder when the
 * bytes are absent. Finally written serialises the whole message.
 */
#include "import/attachment_stitching.h"

#include "platform/mime/glib_handles.h"
#include "platform/mime/mime_library.h"
#include "platform/mime/mime_text.h"

#include <QCryptographicHash>

#include <gmime/gmime.h>

#include <memory>
#include <vector>

namespace brindle {

namespace {

using FormatOptions = std::unique_ptr<GMimeFormatOptions, decltype(&g_mime_format_options_free)>;

// A name from the source as the header fields may hold it: GMime writes a name as it
// is, so a line break in it would start a header field of its own.
QString headerSafe(QString name)
{
    // Only Other_Control characters such as CR, LF and tab become spaces, so "a\r\nb" becomes "a
    // b" and stays on one header line.
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return name;
}

// Leaf parts that carry a file name, in the order of the mail.
void namedParts(GMimeObject *object, std::vector<GMimePart *> &parts)
{
    // The walk goes depth first, so parts come out in the order they appear in the mail.
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            namedParts(g_mime_multipart_get_part(multipart, i), parts);
    } else if (GMIME_IS_PART(object) && g_mime_part_get_filename(GMIME_PART(object))) {
        parts.push_back(GMIME_PART(object));
    }
}

bool namesFile(GMimePart *part, const QString &fileId)
{
    // An empty id would be contained in every header value, so it never counts as a match.
    if (fileId.isEmpty())
        return false;
    for (const char *header : {"Content-ID", "X-Attachment-Id"}) {
        const char *value = g_mime_object_get_header(GMIME_OBJECT(part), header);
        if (value && QString::fromUtf8(value).contains(fileId))
            return true;
    }
    return false;
}

GMimePart *partFor(std::vector<GMimePart *> &parts, const DetachedAttachment &attachment)
{
    // The first part with the right name is kept as a fallback. A later part of that name wins
    // only when its Content-ID or X-Attachment-Id holds the file id.
    GMimePart *byName = nullptr;
    for (GMimePart *part : parts) {
        if (QString::fromUtf8(g_mime_part_get_filename(part)) != attachment.fileName)
            continue;
        if (namesFile(part, attachment.fileId))
            return part;
        if (!byName)
            byName = part;
    }
    return byName;
}

void setContent(GMimePart *part, const QByteArray &bytes, GMimeContentEncoding encoding)
{
    GObjectHandle<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    // GMIME_CONTENT_ENCODING_DEFAULT marks the stream as raw, undecoded bytes. The encoding set
    // afterwards decides only how the part is written out.
    GObjectHandle<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, encoding);
}

void makePlaceholder(GMimePart *part, const DetachedAttachment &attachment)
{
    GMimeObject *object = GMIME_OBJECT(part);
    GObjectHandle<GMimeContentType> type(g_mime_content_type_new("text", "plain"));
    g_mime_content_type_set_parameter(type.get(), "charset", "utf-8");
    g_mime_object_set_content_type(object, type.get());
    const QString name = headerSafe(attachment.fileName);
    g_mime_object_set_header(object, "X-Missing-Attachment", name.toUtf8().constData(), "utf-8");
    // A mail program opens the placeholder as the text it is, not as the file it stands for.
    g_mime_part_set_filename(part, (name + QStringLiteral(" (missing).txt")).toUtf8().constData());
    // For "report.pdf" with id 7 this reads: The attachment "report.pdf" (file 7) was not in the
    // imported folder.
    const QString text = QStringLiteral("The attachment \"%1\"%2 was not in the imported folder.\n")
                             .arg(name,
                                  attachment.fileId.isEmpty() ? QString() : QStringLiteral(" (file %1)").arg(attachment.fileId));
    setContent(part, text.toUtf8(), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
}

// A boundary of the mail's own, the same on every import of it.
QByteArray boundaryFor(GMimeMessage *message)
{
    const char *id = g_mime_message_get_message_id(message);
    const char *subject = g_mime_message_get_subject(message);
    // The Message-ID and subject, joined by a newline, are hashed with SHA-1, so the same mail
    // yields the same boundary on every run.
    const QByteArray seed = QByteArray(id ? id : "") + '\n' + QByteArray(subject ? subject : "");
    return "=_import_" + QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex();
}

// The mail's top part as a multipart/mixed that new parts can be added to.
GMimeMultipart *mixedTop(GMimeMessage *message)
{
    GMimeObject *top = g_mime_message_get_mime_part(message);
    // An existing multipart/mixed top is reused, so appended parts sit beside the others. Any
    // other top, whether a single part or multipart/alternative, is wrapped as the first child of
    // a new mixed part.
    if (top && GMIME_IS_MULTIPART(top)
        && g_mime_content_type_is_type(g_mime_object_get_content_type(top), "multipart", "mixed"))
        return GMIME_MULTIPART(top);
    GObjectHandle<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
    g_mime_multipart_set_boundary(mixed.get(), boundaryFor(message).constData());
    if (top)
        g_mime_multipart_add(mixed.get(), top);
    g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed.get()));
    // A mail that was a single part may carry no MIME-Version, and a multipart top needs one to be
    // read as MIME.
    if (!g_mime_object_get_header(GMIME_OBJECT(message), "MIME-Version"))
        g_mime_object_set_header(GMIME_OBJECT(message), "MIME-Version", "1.0", nullptr);
    return mixed.get(); // the message holds it now
}

GMimePart *appendedPart(GMimeMessage *message, const DetachedAttachment &attachment)
{
    GObjectHandle<GMimePart> part(g_mime_part_new_with_type("application", "octet-stream"));
    g_mime_part_set_filename(part.get(), headerSafe(attachment.fileName).toUtf8().constData());
    // Calling mixedTop again for a second appended part returns the mixed top made the first time,
    // unchanged.
    g_mime_multipart_add(mixedTop(message), GMIME_OBJECT(part.get()));
    return part.get(); // the multipart holds it now
}

QByteArray written(GMimeMessage *message)
{
    FormatOptions options(g_mime_format_options_new(), g_mime_format_options_free);
    // DOS newline format makes every line of the written mail end in CR LF.
    g_mime_format_options_set_newline_format(options.get(), GMIME_NEWLINE_FORMAT_DOS);
    GObjectHandle<GMimeStream> sink(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message), options.get(), sink.get());
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

} // namespace

std::optional<StitchedMail> stitchAttachments(const QByteArray &mail, const QList<DetachedAttachment> &attachments)
{
    GObjectHandle<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(mail.constData(), size_t(mail.size())));
    GObjectHandle<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GObjectHandle<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), mailParserOptions()));
    if (!message)
        return std::nullopt;
    std::vector<GMimePart *> parts;
    if (GMimeObject *top = g_mime_message_get_mime_part(message.get()))
        namedParts(top, parts);
    StitchedMail result;
    for (const DetachedAttachment &attachment : attachments) {
        GMimePart *part = partFor(parts, attachment);
        const bool found = part != nullptr;
        // Removing the used part keeps a second attachment of the same name from landing in it
        // again, so two such attachments fill two parts in order.
        if (found)
            std::erase(parts, part);
        else
            part = appendedPart(message.get(), attachment);
        // A found part is turned into a placeholder as well, so it keeps its place in the mail but
        // no longer poses as the file.
        if (!attachment.bytes) {
            makePlaceholder(part, attachment);
            ++result.missing;
            continue;
        }
        setContent(part, *attachment.bytes, GMIME_CONTENT_ENCODING_BASE64);
        // A part found in the mail counts as placed, a part added counts as appended, and missing
        // ones were already counted above.
        ++(found ? result.placed : result.appended);
    }
    result.mail = written(message.get());
    return result;
}

} // namespace brindle
