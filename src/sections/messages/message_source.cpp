/*
 * Turns the HTML of a message's source cell into preformatted markup, and gives text mail line
 * ends. Both are plain text rewrites with precompiled patterns.
 */
#include "sections/messages/message_source.h"

#include <QRegularExpression>

namespace brindle {

QString preformattedSourceCell(const QString &cellHtml)
{
    static const QRegularExpression breakThenNewline(QStringLiteral("(<br\\s*/?>)(\\r\\n|\\n|\\r)"),
                                                     QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression newline(QStringLiteral("\\r\\n|\\n|\\r"));
    QString html = cellHtml;
    html.replace(breakThenNewline, QStringLiteral("\\1"));
    html.replace(newline, QStringLiteral(" "));
    return QStringLiteral("<pre>") + html + QStringLiteral("</pre>");
}

QString withMailLineEnds(const QString &text)
{
    // "\r\n" is tried first, so a CR LF pair counts as one line end and never becomes two.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\n|\\r"));
    QString result = text;
    return result.replace(lineEnd, QStringLiteral("\r\n"));
}

} // namespace brindle
