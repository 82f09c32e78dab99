/*
 * Turns parsed HTML items into readable plain text. htmlBodyText parses a whole document with
 * HtmlPage and passes every item to itemsText. itemsText walks tags and texts in order, keeping
 * nesting counters for hidden elements and preformatted blocks, and then tidies spaces and blank
 * lines in the result.
 */
#include "archive/html_text.h"

#include "platform/html/html_page.h"

#include <QRegularExpression>
#include <QSet>

namespace brindle {

namespace {

bool endsLine(const QString &tag)
{
    static const QSet<QString> blocks = {
        QStringLiteral("BR"), QStringLiteral("/P"), QStringLiteral("/DIV"), QStringLiteral("/TR"),
        QStringLiteral("/LI"), QStringLiteral("/H1"), QStringLiteral("/H2"), QStringLiteral("/H3"),
        QStringLiteral("/H4"), QStringLiteral("/H5"), QStringLiteral("/H6"), QStringLiteral("/PRE"),
        QStringLiteral("/BLOCKQUOTE"), QStringLiteral("/TABLE"), QStringLiteral("HR"), QStringLiteral("/TITLE"),
    };
    return blocks.contains(tag);
}

bool hidesText(const QString &tag)
{
    return tag == QLatin1String("SCRIPT") || tag == QLatin1String("STYLE") || tag == QLatin1String("TITLE")
        || tag == QLatin1String("HEAD");
}

} // namespace

QString htmlBodyText(const QString &html)
{
    const QList<HtmlItem> items = HtmlPage(html).items();
    return itemsText(items, 0, items.size());
}

// Tag names are matched in upper case, with closing tags carrying a leading '/'. The to bound is
// clamped to items.size(). Both counters stop at zero, so a stray closing tag cannot push them
// negative and affect later text.
QString itemsText(const QList<HtmlItem> &items, qsizetype from, qsizetype to)
{
    static const QRegularExpression whiteSpace(QStringLiteral("[ \\t\\r\\n\\f]+"));
    QString text;
    int hidden = 0;
    int preformatted = 0;
    for (qsizetype i = from; i < std::min(to, items.size()); ++i) {
        const HtmlItem &item = items.at(i);
        if (item.isText()) {
            if (hidden == 0)
                text += preformatted > 0 ? item.text : QString(item.text).replace(whiteSpace, QStringLiteral(" "));
            continue;
        }
        if (item.name == QLatin1String("PRE"))
            ++preformatted;
        else if (item.name == QLatin1String("/PRE"))
            preformatted = std::max(0, preformatted - 1);
        if (hidesText(item.name))
            ++hidden;
        else if (item.name.startsWith(QLatin1Char('/')) && hidesText(item.name.mid(1)))
            hidden = std::max(0, hidden - 1);
        else if (hidden == 0 && endsLine(item.name))
            text += QLatin1Char('\n');
        else if (hidden == 0 && (item.name == QLatin1String("/TD") || item.name == QLatin1String("/TH")))
            text += QLatin1Char('\t');
    }
    // These steps run on the whole result, so leading blanks are removed from lines inside PRE
    // too. For example "a\n\n\n\n  b" becomes "a\n\nb".
    text.replace(QChar(0x00a0), QLatin1Char(' '));
    static const QRegularExpression lineStart(QStringLiteral("\\n[ \\t]+"));
    static const QRegularExpression blankLines(QStringLiteral("\\n{3,}"));
    text.replace(lineStart, QStringLiteral("\n"));
    text.replace(blankLines, QStringLiteral("\n\n"));
    return text.trimmed();
}

} // namespace brindle
