// The HTML-to-text helpers: Qt's text document for fragments (message source cells)
// and the archive's own reader for lists and search. Any markup gives text.
#include "archive/html_text.h"
#include "fuzz/fuzz_support.h"
#include "platform/htmltext/html_text.h"

using namespace brindle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = fuzz::text(data, size);
    htmlToPlainText(html);
    const QString text = htmlBodyText(html);
    fuzz::require(!text.contains(QStringLiteral("\n\n\n")), "runs of blank lines are folded to one", html);
    return 0;
}
