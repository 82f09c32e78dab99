// The message source through the real HTML engine: the text must come back exactly
// as the message was, blanks, tabs, entities and all.
#include "sections/messages/message_source.h"
#include "platform/htmltext/html_text.h"

#include <QString>
#include <gtest/gtest.h>

namespace brindle {
namespace {

// Escapes first, then turns each CRLF into <br>, so the breaks stay markup while the message's own
// <, > and & become entities that the engine must undo.
QString cellOf(const QString &raw)
{
    return raw.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
}

TEST(SourceText, TheEngineKeepsTheMessageExactly)
{
    // Folded header lines starting with a tab or a blank, doubled blanks, a tab, markup
    // characters, non-ASCII text and a signature line ending in a blank: all things a plain-text
    // conversion can lose.
    const QString raw = QStringLiteral(
        "Received: from unknown (66.218.66.216)\r\n"
        "\tby m3.grp.scd.yahoo.com with QMQP; Mon, 03 Feb 2003 18:02:00 +0000\r\n"
        "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n"
        " =?UTF-8?Q?_aus_M=C3=BCnchen?=\r\n"
        "From: \"O'Brien, Mary\" <mary@example.com>\r\n"
        "\r\n"
        "Two  blanks, a\ttab, <angle> & ampersand, caf\u00e9 \u65e5\u672c.\r\n"
        "    indented line\r\n"
        "\r\n"
        "-- \r\n"
        "signature\r\n");
    const QString text = withMailLineEnds(htmlToPlainText(preformattedSourceCell(cellOf(raw))));
    EXPECT_EQ(text.toStdString(), raw.toStdString());
}

TEST(SourceText, MarkupLineBreaksAfterBreaksAreNotText)
{
    // A newline right after <br> adds nothing; a bare newline elsewhere becomes one blank, and
    // doubled blanks stay.
    const QString cell = QStringLiteral("Subject: a<br>\n\tb<br>\r\n<br>\nbody  text\nmore<br>");
    EXPECT_EQ(withMailLineEnds(htmlToPlainText(preformattedSourceCell(cell))).toStdString(),
              std::string("Subject: a\r\n\tb\r\n\r\nbody  text more\r\n"));
}

} // namespace
} // namespace brindle
