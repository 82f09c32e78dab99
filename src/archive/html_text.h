#pragma once

#include <QString>

namespace brindle {

// The readable text of an HTML document or fragment, for lists and search: markup
// removed, character references resolved, scripts and styles left out, a line break
// for "<br>" and at the end of blocks (paragraphs, rows, list items, headings),
// runs of blank lines folded to one. Safe to call from any thread.
QString htmlBodyText(const QString &html);

} // namespace brindle
