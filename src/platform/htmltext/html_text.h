#pragma once

#include <QString>

namespace brindle {

// The plain text of an HTML fragment's body: markup removed, character entities
// resolved, "<br>" and block ends as line breaks, a non-breaking space as a blank.
// Safe to call from any thread of a program that has a QGuiApplication: the text
// document behind it crashes on some markup without one.
QString htmlToPlainText(const QString &html);

} // namespace brindle
