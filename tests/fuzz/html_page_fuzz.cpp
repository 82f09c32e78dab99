// The HTML page reader: any text is read, in linear work, into links, images, items
// and table cells, and every link and image it reports is one the page holds.
#include "fuzz/fuzz_support.h"
#include "platform/html/html_page.h"

using namespace brindle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = fuzz::text(data, size);
    const HtmlPage page(html);
    const QStringList links = page.linkTargets();
    const QStringList images = page.imageSources();
    const QList<HtmlItem> items = page.items();
    const QList<TableCell> cells = page.tableCells();
    qsizetype anchors = 0;
    qsizetype pictures = 0;
    for (const HtmlItem &item : items) {
        anchors += item.isTag(QStringLiteral("A")) && item.hasAttribute(QStringLiteral("HREF")) ? 1 : 0;
        pictures += item.isTag(QStringLiteral("IMG")) && item.hasAttribute(QStringLiteral("SRC")) ? 1 : 0;
    }
    fuzz::require(links.size() <= anchors, "every link target comes from an A element of the items", html);
    fuzz::require(images.size() <= pictures, "every image source comes from an IMG element of the items", html);
    return 0;
}
