/*
 * Turns one stored message file into an ArchivedMessage for lists and search, or into the raw
 * message bytes for export. The file extension chooses the path. Mail files go straight to
 * readMail. Pages are parsed with HtmlPage: if they have a "source user" cell, sourceCellText
 * rebuilds the raw message from it and it is read as mail; otherwise PageReader walks the page
 * items once, collecting the labelled header lines, the title and the text of the "msgarea"
 * element. rawMessageOf makes the same page/source split but only checks the message with
 * mailProblem instead of summarising it.
 */
#include "archive/message_reader.h"

#include "archive/html_text.h"
#include "platform/html/html_entities.h"
#include "platform/html/html_page.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace brindle {

namespace {

bool isPageFile(const QString &fileName)
{
    // The match ignores case, so "MSG.HTM" is a page; any other name, ".eml" included, is read as
    // mail.
    return fileName.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)
        || fileName.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
}

QString sourceCellOf(const HtmlPage &page)
{
    QString source;
    // The loop does not stop at the first match, so when several cells match, the last one wins.
    for (const TableCell &cell : page.tableCells()) {
        // Quotes and surrounding blanks are stripped before an exact, case-insensitive compare:
        // "Source User" matches, "source user wide" does not.
        const QString value = cell.attribute(QStringLiteral("CLASS")).trimmed().remove(QLatin1Char('"'));
        if (value.compare(QLatin1String("source user"), Qt::CaseInsensitive) == 0)
            source = cell.innerHtml;
    }
    return source;
}

QString dateTextOf(qint64 seconds, int offsetMinutes)
{
    // Zero stands for an unknown date and gives empty text.
    if (seconds == 0)
        return {};
    // Adding the offset and then formatting as UTC shows the sender's wall clock. For example,
    // 3600 with offset -300 gives -14400, which is "1969-12-31 20:00".
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds + qint64(offsetMinutes) * 60, QTimeZone::utc());
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// "Mon Jan 5, 2004 10:23 am", the sender's local time as the message page shows it.
qint64 pageDate(const QString &text)
{
    // Finds the first date-shaped run anywhere in the field text, so text around it is ignored.
    static const QRegularExpression shape(QStringLiteral("([A-Za-z]{3} [A-Za-z]{3} \\d{1,2}, \\d{4} \\d{1,2}:\\d{2} [AaPp][Mm])"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return 0;
    // The C locale makes English day and month names parse whatever the system locale is; "ap"
    // takes am or pm.
    QDateTime date = QLocale::c().toDateTime(match.captured(1), QStringLiteral("ddd MMM d, yyyy h:mm ap"));
    // Shapes that fit the pattern but are not real dates, such as "Feb 30", come back invalid and
    // give 0.
    if (!date.isValid())
        return 0;
    // This keeps the wall-clock time and just labels it UTC, so the result is the shown local time
    // counted as if it were UTC.
    date.setTimeZone(QTimeZone::utc());
    return date.toSecsSinceEpoch();
}

// The labelled lines of a message page's header block ("From:", "Date:",
// "Subject:") and the text of its message area.
class PageReader {
public:
    // The whole page is read in the constructor; the other methods only report what read()
    // collected.
    explicit PageReader(const HtmlPage &page) : m_items(page.items()) { read(); }

    ArchivedMessage message() const
    {
        ArchivedMessage message;
        message.kind = StoredMessageKind::Page;
        MailSummary &summary = message.summary;
        summary.senderName = m_fields.value(QStringLiteral("from")).simplified();
        summary.senderAddress = m_mailAddress;
        summary.subject = m_fields.value(QStringLiteral("subject")).simplified();
        if (summary.subject.isEmpty())
            summary.subject = subjectFromTitle();
        summary.date = pageDate(m_fields.value(QStringLiteral("date")));
        summary.body = m_body.trimmed();
        // Offset 0 because pageDate already yields the shown local time.
        message.dateText = dateTextOf(summary.date, 0);
        return message;
    }

    // Seeing the label is enough, even when the text after it is empty.
    bool hasHeader() const { return m_fields.contains(QStringLiteral("from")) || m_fields.contains(QStringLiteral("subject")); }
    void setBody(const QString &body) { m_body = body; }
    // False when no msgarea element was found, when it never closed, or when its text was empty;
    // readPage then falls back to the whole page's text.
    bool hasBody() const { return m_inArea == 0 && !m_body.isEmpty(); }

private:
    void read()
    {
        for (m_at = 0; m_at < m_items.size(); ++m_at) {
            const HtmlItem &item = m_items.at(m_at);
            if (item.isText())
                readText(item.text);
            else
                readTag(item);
        }
    }

    void readText(const QString &text)
    {
        // Title text is collected as well as being checked for a label below.
        if (m_inTitle)
            m_title += text;
        const QString label = text.trimmed().toLower();
        static const QStringList labels = {QStringLiteral("from:"), QStringLiteral("date:"), QStringLiteral("subject:")};
        // Only a text item that is exactly a label counts, and only its first occurrence, so a
        // later "Subject:" in the message text cannot restart the field.
        if (labels.contains(label) && !m_fields.contains(label.chopped(1))) {
            m_field = label.chopped(1);
            m_fields.insert(m_field, QString());
        } else if (!m_field.isEmpty()) {
            m_fields[m_field] += text;
        }
    }

    void readTag(const HtmlItem &item)
    {
        const QString &name = item.name;
        if (name == QLatin1String("TITLE"))
            m_inTitle = true;
        else if (name == QLatin1String("/TITLE"))
            m_inTitle = false;
        // These tags close the open field, so a value is the text between its label and the next
        // line break, div end, row end or paragraph end.
        if (name == QLatin1String("BR") || name.startsWith(QLatin1String("/DIV")) || name == QLatin1String("/TR")
            || name == QLatin1String("/P"))
            m_field.clear();
        if (m_field == QLatin1String("from") && name == QLatin1String("A")) {
            const QString href = item.attribute(QStringLiteral("HREF"));
            if (href.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) && m_mailAddress.isEmpty())
                m_mailAddress = href.mid(7).section(QLatin1Char('?'), 0, 0).trimmed();
        }
        // Every tag also goes through the area tracking, whatever the field handling did with it.
        readArea(item);
    }

    // The message text lies in the element of class "msgarea".
    void readArea(const HtmlItem &item)
    {
        const bool isDiv = item.name == QLatin1String("DIV");
        if (m_inArea == 0) {
            // Outside the area, only a DIV whose class contains "msgarea" opens it; the text
            // starts at the next item.
            if (isDiv && item.attribute(QStringLiteral("CLASS")).contains(QLatin1String("msgarea"), Qt::CaseInsensitive)) {
                m_inArea = 1;
                m_areaStart = m_at + 1;
            }
            return;
        }
        // Nested DIVs are counted so that only the matching "/DIV" ends the area. A later msgarea
        // element opens again and replaces the body.
        if (isDiv)
            ++m_inArea;
        else if (item.name == QLatin1String("/DIV") && --m_inArea == 0)
            m_body = itemsText(m_items, m_areaStart, m_at);
    }

    QString subjectFromTitle() const
    {
        const int at = m_title.indexOf(QLatin1String(": Message:"));
        // ": Message:" is ten characters, so a title like "grp: Message: Hello" gives "Hello".
        return at < 0 ? QString() : m_title.mid(at + 10).simplified();
    }

    QList<HtmlItem> m_items;
    // The index of the item being read; readArea uses it to mark where the area starts and ends.
    qsizetype m_at = 0;
    qsizetype m_areaStart = 0;
    // The field text keyed by the label in lower case without its colon.
    QHash<QString, QString> m_fields;
    // The field that text is added to now; empty when no field is open.
    QString m_field;
    QString m_mailAddress;
    QString m_title;
    bool m_inTitle = false;
    // The DIV nesting depth inside the message area; 0 outside it.
    int m_inArea = 0;
    QString m_body;
};

std::optional<ArchivedMessage> readMailBytes(const QByteArray &raw, StoredMessageKind kind, QString *problem)
{
    std::optional<MailSummary> summary = readMail(raw, problem, kBodyLimit);
    if (!summary)
        return std::nullopt;
    ArchivedMessage message;
    message.kind = kind;
    message.summary = std::move(*summary);
    // Mail dates are shown in the message's own offset.
    message.dateText = dateTextOf(message.summary.date, message.summary.dateOffsetMinutes);
    return message;
}

std::optional<ArchivedMessage> readPage(const QByteArray &bytes, QString *problem)
{
    // The bytes are decoded as UTF-8 whatever charset the page declares.
    const QString html = QString::fromUtf8(bytes);
    const HtmlPage page(html);
    const QString source = sourceCellOf(page);
    // A source cell wins over the shown headers. A damaged source gives nullopt rather than
    // falling back to the page view.
    if (!source.isEmpty())
        return readMailBytes(sourceCellText(source).toUtf8(), StoredMessageKind::PageWithSource, problem);
    PageReader reader(page);
    if (!reader.hasHeader()) {
        if (problem)
            *problem = QStringLiteral("the page holds no message (no From or Subject line)");
        return std::nullopt;
    }
    if (!reader.hasBody())
        reader.setBody(htmlBodyText(html).left(kBodyLimit));
    ArchivedMessage message = reader.message();
    // Cut again because the message-area text has no limit of its own.
    message.summary.body = message.summary.body.left(kBodyLimit);
    return message;
}

} // namespace

QString sourceCellText(const QString &cellHtml)
{
    static const QRegularExpression breakThenNewline(QStringLiteral("(<br\\s*/?>)(\\r\\n|\\n|\\r)"),
                                                     QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression newline(QStringLiteral("\\r\\n|\\n|\\r"));
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression otherTag(QStringLiteral("<[^>]*>"));
    QString text = cellHtml;
    // The order matters. A markup newline right after "<br>" is dropped first. The remaining
    // markup newlines are only wrapping and become spaces. After that, "<br>" becomes a line end.
    // For example, "To: x<br>\nHi<br>" gives "To: x\r\nHi\r\n".
    text.replace(breakThenNewline, QStringLiteral("\\1"));
    text.replace(newline, QStringLiteral(" "));
    text.replace(lineBreak, QStringLiteral("\n"));
    text.remove(otherTag);
    // References are decoded after the tags are removed, so "&lt;a@b&gt;" stays as the text
    // "<a@b>" instead of being taken for a tag.
    text = decodeCharacterReferences(text);
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

std::optional<ArchivedMessage> readArchivedMessage(const QByteArray &bytes, const QString &fileName, QString *problem)
{
    if (isPageFile(fileName))
        return readPage(bytes, problem);
    return readMailBytes(bytes, StoredMessageKind::Mail, problem);
}

std::optional<QByteArray> rawMessageOf(const QByteArray &bytes, const QString &fileName, QString *problem,
                                       bool *withoutSource)
{
    auto fail = [problem](const QString &why) -> std::optional<QByteArray> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // Mail files are returned byte for byte.
    QByteArray raw = bytes;
    if (isPageFile(fileName)) {
        const QString source = sourceCellOf(HtmlPage(QString::fromUtf8(bytes)));
        if (source.isEmpty()) {
            // withoutSource is only ever set to true, so the caller has to start it at false.
            if (withoutSource)
                *withoutSource = true;
            return fail(QStringLiteral("the page was saved without the message source"));
        }
        raw = sourceCellText(source).toUtf8();
    }
    // An empty reason means the message is readable.
    const QString why = mailProblem(raw);
    if (!why.isEmpty())
        return fail(why);
    return raw;
}

} // namespace brindle
