/*
 * Turns the content of GMime leaf parts into bytes and Unicode text. partBytes drains a part's
 * decoded content into a memory stream. partText and decodeText then either take unencoded bytes
 * as UTF-8, convert them from the declared charset through GMime's charset filter, or guess UTF-8
 * and then Windows-1252, with Latin-1 as the last resort.
 */
#include "platform/mime/mime_text.h"

#include "platform/mime/glib_handles.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <optional>

namespace brindle {

namespace {

bool hasEightBitBytes(const QByteArray &bytes)
{
    return std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) != 0; });
}

bool isUtf8(const QByteArray &bytes)
{
    return g_utf8_validate(bytes.constData(), bytes.size(), nullptr);
}

bool namesUnicodeOrAscii(const char *charset)
{
    // A missing or empty charset counts as Unicode, so guessText decides from the bytes alone.
    if (!charset || !*charset)
        return true;
    const char *canonical = g_mime_charset_canon_name(charset);
    // Comparing canonical names lets GMime's aliases of these two charsets match as well.
    return g_ascii_strcasecmp(canonical, "utf-8") == 0 || g_ascii_strcasecmp(canonical, "us-ascii") == 0;
}

bool isTransferEncoded(GMimePart *part)
{
    switch (g_mime_part_get_content_encoding(part)) {
    case GMIME_CONTENT_ENCODING_BASE64:
    case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
    case GMIME_CONTENT_ENCODING_UUENCODE:
        return true;
    default:
        return false;
    }
}

// Runs the bytes through GMime's charset filter; nullopt when iconv has no such charset.
std::optional<QString> convertWithFilter(const QByteArray &bytes, const char *charset)
{
    GObjectHandle<GMimeFilter> filter(g_mime_filter_charset_new(charset, "UTF-8"));
    if (!filter)
        return std::nullopt;
    GObjectHandle<GMimeStream> sink(g_mime_stream_mem_new());
    GObjectHandle<GMimeStream> filtered(g_mime_stream_filter_new(sink.get()));
    g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), filter.get());
    // The flush makes the filter finish, so bytes it still holds reach the sink.
    if (g_mime_stream_write(filtered.get(), bytes.constData(), size_t(bytes.size())) < 0
        || g_mime_stream_flush(filtered.get()) < 0)
        return std::nullopt;
    GByteArray *converted = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.get()));
    return QString::fromUtf8(reinterpret_cast<const char *>(converted->data), qsizetype(converted->len));
}

QString guessText(const QByteArray &bytes)
{
    if (isUtf8(bytes))
        return QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 are read as Windows-1252; when iconv lacks that charset,
    // Latin-1 maps each byte to one character and cannot fail.
    return convertWithFilter(bytes, "windows-1252").value_or(QString::fromLatin1(bytes));
}

} // namespace

QByteArray partBytes(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GObjectHandle<GMimeStream> sink(g_mime_stream_mem_new());
    // The data wrapper undoes the transfer encoding while it writes.
    g_mime_data_wrapper_write_to_stream(content, sink.get());
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

QString decodeText(const QByteArray &bytes, const char *charset)
{
    if (namesUnicodeOrAscii(charset))
        return guessText(bytes);
    if (auto converted = convertWithFilter(bytes, charset))
        return *converted;
    return guessText(bytes);
}

QString partText(GMimePart *part)
{
    const QByteArray bytes = partBytes(part);
    // ASCII-only content, and content that was transfer-encoded, takes the declared-charset path
    // instead of this shortcut.
    if (!isTransferEncoded(part) && hasEightBitBytes(bytes) && isUtf8(bytes))
        return QString::fromUtf8(bytes);
    return decodeText(bytes, g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset"));
}

} // namespace brindle
