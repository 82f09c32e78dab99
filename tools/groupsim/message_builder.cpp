/*
 * Turns a MessageDraft into the raw CRLF text of a delivered list message, and turns such raw text
 * back into a SimMessage. buildMessage writes trace headers, the author and subject (as RFC 2047
 * words when not ASCII), thread and list headers, and then the MIME body that mimeBody chooses.
 * That body is one text part, or multipart/alternative when there is HTML, wrapped in
 * multipart/mixed when there are attachments. Boundaries and generated Message-IDs are hashes of
 * the group and number, so rebuilding a draft gives the same bytes. messageFromRaw reads only
 * Subject, From and Date back and keeps the body as it stands.
 */
#include "groupsim/message_builder.h"

#include "common/service_hosts.h"
#include "groupsim/sim_http.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace brindle::groupsim {

namespace {

// Every line end the builder writes is CRLF, as raw mail text needs; bodies given with "\n" are
// converted before or during encoding.
const char *const kCrlf = "\r\n";

// True when every byte is printable ASCII (32 to 126) or a tab, CR or LF; any UTF-8 multibyte
// sequence makes it false, which is what switches names and subjects to encoded words.
bool isAscii(const std::string &text)
{
    for (unsigned char c : text)
        if (c > 126 || (c < 32 && c != '\n' && c != '\r' && c != '\t'))
            return false;
    return true;
}

// One byte as a quoted-printable escape with upper-case hex, e.g. 0xE9 becomes "=E9".
std::string hex2(unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    return {'=', digits[c >> 4], digits[c & 15]};
}

// Maps every lone CR, lone LF and CRLF pair to one CRLF, so "a\rb\nc\r\n" becomes
// "a\r\nb\r\nc\r\n"; the CR case skips a following LF so that a pair is not doubled.
std::string toCrlf(const std::string &text)
{
    std::string out;
    // Reserves a little slack for the extra CR bytes.
    out.reserve(text.size() + text.size() / 40);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += kCrlf;
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += kCrlf;
        } else {
            out += c;
        }
    }
    return out;
}

// An empty draft charset falls back to "utf-8", both for the header label and for the byte
// conversion.
std::string charset(const std::string &charset)
{
    return charset.empty() ? std::string("utf-8") : charset;
}

// The body's bytes in the message's character set.
std::string inCharset(const std::string &utf8, const std::string &charset)
{
    // Only ISO-8859-1 needs a byte conversion; for "us-ascii" and "utf-8" the UTF-8 text passes on
    // unchanged, and the name is compared in lower case.
    if (toLower(charset) == "iso-8859-1")
        return QString::fromUtf8(utf8).toLatin1().toStdString();
    return utf8;
}

// Quoted-printable gets the bytes with their own line ends, since quotedPrintable turns each LF
// into CRLF itself; base64 needs CRLF before encoding so the decoded text has mail line ends; 7bit
// and 8bit only convert line ends.
std::string transferEncode(const std::string &bytes, BodyEncoding encoding)
{
    switch (encoding) {
    case BodyEncoding::QuotedPrintable:
        return quotedPrintable(bytes);
    case BodyEncoding::Base64:
        return base64Lines(toCrlf(bytes));
    default:
        return toCrlf(bytes);
    }
}

const char *encodingName(BodyEncoding encoding)
{
    switch (encoding) {
    case BodyEncoding::SevenBit:
        return "7bit";
    case BodyEncoding::EightBit:
        return "8bit";
    case BodyEncoding::QuotedPrintable:
        return "quoted-printable";
    case BodyEncoding::Base64:
        return "base64";
    }
    return "8bit";
}

std::string textPart(const std::string &type, const std::string &utf8, const MessageDraft &draft)
{
    // A 7bit request can't carry non-ASCII text, so such a body goes out quoted-printable instead;
    // the test runs on the UTF-8 text, before any Latin-1 conversion.
    BodyEncoding encoding = draft.encoding;
    if (encoding == BodyEncoding::SevenBit && !isAscii(utf8))
        encoding = BodyEncoding::QuotedPrintable;
    std::string part = "Content-Type: " + type + "; charset=\"" + charset(draft.charset) + "\"" + kCrlf;
    part += std::string("Content-Transfer-Encoding: ") + encodingName(encoding) + kCrlf + kCrlf;
    std::string encoded = transferEncode(inCharset(utf8, charset(draft.charset)), encoding);
    // The part must end in CRLF so that the boundary line multipart writes after it starts on a
    // line of its own.
    if (!endsWith(encoded, kCrlf))
        encoded += kCrlf;
    return part + encoded;
}

// Boundaries are derived, not random: the MD5 of group, "/", number and kind, cut to 12 hex
// digits, so number 42 gives "----=_Part_42_" plus those digits. The different kinds ("alt",
// "mix") keep a nested boundary distinct from its outer one.
std::string boundary(const MessageDraft &draft, const char *kind)
{
    const QByteArray hash = QCryptographicHash::hash(
        QByteArray::fromStdString(draft.group + "/" + std::to_string(draft.number) + kind), QCryptographicHash::Md5);
    return "----=_Part_" + std::to_string(draft.number) + "_" + hash.toHex().left(12).toStdString();
}

// Builds the multipart body and reports its Content-Type through contentType. Each part is framed
// as "--boundary" CRLF, the part, CRLF, and the last line is the closing "--boundary--".
std::string multipart(const std::string &subtype, const std::string &boundary, const std::vector<std::string> &parts,
                      std::string &contentType)
{
    contentType = "multipart/" + subtype + "; boundary=\"" + boundary + "\"";
    std::string body = std::string("This is a multi-part message in MIME format.") + kCrlf + kCrlf;
    for (const std::string &part : parts)
        body += "--" + boundary + kCrlf + part + kCrlf;
    body += "--" + boundary + "--" + kCrlf;
    return body;
}

// Writes one base64 attachment part. ASCII names go in quoted name and filename parameters; other
// names use the RFC 2231 form utf-8'' with the URL-encoded name, on a folded continuation line.
// The content is encoded as raw bytes, with no line-end conversion.
std::string attachmentPart(const AttachmentDraft &a)
{
    const std::string type = a.mimeType.empty() ? std::string("application/octet-stream") : a.mimeType;
    std::string disposition;
    if (isAscii(a.name))
        disposition = "attachment; filename=\"" + a.name + "\"";
    else
        disposition = "attachment;" + std::string(kCrlf) + " filename*=utf-8''" + urlEncode(a.name);
    std::string part = "Content-Type: " + type
        + (isAscii(a.name) ? "; name=\"" + a.name + "\"" : ";" + std::string(kCrlf) + " name*=utf-8''" + urlEncode(a.name))
        + kCrlf;
    part += std::string("Content-Transfer-Encoding: base64") + kCrlf;
    part += "Content-Disposition: " + disposition + kCrlf + kCrlf;
    return part + base64Lines(a.content);
}

// The plain text as the list delivered it: the body made to end in a newline (an empty body stays
// empty), followed, when listFooter is set, by the footer with the group's web address and
// unsubscribe address.
std::string plainText(const MessageDraft &draft)
{
    std::string text = draft.body;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    if (draft.listFooter) {
        text += "\n\nYahoo! Groups Links\n\n<*> To visit your group on the web, go to:\n    http://";
        text += std::string(hosts::GROUP_HOST) + "/group/" + draft.group + "/\n\n";
        text += "<*> To unsubscribe from this group, send an email to:\n    " + draft.group + "-unsubscribe@"
            + hosts::GROUP_MAIL_DOMAIN + "\n";
    }
    return text;
}

// No name gives the bare address; an ASCII name is quoted before the address; any other name
// becomes Q encoded words.
std::string fromHeader(const MessageDraft &draft)
{
    if (draft.fromName.empty())
        return draft.fromEmail;
    if (isAscii(draft.fromName))
        return "\"" + draft.fromName + "\" <" + draft.fromEmail + ">";
    return encodeHeaderWords(draft.fromName, 'Q') + " <" + draft.fromEmail + ">";
}

std::string subjectHeader(const std::string &subject)
{
    if (isAscii(subject))
        return subject;
    // Mostly non-Latin text reads better in base64, accented Latin in Q.
    int high = 0;
    // Counts bytes above 127, and more than a third of the bytes picks B: "Résumé ready" has 4
    // such bytes in 14, and 12 is not above 14, so Q is used; Greek text is all high bytes and
    // takes B.
    for (unsigned char c : subject)
        high += c > 127;
    return encodeHeaderWords(subject, high * 3 > int(subject.size()) ? 'B' : 'Q');
}

// Trace headers that a list server puts above the author's own: Return-Path, X-Sender,
// X-Apparently-To and two Received lines. Every value comes from the draft's group, number and
// date (stamped in UTC), so rebuilding a draft gives the same headers.
std::string serviceHeaders(const MessageDraft &draft)
{
    const std::string list = draft.group + "@" + hosts::GROUP_MAIL_DOMAIN;
    const std::string stamp = rfc5322Date(draft.date.toUTC());
    const long long epoch = draft.date.toSecsSinceEpoch();
    std::string h;
    h += "Return-Path: <sentto-" + std::to_string(1000000 + draft.group.size() * 7919) + "-" + std::to_string(draft.number)
        + "-" + std::to_string(epoch) + "-member=example.com@returns." + hosts::GROUP_HOST + ">" + kCrlf;
    h += "X-Sender: " + draft.fromEmail + kCrlf;
    h += "X-Apparently-To: " + list + kCrlf;
    h += "Received: (qmail " + std::to_string(10000 + draft.number % 80000) + " invoked from network); " + stamp + kCrlf;
    // The server number in this Received line runs from 1 to 30 for a non-negative message number.
    h += "Received: from unknown (66.218.66.216)" + std::string(kCrlf) + "  by m" + std::to_string(1 + draft.number % 30)
        + ".grp.scd.yahoo.com with QMQP; " + stamp + kCrlf;
    return h;
}

// Headers that mark the message as coming through the group's list; Reply-To sends answers to the
// list address.
std::string listHeaders(const MessageDraft &draft)
{
    const std::string list = draft.group + "@" + hosts::GROUP_MAIL_DOMAIN;
    std::string h;
    h += "Mailing-List: list " + list + "; contact " + draft.group + "-owner@" + hosts::GROUP_MAIL_DOMAIN + kCrlf;
    h += "Delivered-To: mailing list " + list + kCrlf;
    h += "List-Unsubscribe: <mailto:" + draft.group + "-unsubscribe@" + hosts::GROUP_MAIL_DOMAIN + ">" + kCrlf;
    h += "Reply-To: " + list + kCrlf;
    h += "X-Yahoo-Message-Num: " + std::to_string(draft.number) + kCrlf;
    return h;
}

// With no references there are no thread headers. Otherwise In-Reply-To names the last reference
// and References lists all of them, oldest first, one per folded line: {"a","b"} gives
// "References: <a>" CRLF " <b>" CRLF.
std::string threadHeaders(const MessageDraft &draft)
{
    if (draft.references.empty())
        return {};
    std::string h = "In-Reply-To: <" + draft.references.back() + ">" + kCrlf;
    h += "References:";
    for (const std::string &ref : draft.references)
        h += " <" + ref + ">" + (&ref == &draft.references.back() ? "" : kCrlf);
    return h + kCrlf;
}

// Content-Type header and body of the message proper.
std::pair<std::string, std::string> mimeBody(const MessageDraft &draft, const std::string &text)
{
    std::string contentType;
    std::string mainPart;
    // An HTML body turns the main part into multipart/alternative, with the plain text first.
    bool mainIsMultipart = !draft.htmlBody.empty();
    if (mainIsMultipart) {
        const std::vector<std::string> parts = {textPart("text/plain", text, draft),
                                                textPart("text/html", draft.htmlBody, draft)};
        mainPart = multipart("alternative", boundary(draft, "alt"), parts, contentType);
    }
    // Without attachments the main part is the whole body. A single text part carries its own
    // Content-Type and Content-Transfer-Encoding lines; these are split off at the part's blank
    // line, keeping the CRLF that ends the last header line, to become message headers, and the
    // rest becomes the body.
    if (draft.attachments.empty()) {
        if (mainIsMultipart)
            return {"Content-Type: " + contentType + kCrlf, mainPart};
        const std::string part = textPart("text/plain", text, draft);
        const std::size_t split = part.find("\r\n\r\n");
        return {part.substr(0, split + 2), part.substr(split + 4)};
    }
    std::vector<std::string> parts;
    // With attachments the main part nests inside multipart/mixed. An alternative part needs its
    // own Content-Type line and blank line to become a part, while textPart already has both.
    parts.push_back(mainIsMultipart ? "Content-Type: " + contentType + kCrlf + kCrlf + mainPart
                                    : textPart("text/plain", text, draft));
    for (const AttachmentDraft &a : draft.attachments)
        parts.push_back(attachmentPart(a));
    std::string mixedType;
    std::string body = multipart("mixed", boundary(draft, "mix"), parts, mixedType);
    // Both branches return header lines ending in CRLF; buildMessage adds the blank line before
    // the body.
    return {"Content-Type: " + mixedType + kCrlf, body};
}

// The unfolded value of a header; headers starts with CRLF.
std::string headerValue(const std::string &headers, const std::string &name)
{
    // The key carries the leading CRLF so "subject:" matches only at the start of a line, and the
    // search is case-insensitive; the offset found in the lowercased copy is then used in the
    // original text.
    const std::string key = "\r\n" + toLower(name) + ":";
    const std::size_t at = toLower(headers).find(key);
    if (at == std::string::npos)
        return {};
    std::string value;
    std::size_t start = at + key.size();
    // Joins continuation lines (those starting with a space or tab) by dropping only the CRLF, so
    // "Subject: a" CRLF " b" reads "a b"; the loop stops at a line that starts a new header or at
    // the end of the text.
    while (true) {
        const std::size_t end = headers.find(kCrlf, start);
        value += headers.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos || end + 2 >= headers.size() || (headers[end + 2] != ' ' && headers[end + 2] != '\t'))
            break;
        start = end + 2;
    }
    // Leading blanks after the colon are dropped; a missing header or a blank value gives an empty
    // string.
    const auto first = value.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : value.substr(first);
}

} // namespace

// Encodes UTF-8 text as RFC 2047 words of kind B or Q, each at most 75 characters long: with the
// 10-character "=?UTF-8?Q?" lead and the closing "?=", the payload may take 63. Characters are
// added one at a time, a surrogate pair as one, so no character's bytes are split between words.
// Words are joined by CRLF and a space, and empty text still gives one empty word.
std::string encodeHeaderWords(const std::string &utf8, char kind)
{
    const QString text = QString::fromUtf8(utf8);
    const std::string lead = std::string("=?UTF-8?") + kind + "?";
    const std::size_t maxPayload = 75 - lead.size() - 2;
    std::vector<std::string> words;
    std::string payload;
    std::string chunk;  // raw bytes of the current word, for B
    // Q form: a space becomes "_", and controls, non-ASCII bytes and the characters "=", "?", "_"
    // and the double quote are escaped as =XX.
    const auto encodeQ = [](const std::string &bytes) {
        std::string out;
        for (unsigned char c : bytes) {
            if (c == ' ')
                out += '_';
            else if (c > 126 || c < 33 || c == '=' || c == '?' || c == '_' || c == '"')
                out += hex2(c);
            else
                out += char(c);
        }
        return out;
    };
    const auto encoded = [&](const std::string &bytes) {
        return kind == 'B' ? QByteArray::fromStdString(bytes).toBase64().toStdString() : encodeQ(bytes);
    };
    for (int i = 0; i < text.size(); ++i) {
        const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const std::string piece = text.mid(i, width).toUtf8().toStdString();
        i += width - 1;
        // A word is closed when the next character would push its encoded form past the limit; a
        // character too large on its own still gets a word by itself, because an empty chunk is
        // never closed.
        if (!chunk.empty() && encoded(chunk + piece).size() > maxPayload) {
            words.push_back(lead + encoded(chunk) + "?=");
            chunk.clear();
        }
        chunk += piece;
    }
    if (!chunk.empty() || words.empty())
        words.push_back(lead + encoded(chunk) + "?=");
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i ? "\r\n " : "") + words[i];
    return out;
}

// Quoted-printable encoding, line by line. Each input LF (dropping a CR before it) becomes CRLF.
// "=", non-ASCII bytes, controls other than tab, any other CR and a blank at the end of a line are
// escaped. A soft break "=" CRLF comes before any piece that would take the line past 75
// characters, so an output line holds at most 76 including its "=".
std::string quotedPrintable(const std::string &bytes)
{
    std::string out;
    std::size_t lineStart = 0;
    // The <= lets text without a final LF still have its last line encoded; when the text ends in
    // LF, the last pass sees an empty line and writes nothing.
    while (lineStart <= bytes.size()) {
        std::size_t lineEnd = bytes.find('\n', lineStart);
        const bool last = lineEnd == std::string::npos;
        if (last)
            lineEnd = bytes.size();
        std::size_t contentEnd = lineEnd;
        if (contentEnd > lineStart && bytes[contentEnd - 1] == '\r')
            --contentEnd;
        std::size_t column = 0;
        for (std::size_t i = lineStart; i < contentEnd; ++i) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            const bool trailingBlank = (c == ' ' || c == '\t') && i + 1 == contentEnd;
            const std::string piece = (c == '=' || c > 126 || (c < 32 && c != '\t') || trailingBlank)
                ? hex2(c) : std::string(1, char(c));
            if (column + piece.size() > 75) {
                out += "=\r\n";
                column = 0;
            }
            out += piece;
            column += piece.size();
        }
        if (last)
            break;
        out += kCrlf;
        lineStart = lineEnd + 1;
    }
    return out;
}

// Base64 of the bytes, cut into 76-character lines that each end in CRLF; empty input gives an
// empty string.
std::string base64Lines(const std::string &bytes)
{
    const std::string all = QByteArray::fromStdString(bytes).toBase64().toStdString();
    std::string out;
    for (std::size_t i = 0; i < all.size(); i += 76)
        out += all.substr(i, 76) + kCrlf;
    return out;
}

// Formats the date in the C locale, so day and month names are English whatever the system locale.
// The zone comes from the date's own UTC offset in minutes: -330 gives magnitude 330 and "-0530".
std::string rfc5322Date(const QDateTime &date)
{
    const QLocale c = QLocale::c();
    const int offset = date.offsetFromUtc() / 60;
    const int magnitude = std::abs(offset);
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return c.toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toStdString() + zone;
}

// Uses the C locale for the same reason as rfc5322Date.
std::string pageDate(const QDateTime &date)
{
    return QLocale::c().toString(date, QStringLiteral("ddd MMM d, yyyy h:mm ap")).toStdString();
}

std::string messageIdFor(const std::string &group, int number, const std::string &domain)
{
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(group + "#" + std::to_string(number)),
                                                     QCryptographicHash::Sha1);
    return hash.toHex().left(16).toUpper().toStdString() + "." + std::to_string(number) + "@" + domain;
}

SimMessage buildMessage(const MessageDraft &draft)
{
    // The domain is the text after the first "@"; with no "@", find gives npos, which wraps to 0
    // after +1, and the whole address is used.
    const std::string domain = draft.fromEmail.substr(draft.fromEmail.find('@') + 1);
    const std::string messageId = draft.messageId.empty() ? messageIdFor(draft.group, draft.number, domain) : draft.messageId;
    const std::string text = plainText(draft);

    // Header order: trace headers, the author's headers, thread and list headers, MIME-Version,
    // and then the content headers from mimeBody.
    std::string raw = serviceHeaders(draft);
    raw += "From: " + fromHeader(draft) + kCrlf;
    raw += "To: " + draft.group + "@" + hosts::GROUP_MAIL_DOMAIN + kCrlf;
    raw += "Subject: " + subjectHeader(draft.subject) + kCrlf;
    // Date keeps the sender's offset, while the trace headers use the UTC time.
    raw += "Date: " + rfc5322Date(draft.date) + kCrlf;
    raw += "Message-ID: <" + messageId + ">" + kCrlf;
    raw += threadHeaders(draft);
    raw += listHeaders(draft);
    raw += std::string("MIME-Version: 1.0") + kCrlf;
    const auto [contentType, body] = mimeBody(draft, text);
    // contentType already ends in CRLF; the extra CRLF is the blank line between headers and body.
    raw += contentType + kCrlf + body;

    SimMessage m;
    m.number = draft.number;
    m.raw = std::move(raw);
    m.subject = draft.subject;
    // m.text is the plain text before any transfer encoding, with a note added when the message
    // has attachments.
    m.author = draft.fromName.empty() ? draft.fromEmail : draft.fromName;
    m.authorEmail = draft.fromEmail;
    m.date = draft.date;
    m.text = text;
    if (!draft.attachments.empty())
        m.text += "\n[Non-text portions of this message have been removed]\n";
    return m;
}

// Line ends become CRLF, Subject, From and Date are read from the header block, and everything
// after the first blank line becomes the text, still encoded as it stands.
SimMessage messageFromRaw(int number, const std::string &raw)
{
    SimMessage m;
    m.number = number;
    m.raw = toCrlf(raw);
    const std::size_t split = m.raw.find("\r\n\r\n");
    // The header block is prefixed with CRLF so that headerValue finds the first header too, and
    // split+2 keeps the CRLF that ends the last header line. Text with no blank line is all
    // headers and has empty text.
    const std::string headers = "\r\n" + m.raw.substr(0, split == std::string::npos ? m.raw.size() : split + 2);
    m.subject = headerValue(headers, "Subject");
    const std::string from = headerValue(headers, "From");
    // From "\"Sam\" <a@b>" gives the address "a@b"; the name part loses its trailing spaces and
    // quotes and then one leading quote, which leaves "Sam". Without angle brackets the whole
    // value is taken as the address.
    const std::size_t lt = from.find('<');
    const std::size_t gt = from.find('>', lt == std::string::npos ? 0 : lt);
    if (lt != std::string::npos && gt != std::string::npos) {
        m.authorEmail = from.substr(lt + 1, gt - lt - 1);
        std::string name = from.substr(0, lt);
        while (!name.empty() && (name.back() == ' ' || name.back() == '"'))
            name.pop_back();
        m.author = name.empty() || name.front() != '"' ? name : name.substr(1);
    } else {
        m.authorEmail = from;
    }
    // With no display name, the address is shown as the author.
    if (m.author.empty())
        m.author = m.authorEmail;
    m.date = QDateTime::fromString(QString::fromStdString(headerValue(headers, "Date")), Qt::RFC2822Date);
    // An absent or unparseable Date falls back to a fixed UTC time, so the stored date is always
    // valid.
    if (!m.date.isValid())
        m.date = QDateTime(QDate(2004, 1, 1), QTime(12, 0), QTimeZone::utc());
    m.text = split == std::string::npos ? std::string() : m.raw.substr(split + 4);
    return m;
}

} // namespace brindle::groupsim
