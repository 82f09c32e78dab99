// The "My Groups" pages: the group names a page links and the number of its pages.
#include "fuzz/fuzz_support.h"
#include "session/my_groups_reader.h"

using namespace brindle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = fuzz::text(data, size);
    const QStringList names = MyGroupsReader::parseGroupLinks(html);
    for (const QString &name : names)
        fuzz::require(!name.isEmpty() && !name.contains(QLatin1Char('.')), "a group name is neither empty nor dotted", html);
    QStringList unique = names;
    fuzz::require(unique.removeDuplicates() == 0, "each name is listed once", html);
    const int pages = MyGroupsReader::pageCount(html, QLatin1Char('&'));
    MyGroupsReader::pageCount(html, QLatin1Char(';'));
    fuzz::require(pages >= -1, "the page count is a page number or -1", html);
    return 0;
}
