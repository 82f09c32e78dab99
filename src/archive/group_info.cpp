/*
 * Reads a group's Group Info files into a GroupInfoListing and renders that listing as the HTML
 * sections of the group page. readGroupInfo walks the group's Info folders in turn and reads
 * about.json, links.json, polls.json, calendar.ics and the database CSV files. Each read goes
 * through readInfoFile, which marks the listing present, keeps the newest modification time and
 * notes files it cannot read. A later folder replaces the description, links tree, polls and
 * events of an earlier one, while fields, the flat link list and tables accumulate.
 * groupInfoSections then builds five sections from the listing, escaping every text it places in
 * the page.
 */
#include "archive/group_info.h"

#include "archive/archive_scan.h"
#include "common/section.h"
#include "platform/files/safe_path.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUrl>

#include <libical/ical.h>

#include <algorithm>

namespace brindle {

namespace {

// Largest Group Info file read; a larger one is reported, not shown.
constexpr qint64 kLargestFile = 64LL * 1024 * 1024;

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Percent-encodes each name but keeps the slashes: "Info/My Group/links.html" becomes
// "Info/My%20Group/links.html".
QString encodedPath(const QString &path)
{
    QStringList names = path.split(QLatin1Char('/'));
    for (QString &name : names)
        name = QString::fromLatin1(QUrl::toPercentEncoding(name));
    return names.join(QLatin1Char('/'));
}

// The file's bytes; nothing, with a problem noted, when it cannot be read.
QByteArray readInfoFile(const QString &root, const QString &relative, GroupInfoListing &info)
{
    // A path SafePath refuses and a missing file both return nothing without a problem; only an
    // oversize or unopenable file is reported.
    const SafePath path = SafePath::belowRelative(root, relative);
    if (!path.isValid() || !QFileInfo::exists(path.path()))
        return {};
    QFile file(path.path());
    if (QFileInfo(file).size() > kLargestFile || !file.open(QIODevice::ReadOnly)) {
        info.problems.append(QStringLiteral("%1: cannot be read").arg(relative));
        return {};
    }
    // Set for any file that opens, even an empty one, so groupInfoSections shows the sections
    // though nothing was found.
    info.present = true;
    info.newest = std::max(info.newest, QFileInfo(file).lastModified().toMSecsSinceEpoch());
    return file.readAll();
}

// An unread or empty file gives a null document without a problem; bad JSON gives a null document
// and a problem with the parser's message. Either way object() and array() are empty, so callers
// keep what they had.
QJsonDocument readJson(const QString &root, const QString &relative, GroupInfoListing &info)
{
    const QByteArray bytes = readInfoFile(root, relative, info);
    if (bytes.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (doc.isNull())
        info.problems.append(QStringLiteral("%1: %2").arg(relative, error.errorString()));
    return doc;
}

// Depth first, a folder's own links before its subfolders'; the path grows by "/" per level, so
// links of Tools inside Dev get "Dev/Tools". toString(default) falls back to dateShown when date
// is absent or not a string.
void flattenLinks(const QJsonObject &folder, const QString &path, QList<InfoLink> &out)
{
    for (const QJsonValue &value : folder[QStringLiteral("links")].toArray()) {
        const QJsonObject link = value.toObject();
        out.append({link["title"].toString(), link["address"].toString(), link["description"].toString(),
                    link["poster"].toString(), link["date"].toString(link["dateShown"].toString()), path});
    }
    for (const QJsonValue &value : folder[QStringLiteral("folders")].toArray()) {
        const QJsonObject sub = value.toObject();
        const QString name = sub["name"].toString();
        flattenLinks(sub, path.isEmpty() ? name : path + QLatin1Char('/') + name, out);
    }
}

QString icalText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Zero-padded hours and minutes: 9 and 5 give "09:05".
QString clockText(const icaltimetype &t)
{
    return QStringLiteral("%1:%2").arg(t.hour, 2, 10, QLatin1Char('0')).arg(t.minute, 2, 10, QLatin1Char('0'));
}

// UTC for a UTC time, else the TZID parameter of the start property; empty for a floating time
// without one.
QString zoneOf(icalproperty *property, const icaltimetype &t)
{
    if (icaltime_is_utc(t))
        return QStringLiteral("UTC");
    icalparameter *tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return tzid ? icalText(icalparameter_get_tzid(tzid)) : QString();
}

// Only daily, weekly, monthly and yearly rules are worded; any other frequency gives plain
// "repeats".
QString repeatsText(icalproperty *property)
{
    if (!property)
        return {};
    const icalrecurrencetype rule = icalproperty_get_rrule(property);
    static const QList<std::pair<icalrecurrencetype_frequency, QString>> units{
        {ICAL_DAILY_RECURRENCE, "day"}, {ICAL_WEEKLY_RECURRENCE, "week"},
        {ICAL_MONTHLY_RECURRENCE, "month"}, {ICAL_YEARLY_RECURRENCE, "year"}};
    QString unit;
    for (const auto &[frequency, name] : units)
        if (rule.freq == frequency)
            unit = name;
    if (unit.isEmpty())
        return QStringLiteral("repeats");
    // An interval of 2 on a weekly rule gives "every 2 weeks"; 0 or 1 gives "every week".
    QString text = rule.interval > 1 ? QStringLiteral("every %1 %2s").arg(rule.interval).arg(unit)
                                     : QStringLiteral("every %1").arg(unit);
    // ICAL_RECURRENCE_ARRAY_MAX in the first slot marks an empty list; only the first month day is
    // shown, so BYMONTHDAY=5 gives "every month on day 5".
    if (rule.by_month_day[0] != ICAL_RECURRENCE_ARRAY_MAX)
        text += QStringLiteral(" on day %1").arg(rule.by_month_day[0]);
    return text;
}

// Day and time come from DTSTART; a date-only start leaves time empty, which the calendar shows as
// all day. The end clock and the start's zone are appended, e.g. "19:30 - 21:30 UTC". Without
// DTSTART both stay empty.
InfoEvent eventOf(icalcomponent *vevent)
{
    InfoEvent event;
    event.title = icalText(icalcomponent_get_summary(vevent));
    event.location = icalText(icalcomponent_get_location(vevent));
    event.notes = icalText(icalcomponent_get_description(vevent));
    if (icalproperty *start = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY)) {
        const icaltimetype t = icalproperty_get_dtstart(start);
        event.day = QDate(t.year, t.month, t.day).toString(Qt::ISODate);
        if (!t.is_date) {
            event.time = clockText(t);
            if (icalproperty *end = icalcomponent_get_first_property(vevent, ICAL_DTEND_PROPERTY))
                event.time += QStringLiteral(" - ") + clockText(icalproperty_get_dtend(end));
            const QString zone = zoneOf(start, t);
            if (!zone.isEmpty())
                event.time += QLatin1Char(' ') + zone;
        }
    }
    event.repeats = repeatsText(icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY));
    return event;
}

QList<InfoEvent> readEvents(const QByteArray &bytes)
{
    QList<InfoEvent> events;
    // The bytes are read as a NUL-terminated string; unparsable input yields no events.
    icalcomponent *calendar = icalparser_parse_string(bytes.constData());
    if (!calendar)
        return events;
    for (icalcomponent *c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
        events.append(eventOf(c));
    // Freed only after every event was copied into QStrings.
    icalcomponent_free(calendar);
    // ISO days sort by date as text; within a day an all-day event (empty time) comes first, and
    // the stable sort keeps file order for equal keys.
    std::stable_sort(events.begin(), events.end(), [](const InfoEvent &a, const InfoEvent &b) {
        return std::tie(a.day, a.time) < std::tie(b.day, b.time);
    });
    return events;
}

// Builds a GroupFolders holding only folder/database, so sectionFiles walks that folder alone, to
// any depth, under its rules for hidden names and links.
void readTables(const QString &root, const QString &folder, GroupInfoListing &info)
{
    const SafePath database = SafePath::belowRelative(root, folder + QStringLiteral("/database"));
    if (!database.isValid())
        return;
    QList<StoredFile> files;
    GroupFolders only{QString(), {{Section::Info, {folder + QStringLiteral("/database")}}}};
    for (const StoredFile &file : sectionFiles(root, only, Section::Info)) {
        if (!file.path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            continue;
        InfoTable table;
        table.file = file.path;
        // The last path name without its four-character extension: "db/Members.CSV" gives
        // "Members".
        table.name = file.path.section(QLatin1Char('/'), -1).chopped(4);
        // The header plus kShownTableRows rows are kept and every row is counted. A header and 25
        // rows give 26, so rowCount is 25; an empty or unread file gives 0 either way.
        table.rows = readCsv(readInfoFile(root, file.path, info), kShownTableRows + 1, &table.rowCount);
        table.rowCount = std::max<qsizetype>(0, table.rowCount - 1);
        info.tables.append(table);
    }
    // Sorted after each folder, over all tables gathered so far, by name without regard to case.
    std::sort(info.tables.begin(), info.tables.end(),
              [](const InfoTable &a, const InfoTable &b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
}

// --- the page

bool isWebAddress(const QString &address)
{
    // Only http, https, ftp and mailto addresses become links; linkItem shows any other address as
    // plain title.
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp")
        || scheme == QLatin1String("mailto");
}

QString multiline(const QString &text)
{
    // Escapes first so the inserted <br> tags stay markup.
    return escaped(text).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString aboutSection(const GroupInfoListing &info)
{
    // The section is emitted even when it has neither description nor fields.
    QString html = QStringLiteral("<section id=\"about\">\n<h2>About the group</h2>\n");
    if (!info.description.isEmpty())
        html += QStringLiteral("<p class=\"description\">%1</p>\n").arg(multiline(info.description));
    if (!info.fields.isEmpty()) {
        html += QStringLiteral("<table class=\"fields\">\n");
        for (const auto &[label, value] : info.fields)
            html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(escaped(label), escaped(value));
        html += QStringLiteral("</table>\n");
    }
    return html + QStringLiteral("</section>\n");
}

QString linkItem(const QJsonObject &link)
{
    const QString address = link["address"].toString();
    const QString title = escaped(link["title"].toString());
    QString html = isWebAddress(address)
        ? QStringLiteral("<li><a href=\"%1\" rel=\"noreferrer\">%2</a>").arg(escaped(address), title)
        : QStringLiteral("<li>%1").arg(title);
    QStringList about;
    if (!link["description"].toString().isEmpty())
        about.append(escaped(link["description"].toString()));
    if (!link["poster"].toString().isEmpty())
        about.append(QStringLiteral("posted by %1").arg(escaped(link["poster"].toString())));
    // Same fallback as flattenLinks: dateShown when date is absent or not a string.
    const QString date = link["date"].toString(link["dateShown"].toString());
    if (!date.isEmpty())
        about.append(escaped(date));
    if (!about.isEmpty())
        html += QStringLiteral(" <span class=\"note\">%1</span>").arg(about.join(QStringLiteral(" \u00b7 ")));
    return html + QStringLiteral("</li>\n");
}

// Recursive; in each folder the subfolders come before its links, the reverse of the order
// flattenLinks lists them.
QString linkTree(const QJsonObject &folder)
{
    QString html = QStringLiteral("<ul class=\"tree\">\n");
    for (const QJsonValue &value : folder["folders"].toArray()) {
        const QJsonObject sub = value.toObject();
        html += QStringLiteral("<li class=\"folder\"><span>%1/</span>\n%2</li>\n").arg(escaped(sub["name"].toString()), linkTree(sub));
    }
    for (const QJsonValue &value : folder["links"].toArray())
        html += linkItem(value.toObject());
    return html + QStringLiteral("</ul>\n");
}

QString linksSection(const GroupInfoListing &info, const QString &root)
{
    QString html = QStringLiteral("<section id=\"links\">\n<h2>Links</h2>\n");
    // Decided by the flattened list, so a links tree of only empty folders shows as no links.
    if (info.linkList.isEmpty())
        return html + QStringLiteral("<p class=\"note\">No links archived.</p>\n</section>\n");
    if (!info.bookmarkFile.isEmpty())
        html += QStringLiteral("<p><a href=\"%1\">Bookmark file</a> (a browser imports it)</p>\n")
                    .arg(escaped(root + encodedPath(info.bookmarkFile)));
    return html + linkTree(info.links) + QStringLiteral("</section>\n");
}

QString pollsSection(const GroupInfoListing &info)
{
    QString html = QStringLiteral("<section id=\"polls\">\n<h2>Polls</h2>\n");
    if (info.polls.isEmpty())
        return html + QStringLiteral("<p class=\"note\">No polls archived.</p>\n</section>\n");
    for (const QJsonValue &value : info.polls) {
        const QJsonObject poll = value.toObject();
        // The meters share one scale, the sum of votes with negatives counted as 0. Choices of 3
        // and 1 votes give max 4; with no votes max is raised to 1 so the meter keeps a positive
        // range.
        qint64 total = 0;
        for (const QJsonValue &choice : poll["choices"].toArray())
            total += std::max<qint64>(0, choice["votes"].toInteger());
        html += QStringLiteral("<div class=\"poll\">\n<h3>%1</h3>\n<table>\n").arg(escaped(poll["question"].toString()));
        for (const QJsonValue &choice : poll["choices"].toArray()) {
            const QJsonValue votes = choice["votes"];
            // A JSON null count shows the votesShown text instead, while its meter reads 0.
            const QString shown = votes.isNull() ? choice["votesShown"].toString() : QString::number(votes.toInteger());
            html += QStringLiteral("<tr><td>%1</td><td><meter min=\"0\" max=\"%2\" value=\"%3\"></meter></td>"
                                   "<td class=\"number\">%4</td></tr>\n")
                        .arg(escaped(choice["text"].toString()))
                        .arg(std::max<qint64>(total, 1))
                        .arg(std::max<qint64>(0, votes.toInteger()))
                        .arg(escaped(shown));
        }
        QStringList about;
        // Notes in fixed order, each only when its key holds a non-empty string; with none the
        // note paragraph is empty.
        for (const auto &[key, label] : {std::pair{"createdBy", "created by"}, std::pair{"created", "created"},
                                         std::pair{"closes", "closes"}, std::pair{"closed", "closed"}})
            if (!poll[QLatin1String(key)].toString().isEmpty())
                about.append(QStringLiteral("%1 %2").arg(QLatin1String(label), escaped(poll[QLatin1String(key)].toString())));
        html += QStringLiteral("</table>\n<p class=\"note\">%1</p>\n</div>\n").arg(about.join(QStringLiteral(" \u00b7 ")));
    }
    return html + QStringLiteral("</section>\n");
}

QString calendarSection(const GroupInfoListing &info, const QString &root)
{
    QString html = QStringLiteral("<section id=\"calendar\">\n<h2>Calendar</h2>\n");
    // Without events no calendar link is given, though calendarFile is set when the file held
    // events that failed to parse.
    if (info.events.isEmpty())
        return html + QStringLiteral("<p class=\"note\">No events archived.</p>\n</section>\n");
    html += QStringLiteral("<p><a href=\"%1\">calendar.ics</a> (a calendar program imports it)</p>\n")
                .arg(escaped(root + encodedPath(info.calendarFile)));
    html += QStringLiteral("<table class=\"calendar\">\n<tr><th>Date</th><th>Time</th><th>Event</th><th>Where</th>"
                           "<th>Repeats</th></tr>\n");
    for (const InfoEvent &event : info.events) {
        // An empty time shows "all day"; notes, escaped with their line breaks, go below the
        // title.
        html += QStringLiteral("<tr><td class=\"date\">%1</td><td>%2</td><td>%3%4</td><td>%5</td><td>%6</td></tr>\n")
                    .arg(escaped(event.day), escaped(event.time.isEmpty() ? QStringLiteral("all day") : event.time),
                         escaped(event.title),
                         event.notes.isEmpty() ? QString() : QStringLiteral("<br><span class=\"note\">%1</span>").arg(multiline(event.notes)),
                         escaped(event.location), escaped(event.repeats));
    }
    return html + QStringLiteral("</table>\n</section>\n");
}

QString databaseSection(const GroupInfoListing &info, const QString &root)
{
    QString html = QStringLiteral("<section id=\"database\">\n<h2>Database</h2>\n");
    if (info.tables.isEmpty())
        return html + QStringLiteral("<p class=\"note\">No database tables archived.</p>\n</section>\n");
    for (const InfoTable &table : info.tables) {
        // The count is of every row below the header, though at most kShownTableRows of them are
        // listed.
        html += QStringLiteral("<div class=\"table\">\n<h3>%1</h3>\n<p><a href=\"%2\">%3</a> \u00b7 %4 rows</p>\n<table>\n")
                    .arg(escaped(table.name), escaped(root + encodedPath(table.file)),
                         escaped(table.file.section(QLatin1Char('/'), -1)))
                    .arg(table.rowCount);
        for (int r = 0; r < table.rows.size(); ++r) {
            // The first kept row is the CSV header, so its cells are th.
            const QString cell = r == 0 ? QStringLiteral("th") : QStringLiteral("td");
            html += QStringLiteral("<tr>");
            for (const QString &field : table.rows.at(r))
                html += QStringLiteral("<%1>%2</%1>").arg(cell, escaped(field));
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table>\n</div>\n");
    }
    return html + QStringLiteral("</section>\n");
}

} // namespace

// A state machine over the text as UTF-8. Inside quotes, "" adds one quote and a lone quote
// closes; outside, a quote opens even mid-field (a"b,c"d gives the field ab,cd), a comma ends a
// field, LF ends a row and CR is dropped.
QList<QStringList> readCsv(const QByteArray &bytes, int maxRows, qsizetype *rowCount)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;
    qsizetype count = 0;
    // Closes the field and the row, keeps the row only while fewer than maxRows are kept, but
    // counts it anyway.
    const auto endRow = [&] {
        row.append(field);
        if (rows.size() < maxRows)
            rows.append(row);
        ++count;
        row.clear();
        field.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
            continue;
        }
        // Marks the row as started, so a last line without a newline still ends a row; endRow
        // clears it, so a trailing newline adds no empty row.
        any = true;
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n'))
            endRow();
        else if (c != QLatin1Char('\r'))
            field += c;
    }
    // E.g. "x,y\n1,2\n3,4" with maxRows 2 keeps [x,y] and [1,2] and counts 3; empty bytes give no
    // rows and a count of 0; "\n" alone is one row with one empty field.
    if (any || !field.isEmpty() || !row.isEmpty())
        endRow();
    if (rowCount)
        *rowCount = count;
    return rows;
}

GroupInfoListing readGroupInfo(const QString &root, const GroupFolders &group)
{
    GroupInfoListing info;
    // Each Info folder is read in turn; its findings replace or extend those of earlier folders.
    for (const QString &folder : group.folders.value(Section::Info)) {
        const QJsonObject about = readJson(root, folder + QStringLiteral("/about.json"), info).object();
        if (!about.isEmpty()) {
            info.description = about["description"].toString();
            for (const QJsonValue &field : about["fields"].toArray())
                info.fields.append({field["label"].toString(), field["value"].toString()});
        }
        const QJsonObject links = readJson(root, folder + QStringLiteral("/links.json"), info).object();
        if (!links.isEmpty()) {
            info.links = links;
            flattenLinks(links, QString(), info.linkList);
            // The bookmark file is offered only beside a links.json that holds something; its
            // existence is checked on the plainly joined path.
            if (QFileInfo::exists(root + QLatin1Char('/') + folder + QStringLiteral("/links.html")))
                info.bookmarkFile = folder + QStringLiteral("/links.html");
        }
        const QJsonArray polls = readJson(root, folder + QStringLiteral("/polls.json"), info).array();
        if (!polls.isEmpty())
            info.polls = polls;
        const QByteArray calendar = readInfoFile(root, folder + QStringLiteral("/calendar.ics"), info);
        if (!calendar.isEmpty()) {
            // Set from the raw file, so a calendar whose events fail to parse still records
            // calendarFile.
            info.events = readEvents(calendar);
            info.calendarFile = folder + QStringLiteral("/calendar.ics");
        }
        readTables(root, folder, info);
    }
    return info;
}

// Nothing unless some Info file opened. rootFromPage is put before each file path as is, so it
// needs its own trailing "/", e.g. "../" + "Info/calendar.ics".
QString groupInfoSections(const GroupInfoListing &info, const QString &rootFromPage)
{
    if (!info.present)
        return {};
    return QStringLiteral("<div id=\"info\">\n") + aboutSection(info) + linksSection(info, rootFromPage)
        + pollsSection(info) + calendarSection(info, rootFromPage) + databaseSection(info, rootFromPage)
        + QStringLiteral("</div>\n");
}

} // namespace brindle
