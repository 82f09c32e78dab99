/*
 * Converts an HTML fragment to plain text through a new QTextDocument on each call.
 */
#include "platform/htmltext/html_text.h"

#include <QTextDocument>

namespace brindle {

QString htmlToPlainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace brindle
