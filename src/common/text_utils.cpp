/*
 * Text helpers shared across the program: trimming, case-insensitive comparison, the service's URL
 * decoding, entity decoding, path joining and line splitting.
 */
#include "common/text_utils.h"

#include <QRegularExpression>

namespace brindle {

QString trim(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code unit up to 0x20 counts as blank, so tabs, CR, LF and other control characters are
    // stripped too.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool containsText(const QString &haystack, const QString &needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString urlDecode(const QString &text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '+') {
            out.append(' ');
        } else if (c == '%' && i + 1 < in.size() && in.at(i + 1) == '%') {
            out.append('%');
            ++i;
        } else if (c == '%' && i + 2 < in.size() && hexValue(in.at(i + 1)) >= 0 && hexValue(in.at(i + 2)) >= 0) {
            out.append(char(hexValue(in.at(i + 1)) * 16 + hexValue(in.at(i + 2))));
            i += 2;
        } else {
            out.append(c);
        }
    }
    // The decoded bytes are read as UTF-8, so "%C3%A9" becomes the single character é.
    return QString::fromUtf8(out);
}

QString decodeAmpQuot(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
    out.replace(QLatin1String("&quot;"), QLatin1String("\""), Qt::CaseInsensitive);
    return out;
}

QString joinPath(const QString &first, const QString &second)
{
    // An empty side returns the other side unchanged; otherwise exactly one slash joins them, so
    // "a/" and "/b" give "a/b".
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    const bool a = first.endsWith(QLatin1Char('/'));
    const bool b = second.startsWith(QLatin1Char('/'));
    if (a && b)
        return first + second.mid(1);
    if (a || b)
        return first + second;
    return first + QLatin1Char('/') + second;
}

QString withTrailingSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QStringList splitLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    // Example: "a\r\nb\n" splits into "a", "b" and "", and the empty last part is dropped.
    QStringList lines = text.split(breaks);
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString replaceEach(QString text, std::initializer_list<TextReplacement> table)
{
    for (const TextReplacement &r : table)
        text.replace(QLatin1String(r.from), QLatin1String(r.to), Qt::CaseInsensitive);
    return text;
}

QString withoutTrailingBlanks(QString text)
{
    // Only spaces are chopped; tabs stay.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace brindle
