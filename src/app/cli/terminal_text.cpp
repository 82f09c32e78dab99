/*
 * Rewrites every character of a text in place so it prints as a single field on a single line.
 */
#include "app/cli/terminal_text.h"

namespace brindle {

namespace {

// A tab counts as a break because it would split a tab-separated field.
bool breaksTheLine(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x85: // NEL
        return true;
    default:
        return c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
    }
}

} // namespace

QString terminalField(QString text)
{
    for (QChar &c : text) {
        if (breaksTheLine(c))
            c = QLatin1Char(' ');
        else if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace brindle
