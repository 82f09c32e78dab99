#pragma once

#include <QList>
#include <QString>

namespace brindle {

// The readable text of an HTML document or fragment, for lists and search: markup
// removed, character references resolved, scripts and styles left out, a line break
// for "<br>" and at the end of blocks (paragraphs, rows, list items, headings),
// runs of blank lines folded to one. Safe to call from any thread.
QString htmlBodyText(const QString &html);

struct HtmlItem;

// The same for a part of a page already read as tags and texts: items[from, to).
QString itemsText(const QList<HtmlItem> &items, qsizetype from, qsizetype to);

} // namespace brindle
