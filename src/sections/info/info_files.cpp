/*
 * Turns parsed Group Info data into file bytes: JSON for the about fields, links and polls, a
 * Netscape bookmark page for the links, an iCalendar file built with libical, and CSV for tables
 * and members. Link folders are walked recursively, each folder nesting its subfolders, both for
 * the JSON and for the bookmark page. The calendar writer first gathers each named zone with its
 * earliest event day, emits one trimmed VTIMEZONE per zone, then adds a VEVENT per writable event.
 * The calendar tree is owned by a unique_ptr that frees it when the function returns.
 */
#include "sections/info/info_files.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <libical/ical.h>

#include <memory>

namespace brindle::info {

namespace {

// A parsed date wins as "YYYY-MM-DD"; otherwise the shown text is kept, and an empty text becomes
// JSON null, so a poll with no "Closes" value gets "closes": null.
QJsonValue dateValue(const QDate &date, const QString &shown)
{
    if (date.isValid())
        return date.toString(Qt::ISODate);
    return shown.isEmpty() ? QJsonValue() : QJsonValue(shown);
}

// Recurses into each subfolder; the caller inserts the child's "name", so the top folder, which
// has no name, gets no "name" key.
QJsonObject linksObject(const LinkFolder &folder)
{
    QJsonArray links;
    for (const Link &link : folder.links)
        links.append(QJsonObject{{"title", link.title}, {"address", link.address}, {"description", link.description},
                                 {"poster", link.poster},
                                 {"date", link.date.isValid() ? QJsonValue(link.date.toString(Qt::ISODate)) : QJsonValue()},
                                 {"dateShown", link.dateText}});
    QJsonArray folders;
    for (const LinkFolder &sub : folder.folders) {
        QJsonObject o = linksObject(sub);
        o.insert(QStringLiteral("name"), sub.name);
        folders.append(o);
    }
    return QJsonObject{{"links", links}, {"folders", folders}};
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Writes one <DL> level with subfolders before links, each level indented four spaces deeper:
// top-level items get four spaces, items of a subfolder eight.
void bookmarkFolder(const LinkFolder &folder, const QString &indent, QString &out)
{
    out += indent + QStringLiteral("<DL><p>\n");
    for (const LinkFolder &sub : folder.folders) {
        out += indent + QStringLiteral("    <DT><H3>") + escaped(sub.name) + QStringLiteral("</H3>\n");
        bookmarkFolder(sub, indent + QStringLiteral("    "), out);
    }
    for (const Link &link : folder.links) {
        out += indent + QStringLiteral("    <DT><A HREF=\"") + escaped(link.address) + QLatin1Char('"');
        // ADD_DATE is seconds since 1970 at the UTC start of the link's day, e.g. 1970-01-02 gives
        // 86400.
        if (link.date.isValid())
            out += QStringLiteral(" ADD_DATE=\"%1\"").arg(link.date.startOfDay(QTimeZone::utc()).toSecsSinceEpoch());
        out += QLatin1Char('>') + escaped(link.title) + QStringLiteral("</A>\n");
        // Line breaks become <BR> after escaping, so the tag itself is not escaped and the <DD>
        // stays on one line.
        if (!link.description.isEmpty())
            out += indent + QStringLiteral("    <DD>") + escaped(link.description).replace(QLatin1Char('\n'), QStringLiteral("<BR>"))
                + QLatin1Char('\n');
    }
    out += indent + QStringLiteral("</DL><p>\n");
}

// --- calendar

struct ComponentFree {
    // Lets Component free the calendar and every component added to it once it goes out of scope.
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// A DATE value (no time, no zone), used for all-day starts and ends.
icaltimetype dayOf(const QDate &date)
{
    icaltimetype t = icaltime_null_date();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    return t;
}

// Seconds stay zero; a null zone gives a floating local time with neither TZID nor UTC marker.
icaltimetype timeOf(const QDate &date, const QTime &time, const icaltimezone *zone)
{
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.zone = zone;
    return t;
}

// The zone's start and end of a timed event; an offset-free local time when the zone
// is unknown.
const icaltimezone *zoneOf(const QString &name)
{
    // "UTC" is the name readZone gives for UTC, GMT and Z.
    if (name == QLatin1String("UTC"))
        return icaltimezone_get_utc_timezone();
    if (name.isEmpty())
        return nullptr;
    // Other names are looked up in libical's built-in zone set; an unknown name yields null, and
    // the event's times are then floating.
    return icaltimezone_get_builtin_timezone(name.toUtf8().constData());
}



// A time in a named zone refers to its VTIMEZONE by the zone's own name.
icalproperty *withZone(icalproperty *property, const icaltimezone *zone, const QString &name)
{
    // UTC times are written with a Z rather than a TZID, and floating times carry neither, so only
    // named zones get the parameter.
    if (zone && zone != icaltimezone_get_utc_timezone())
        icalproperty_set_parameter(property, icalparameter_new_tzid(name.toUtf8().constData()));
    return property;
}

// The zone's VTIMEZONE, named as the events name it, with the rules from the year of
// its first event on (libical's copy reaches back to the zone's first record).
icalcomponent *zoneComponent(const icaltimezone *zone, const QString &name, const QDate &first)
{
    // Cloned so the calendar owns its own copy; the built-in component stays with libical's zone.
    icalcomponent *component = icalcomponent_new_clone(icaltimezone_get_component(const_cast<icaltimezone *>(zone)));
    // Renamed to the event's zone text, so the TZID parameters on the events match this VTIMEZONE.
    if (icalproperty *tzid = icalcomponent_get_first_property(component, ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(tzid, name.toUtf8().constData());
    // Midnight UTC on 1 January of the first event's year; truncation drops the rules before it,
    // and the null end time keeps all later ones.
    icaltimetype start = dayOf(QDate(first.year(), 1, 1));
    start.is_date = 0;
    start.zone = icaltimezone_get_utc_timezone();
    icaltimezone_truncate_vtimezone(component, start, icaltime_null_time(), 0);
    return component;
}

void addTimes(icalcomponent *vevent, const CalendarEvent &event)
{
    // All-day or timeless events get a DATE start and an exclusive end on the next day: an event
    // on 2024-03-05 ends 2024-03-06.
    if (event.allDay || !event.start.isValid()) {
        icalcomponent_add_property(vevent, icalproperty_new_dtstart(dayOf(event.date)));
        icalcomponent_add_property(vevent, icalproperty_new_dtend(dayOf(event.date.addDays(1))));
        return;
    }
    const icaltimezone *zone = zoneOf(event.zone);
    icalcomponent_add_property(vevent, withZone(icalproperty_new_dtstart(timeOf(event.date, event.start, zone)), zone, event.zone));
    // Without a readable end no DTEND is written.
    if (event.end.isValid()) {
        // An end before the start is on the next day.
        const QDate endDay = event.end < event.start ? event.date.addDays(1) : event.date;
        icalcomponent_add_property(vevent, withZone(icalproperty_new_dtend(timeOf(endDay, event.end, zone)), zone, event.zone));
    }
}

void addRepeat(icalcomponent *vevent, const Repeat &repeat)
{
    if (repeat.frequency == Frequency::None)
        return;
    icalrecurrencetype rule;
    // Starts from a rule with every part unset, so only the frequency, interval and optional month
    // day are written.
    icalrecurrencetype_clear(&rule);
    switch (repeat.frequency) {
    case Frequency::Daily: rule.freq = ICAL_DAILY_RECURRENCE; break;
    case Frequency::Weekly: rule.freq = ICAL_WEEKLY_RECURRENCE; break;
    case Frequency::Monthly: rule.freq = ICAL_MONTHLY_RECURRENCE; break;
    case Frequency::Yearly: rule.freq = ICAL_YEARLY_RECURRENCE; break;
    case Frequency::None: return;
    }
    rule.interval = short(repeat.interval);
    if (repeat.monthDay > 0) {
        // The month-day list ends at the ICAL_RECURRENCE_ARRAY_MAX marker, so a single BYMONTHDAY
        // is written, e.g. 15 gives BYMONTHDAY=15.
        rule.by_month_day[0] = short(repeat.monthDay);
        rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    icalcomponent_add_property(vevent, icalproperty_new_rrule(rule));
}

// Properties are added in a fixed order: UID, DTSTAMP, SUMMARY, times, RRULE, then LOCATION and
// DESCRIPTION only when not empty.
icalcomponent *vevent(const CalendarEvent &event, const QString &uid, const icaltimetype &stamp)
{
    icalcomponent *vevent = icalcomponent_new_vevent();
    icalcomponent_add_property(vevent, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(vevent, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(vevent, icalproperty_new_summary(event.title.toUtf8().constData()));
    addTimes(vevent, event);
    addRepeat(vevent, event.repeat);
    if (!event.location.isEmpty())
        icalcomponent_add_property(vevent, icalproperty_new_location(event.location.toUtf8().constData()));
    if (!event.notes.isEmpty())
        icalcomponent_add_property(vevent, icalproperty_new_description(event.notes.toUtf8().constData()));
    return vevent;
}

// A field without a comma, quote, CR or LF is written as is; otherwise quotes are doubled and the
// field wrapped: a"b becomes "a""b".
QString csvField(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n'))
        && !field.contains(QLatin1Char('\r')))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// libical writes the years 1 to 3000 only (anything later comes out as a null date), and
// an all-day event ends on the next day.
bool writableDate(const QDate &date)
{
    // An invalid date also fails here, so events with unreadable dates are skipped.
    return date.isValid() && date.year() >= 1 && date.year() < 3000;
}

} // namespace

// Counts the links of this folder and of all its subfolders, recursively; folders themselves are
// not counted.
int LinkFolder::linkCount() const
{
    int count = int(links.size());
    for (const LinkFolder &folder : folders)
        count += folder.linkCount();
    return count;
}

QByteArray aboutJson(const GroupAbout &about)
{
    QJsonArray fields;
    for (const auto &[label, value] : about.fields)
        fields.append(QJsonObject{{"label", label}, {"value", value}});
    return QJsonDocument(QJsonObject{{"fields", fields}, {"description", about.description}}).toJson();
}

QByteArray linksJson(const LinkFolder &top)
{
    return QJsonDocument(linksObject(top)).toJson();
}

QByteArray bookmarkFile(const LinkFolder &top, const QString &title)
{
    // Both %1 places receive the same escaped title.
    QString out = QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                                 "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                                 "<TITLE>%1</TITLE>\n<H1>%1</H1>\n").arg(escaped(title));
    bookmarkFolder(top, QString(), out);
    return out.toUtf8();
}

QByteArray pollsJson(const QList<Poll> &polls)
{
    QJsonArray list;
    for (const Poll &poll : polls) {
        QJsonArray choices;
        for (const PollChoice &choice : poll.choices)
            choices.append(QJsonObject{{"text", choice.text},
                                       {"votes", choice.votes ? QJsonValue(*choice.votes) : QJsonValue()},
                                       {"votesShown", choice.votesText}});
        list.append(QJsonObject{{"question", poll.question}, {"choices", choices}, {"createdBy", poll.createdBy},
                                {"created", dateValue(poll.createdDate, poll.created)},
                                {"closes", dateValue(poll.closesDate, poll.closes)},
                                {"closed", dateValue(poll.closedDate, poll.closed)}});
    }
    return QJsonDocument(list).toJson();
}

QByteArray calendarFile(const QList<CalendarEvent> &events, const QString &uidBase, QStringList *skipped,
                        std::optional<qint64> stamp)
{
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Brindle//Group Info//EN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    // A given stamp is read as UTC seconds; without one the current time is used, so two runs then
    // differ only in DTSTAMP.
    const icaltimetype stamped = stamp ? icaltime_from_timet_with_zone(time_t(*stamp), 0, icaltimezone_get_utc_timezone())
                                       : icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    // Only timed events with a writable date and a known non-UTC zone are gathered; zones keep
    // first-seen order, each with its earliest event day.
    QList<std::pair<QString, QDate>> zones; // each named zone and its first event's day
    for (const CalendarEvent &event : events) {
        const icaltimezone *zone = event.allDay || !writableDate(event.date) ? nullptr : zoneOf(event.zone);
        if (!zone || zone == icaltimezone_get_utc_timezone())
            continue;
        auto known = std::find_if(zones.begin(), zones.end(), [&](const auto &z) { return z.first == event.zone; });
        if (known == zones.end())
            zones.append({event.zone, event.date});
        else
            known->second = std::min(known->second, event.date);
    }
    // VTIMEZONEs go before the events that refer to them.
    for (const auto &[name, first] : zones)
        icalcomponent_add_component(calendar.get(), zoneComponent(zoneOf(name), name, first));
    // The index loop numbers UIDs by position from 1: the third event with uidBase "x" gets "3.x",
    // and skipped events still use up their number.
    for (int i = 0; i < events.size(); ++i) {
        const CalendarEvent &event = events.at(i);
        if (!writableDate(event.date)) {
            if (skipped)
                skipped->append(event.title);
            continue;
        }
        icalcomponent_add_component(calendar.get(), vevent(event, QStringLiteral("%1.%2").arg(i + 1).arg(uidBase), stamped));
    }
    // The reentrant call returns a buffer the caller owns; it is freed once copied into the
    // QByteArray.
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray bytes(text);
    free(text);
    return bytes;
}

QByteArray csvTable(const QList<QStringList> &rows)
{
    // Width of the widest row; shorter rows are padded with empty fields, so rows of 3 and 1 cells
    // give "a,b,c" and "d,,".
    qsizetype width = 0;
    for (const QStringList &row : rows)
        width = std::max(width, row.size());
    QByteArray out;
    for (QStringList row : rows) {
        while (row.size() < width)
            row.append(QString());
        QStringList fields;
        for (const QString &cell : row)
            fields.append(csvField(cell));
        // Every row, the last included, ends in CRLF; no rows give empty output.
        out += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return out;
}

QByteArray membersCsv(const QList<Member> &members)
{
    // The header row comes first, then one row per member in the list's order.
    QList<QStringList> rows{{"ID", "Name", "Joined", "Role", "E-mail"}};
    for (const Member &m : members)
        rows.append({m.id, m.name, m.joined, m.role, m.email});
    return csvTable(rows);
}

} // namespace brindle::info
