#pragma once

#include <QString>

namespace brindle {

// A text from the archive (a subject, a sender, a file name) made safe to print as one
// tab-separated field of one line: tabs and line breaks (CR, LF, VT, FF, NEL, the
// line and paragraph separators) become a blank, every other control character (C0,
// DEL, C1: the escapes a terminal would obey) U+FFFD.
QString terminalField(QString text);

} // namespace brindle
