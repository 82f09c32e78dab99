// The Group Info writers fed hostile values: the calendar (read back with libical),
// a table as CSV (read back by an RFC 4180 reader here) and the bookmark file (read
// back by the program's HTML reader) each give back the values they were given. The
// input is NUL-separated values: texts as the page readers leave them (cleanText) for
// the calendar and bookmarks, any text for the CSV cells.
#include "fuzz/fuzz_support.h"
#include "platform/html/html_page.h"
#include "sections/info/info_document.h"
#include "sections/info/info_files.h"

#include <libical/ical.h>

using namespace brindle;
using namespace brindle::info;

namespace {

// Eight parts: checkCsv uses all of them, eventOf uses values 0 to 3, and checkBookmarks uses
// value 0 and values 4 to 7.
constexpr int kValues = 8;

// RFC 4180: fields separated by ",", records by CR LF, quoted fields with "" for a quote.
QList<QStringList> readCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote is one quote character, so "a""b" reads as a"b.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

void checkCsv(const QStringList &values)
{
    // Three rows of 3, 2 and 3 cells. The expected table pads each row to 3 with empty cells, so
    // csvTable must write every row as wide as the widest.
    const QList<QStringList> rows{values.mid(0, 3), values.mid(3, 2), values.mid(5)};
    QList<QStringList> expected = rows;
    for (QStringList &row : expected) {
        while (row.size() < 3)
            row.append(QString());
    }
    const QByteArray csv = csvTable(rows);
    fuzz::require(readCsv(QString::fromUtf8(csv)) == expected, "the CSV reads back as the table", QString::fromUtf8(csv));
}

CalendarEvent eventOf(const QStringList &values, const uint8_t *data, size_t size)
{
    CalendarEvent event;
    event.title = cleanText(values.at(0));
    event.location = cleanText(values.at(1));
    event.notes = cleanText(values.at(2));
    // An unreadable date falls back to a fixed valid date, so the date check below always compares
    // a real date.
    event.date = readServiceDate(values.at(3));
    if (!event.date.isValid())
        event.date = QDate(2005, 3, 5);
    // The first input byte seeds the other fields. Byte 47 gives allDay false, a start of 23:47,
    // an end of 15:00, the zone "America/New_York", frequency 2, interval 4 and monthDay 15. Empty
    // input gives seed 0, which makes the event all-day with no zone.
    const unsigned seed = size > 0 ? data[0] : 0;
    event.allDay = seed % 5 == 0;
    event.start = QTime(int(seed % 24), int(seed % 60));
    event.end = QTime(int((seed / 3) % 24), 0);
    static const char *zones[] = {"", "UTC", "America/New_York", "Europe/London", "Asia/Kolkata"};
    event.zone = QLatin1String(zones[seed % 5]);
    event.repeat.frequency = Frequency(seed % 5);
    event.repeat.interval = 1 + int(seed % 4);
    event.repeat.monthDay = int(seed % 32);
    return event;
}

QString propertyText(icalcomponent *event, icalproperty_kind kind)
{
    // A missing property or value gives empty text, so a missing SUMMARY matches an empty title.
    icalproperty *property = icalcomponent_get_first_property(event, kind);
    if (!property)
        return {};
    const icalvalue *value = icalproperty_get_value(property);
    return value ? QString::fromUtf8(icalvalue_get_text(value)) : QString();
}

void checkCalendar(const CalendarEvent &event)
{
    QStringList skipped;
    const QByteArray ics = calendarFile({event}, QStringLiteral("VintageRadio@groups"), &skipped);
    const QString detail = QString::fromUtf8(ics);
    icalcomponent *calendar = icalparser_parse_string(ics.constData());
    fuzz::require(calendar != nullptr, "the calendar parses", detail);
    icalcomponent *vevent = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    // The event is either in the calendar or named in skipped, never both and never neither.
    fuzz::require((vevent != nullptr) == skipped.isEmpty(), "the event is in the calendar, or skipped", detail);
    if (!vevent) {
        // The parsed calendar is freed on both the early return and the normal path.
        icalcomponent_free(calendar);
        return;
    }
    fuzz::require(propertyText(vevent, ICAL_SUMMARY_PROPERTY) == event.title, "the title reads back", detail);
    fuzz::require(propertyText(vevent, ICAL_LOCATION_PROPERTY) == event.location, "the location reads back", detail);
    fuzz::require(propertyText(vevent, ICAL_DESCRIPTION_PROPERTY) == event.notes, "the notes read back", detail);
    const icaltimetype start = icalcomponent_get_dtstart(vevent);
    // Only the date is compared; start, end, zone and repeat are not read back.
    fuzz::require(QDate(start.year, start.month, start.day) == event.date, "the date reads back", detail);
    icalcomponent_free(calendar);
}

void checkBookmarks(const QStringList &values)
{
    LinkFolder top;
    LinkFolder sub;
    sub.name = cleanText(values.at(4));
    Link link;
    link.title = cleanText(values.at(5));
    // As the Links reader keeps them: fully encoded, so no control character is left.
    link.address = QUrl(values.at(6)).toString(QUrl::FullyEncoded);
    link.description = cleanText(values.at(7));
    sub.links.append(link);
    // The same link goes into the subfolder and into the top folder, so two addresses, two titles
    // and one folder heading are expected.
    top.folders.append(sub);
    top.links.append(link);
    // Value 0 is the bookmark file's title here; it is also the first CSV cell and the event
    // title.
    const QString file = QString::fromUtf8(bookmarkFile(top, cleanText(values.at(0))));
    const HtmlPage page(file);
    fuzz::require(page.linkTargets() == QStringList({link.address, link.address}), "the addresses read back", file);
    QStringList titles;
    QStringList folders;
    const QList<HtmlItem> items = page.items();
    // Each A or H3 tag is paired with the item after it: that item's text when it is text,
    // otherwise empty. A tag that is the last item is not counted.
    for (qsizetype i = 0; i + 1 < items.size(); ++i) {
        const bool text = items.at(i + 1).isText();
        if (items.at(i).isTag(QStringLiteral("A")))
            titles.append(text ? items.at(i + 1).text : QString());
        if (items.at(i).isTag(QStringLiteral("H3")))
            folders.append(text ? items.at(i + 1).text : QString());
    }
    fuzz::require(titles == QStringList({link.title, link.title}), "the titles read back", file);
    fuzz::require(folders == QStringList({sub.name}), "the folder name reads back", file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // parts always gives exactly kValues texts, so every at() below with an index up to 7 is in
    // range.
    const QStringList values = fuzz::parts(data, size, kValues);
    checkCsv(values);
    checkCalendar(eventOf(values, data, size));
    checkBookmarks(values);
    return 0;
}
