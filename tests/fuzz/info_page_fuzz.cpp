// The Group Info pages: every reader over the same page (home, links folder, list,
// poll, event, table and member pages). Each gives what it finds, with every text
// made safe to keep (no control character).
#include "fuzz/fuzz_support.h"
#include "sections/info/info_pages.h"

using namespace brindle;
using namespace brindle::info;

namespace {

// Newline is the only control character a kept text may hold; tab, CR and every other
// Other_Control character fail.
bool isClean(const QString &text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\n');
    });
}

void requireClean(const QString &text, const char *what, const QString &html)
{
    // The detail shows the page, then the offending text after an arrow.
    fuzz::require(isClean(text), what, html + QStringLiteral("\n-> ") + text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = fuzz::text(data, size);
    const QString group = QStringLiteral("VintageRadio");
    // A fixed address that is given as base to the links, list and table readers.
    const QUrl base(QStringLiteral("http://groups.yahoo.com/group/VintageRadio/links"));

    const GroupAbout about = readAbout(html);
    // Every label and value pair of the About fields is checked, not just the first.
    for (const auto &[label, value] : about.fields) {
        requireClean(label, "a field's label is clean text", html);
        requireClean(value, "a field's value is clean text", html);
    }
    // The links page is read with one known folder name, "Radios"; every link's title and
    // description and every folder name it reports must be clean.
    const LinksPage links = readLinksPage(html, base, group, {QStringLiteral("Radios")});
    for (const Link &link : links.links) {
        requireClean(link.title, "a link's title is clean text", html);
        requireClean(link.description, "a link's description is clean text", html);
    }
    for (const QString &folder : links.folders)
        requireClean(folder, "a folder name is clean text", html);
    // Only run: its result is not checked, so the list reader must merely not crash, as must
    // readMembers and readServiceDate below.
    readListPage(html, base, group, QStringLiteral("polls"), QStringLiteral("id"));
    const Poll poll = readPoll(html);
    requireClean(poll.question, "a poll's question is clean text", html);
    const CalendarEvent event = readEvent(html);
    requireClean(event.title, "an event's title is clean text", html);
    requireClean(event.location, "an event's location is clean text", html);
    // An event may have a start time or be all-day, but never both.
    fuzz::require(!event.start.isValid() || !event.allDay, "an all-day event has no start time", html);
    const TablePage table = readTablePage(html, base);
    for (const QStringList &row : table.rows) {
        for (const QString &cell : row)
            requireClean(cell, "a table cell is clean text", html);
    }
    // The member reader gets the table read from the same page, so it sees whatever rows the
    // fuzzed input produced.
    readMembers(table);
    // readServiceDate gets only the first 200 characters of the page.
    readServiceDate(html.left(200));
    return 0;
}
