/*
 * Turns the raw e-mail text of an archived message into mail bytes and repairs its header.
 * mailFromRawEmail decodes character references and sets CR LF line ends. withDate adds a Date
 * field from the post time when the header has none. withValidAddresses rewrites addresses cut to
 * "name@..." into addresses under .yahoo.invalid. The header functions split the header with
 * headerFields and leave the body untouched.
 */
#include "import/raw_email.h"

#include "platform/html/html_entities.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace brindle {

namespace {

constexpr QChar kReplacement(0xFFFD);

bool isSevenBit(const QString &text)
{
    // U+FFFD counts as seven-bit here, so text whose only non-ASCII characters are replacement
    // marks is treated as ASCII, and mailFromRawEmail then drops those marks.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80 || c == kReplacement; });
}

// One header field with its continuation lines, as the bytes hold it.
struct HeaderField {
    QByteArray name;
    QByteArray text; // the whole field, CR LF ends included
};

QList<HeaderField> headerFields(const QByteArray &header)
{
    QList<HeaderField> fields;
    const QList<QByteArray> lines = header.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.isEmpty())
            continue;
        // The last line of a header cut short has no line end, and gets none here.
        const QByteArray withEnd = i + 1 < lines.size() ? line + '\n' : line;
        // A line that starts with a space or tab continues the field before it. Such a line at the
        // very start, with no field yet, is taken as a field of its own.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !fields.isEmpty()) {
            fields.last().text += withEnd;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with the colon first, gets an empty name and so matches no
        // field list.
        fields.append({colon > 0 ? line.left(colon).trimmed() : QByteArray(), withEnd});
    }
    return fields;
}

bool isPosterField(const QByteArray &name)
{
    static constexpr std::array names = {"from", "sender", "reply-to", "x-sender", "return-path"};
    const QByteArray lower = name.toLower();
    return std::any_of(names.begin(), names.end(), [&lower](const char *n) { return lower == n; });
}

bool isAddressField(const QByteArray &name)
{
    static constexpr std::array names = {"to", "cc", "bcc", "delivered-to", "x-original-to", "mailing-list"};
    const QByteArray lower = name.toLower();
    return isPosterField(name) || std::any_of(names.begin(), names.end(), [&lower](const char *n) { return lower == n; });
}

// The poster's ID as one DNS label: letters, digits and "-", lower case.
QByteArray domainLabel(const QString &posterId)
{
    QByteArray label;
    for (const QChar c : posterId.toLower()) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        label += plain ? char(c.unicode()) : '-';
    }
    while (label.startsWith('-'))
        label.remove(0, 1);
    while (label.endsWith('-'))
        label.chop(1);
    // Labels are capped at 63 characters. "Jane.Doe_1" gives "jane-doe-1", and an ID with no
    // letter or digit gives "unknown".
    return label.left(63).isEmpty() ? QByteArray("unknown") : label.left(63);
}

// A header field as a line of its own: the last field of a header that has no blank
// line after it has no line end yet.
QByteArray endedLine(QByteArray field)
{
    if (field.endsWith("\r\n"))
        return field;
    if (field.endsWith('\n'))
        field.chop(1);
    return field + "\r\n";
}

} // namespace

QByteArray mailFromRawEmail(const QString &rawEmail)
{
    QString text = decodeCharacterReferences(rawEmail);
    if (isSevenBit(text))
        text.remove(kReplacement);
    // CR is removed before LF is expanded, so "a\r\nb" and "a\nb" both end up as "a\r\nb".
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}

QByteArray withDate(const QByteArray &mail, std::optional<qint64> postDate)
{
    qsizetype end = mail.indexOf("\r\n\r\n");
    // end includes the CR LF of the last field, so new text goes in just before the blank line.
    // With no blank line, the whole mail is treated as header.
    end = end < 0 ? mail.size() : end + 2;
    const QList<HeaderField> fields = headerFields(mail.left(end));
    const bool dated = std::any_of(fields.begin(), fields.end(),
                                   [](const HeaderField &field) { return field.name.toLower() == "date"; });
    if (dated || !postDate)
        return mail;
    const QByteArray date = QDateTime::fromSecsSinceEpoch(*postDate, Qt::UTC).toString(Qt::RFC2822Date).toLatin1();
    return mail.left(end) + "Date: " + date + "\r\n" + mail.mid(end);
}

QByteArray withValidAddresses(const QByteArray &mail, const QString &posterId)
{
    qsizetype end = mail.indexOf("\r\n\r\n");
    end = end < 0 ? mail.size() : end + 2;
    static const QRegularExpression redacted(QStringLiteral(R"(([^\s<>"(),:;@\[\]]+)@\.\.\.)"));
    const QString posterDomain = QString::fromLatin1(domainLabel(posterId)) + QStringLiteral(".yahoo.invalid");
    const QString otherDomain = QStringLiteral("redacted.yahoo.invalid");
    QByteArray header;
    for (const HeaderField &field : headerFields(mail.left(end))) {
        const QString text = QString::fromUtf8(field.text);
        if (!isAddressField(field.name) || !redacted.match(text).hasMatch()) {
            header += field.text;
            continue;
        }
        QString valid = text;
        // Poster fields get the poster's own domain, so "jdoe@..." in From, with poster ID "J
        // Doe", becomes "jdoe@j-doe.yahoo.invalid". Other fields get redacted.yahoo.invalid.
        valid.replace(redacted, QStringLiteral("\\1@") + (isPosterField(field.name) ? posterDomain : otherDomain));
        header += endedLine(valid.toUtf8());
        // The field as received is kept as X-Original-NAME, with its text after the name and colon
        // unchanged. Both lines get CR LF ends in case the field was the last of the header.
        header += endedLine("X-Original-" + field.name + ':' + field.text.mid(field.name.size() + 1));
    }
    return header + mail.mid(end);
}

} // namespace brindle
