/*
 * Reads the service's Group Info HTML pages into plain data: the about fields and description,
 * link folders, paged lists of polls or events, one poll, one calendar event, and member tables.
 * Each reader builds an InfoDocument from the HTML and works on its node indexes, with sectionEnd
 * and descriptionEnd bounding the text that belongs to a heading or a link. Text goes through
 * cleanText with a title or text limit, and dates through readServiceDate. readEvent then parses
 * the time, zone and repeat, adding anything it cannot read to the event's problems instead of
 * failing. Pages that yield nothing and say so are flagged notAvailable.
 */
#include "sections/info/info_pages.h"

#include "sections/info/info_document.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrlQuery>

namespace brindle::info {

namespace {

// Length limits handed to cleanText: the smaller for titles, names and short values, the larger
// for descriptions and notes.
constexpr int kTitleLimit = 500;
constexpr int kTextLimit = 20000;

// Each line cleaned on its own; empty lines dropped.
QString cleanLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString clean = cleanText(line, kTextLimit);
        if (!clean.isEmpty())
            lines.append(clean);
    }
    // The join adds line breaks, so the whole result is cut to the limit again.
    return lines.join(QLatin1Char('\n')).left(kTextLimit);
}

// The nodes after a heading that belong to it: up to the end of the block that holds
// it or the next heading, whichever comes first.
int sectionEnd(const InfoDocument &doc, int heading)
{
    // With the heading ending at node 10, its block at 40 and the next heading at 25, the section
    // ends at 24; with the next heading at 50 it ends at 40.
    const int block = doc.enclosingBlock(heading);
    const int next = doc.nextHeading(doc.node(heading).end);
    const int end = doc.node(block).end;
    return next >= 0 && next <= end ? next - 1 : end;
}

QString valueOf(const QList<std::pair<QString, QString>> &pairs, const QString &label)
{
    // The whole label must match, ignoring case, so "Created" never picks up "Created by"; the
    // first match wins.
    for (const auto &[name, value] : pairs)
        if (name.compare(label, Qt::CaseInsensitive) == 0)
            return cleanText(value, kTextLimit);
    return {};
}

// The path's names, each decoded; "%2F" inside a name stays inside it.
QStringList pathNames(const QUrl &address)
{
    QStringList names;
    // The still-encoded path is split, so an encoded slash stays inside a name; empty parts are
    // skipped, so a trailing slash adds no name.
    for (const QString &part : address.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        names.append(QUrl::fromPercentEncoding(part.toUtf8()));
    return names;
}

// True when the address is the group's page /group/G/<section>.
bool isSectionPage(const QUrl &address, const QString &group, const QString &section)
{
    // The group name is compared ignoring case, the section exactly.
    const QStringList names = pathNames(address);
    return isServiceAddress(address) && names.size() == 3 && names.at(0) == QLatin1String("group")
        && names.at(1).compare(group, Qt::CaseInsensitive) == 0 && names.at(2) == section;
}

bool isWebAddress(const QUrl &address)
{
    // Only these schemes count as links; any other scheme, or an invalid address, is dropped.
    static const QStringList schemes{"http", "https", "ftp", "mailto", "news"};
    return address.isValid() && schemes.contains(address.scheme().toLower());
}

// The nodes that describe a link: after it, up to the next link or heading, within
// the list or table that holds it.
int descriptionEnd(const InfoDocument &doc, int anchor)
{
    // Without an enclosing list or table the description may run to the last node; the walk stops
    // before node 0, so the root never bounds it.
    int limit = int(doc.nodes().size()) - 1;
    for (int p = doc.node(anchor).parent; p > 0; p = doc.node(p).parent) {
        const QString &tag = doc.node(p).tag;
        if (tag == QLatin1String("UL") || tag == QLatin1String("OL") || tag == QLatin1String("DL")
            || tag == QLatin1String("TABLE")) {
            limit = doc.node(p).end;
            break;
        }
    }
    // The first following link or heading ends the description.
    for (int i = doc.node(anchor).end + 1; i <= limit; ++i)
        if (doc.node(i).tag == QLatin1String("A") || doc.node(i).isHeading())
            return i - 1;
    return limit;
}

void readDescription(const InfoDocument &doc, int anchor, Link &link)
{
    // "Great site - Posted by someone on Jan 5, 2020" gives the text "Great site -", poster
    // "someone" and date text "Jan 5, 2020".
    static const QRegularExpression posted(QStringLiteral("^(.*?)\\s*Posted by\\s+(.+?)(?:\\s+on\\s+(.+))?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList kept;
    for (const QString &line : doc.textBetween(doc.node(anchor).end, descriptionEnd(doc, anchor), true).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = posted.match(line);
        // Only the first matching line sets the poster; later such lines stay in the description.
        if (!m.hasMatch() || !link.poster.isEmpty()) {
            kept.append(line);
            continue;
        }
        if (!m.captured(1).isEmpty())
            kept.append(m.captured(1));
        link.poster = cleanText(m.captured(2), kTitleLimit);
        link.dateText = cleanText(m.captured(3), kTitleLimit);
        link.date = readServiceDate(link.dateText);
    }
    // What separates the description from the title (" - ", ": ") is no part of it.
    static const QRegularExpression separator(QStringLiteral("^[\\s\\-–—:|]+"));
    // The separator is removed only at the start of the whole joined text.
    link.description = cleanLines(kept.join(QLatin1Char('\n')).remove(separator));
}

std::optional<qint64> readCount(const QString &text)
{
    // "1,234 votes" gives 1234 and "12" gives 12; the lookahead rejects "3.5" and "1,23", so they
    // give no count.
    static const QRegularExpression count(QStringLiteral("^(\\d{1,3}(?:,\\d{3})+|\\d+)(?![\\d.,]*\\d)"));
    const QRegularExpressionMatch m = count.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    // toLongLong fails on overflow, which also gives no count.
    const qint64 n = m.captured(1).remove(QLatin1Char(',')).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The choices: rows of the first table after the question with two cells or more.
QList<PollChoice> readChoices(const InfoDocument &doc, int question)
{
    QList<PollChoice> choices;
    for (const int table : doc.elements(QStringLiteral("TABLE"))) {
        // Tables before the question and tables that hold other tables are skipped, so only
        // innermost tables after the question are read.
        if (table < question || !doc.elements(QStringLiteral("TABLE"), table).isEmpty())
            continue;
        for (const int row : doc.elements(QStringLiteral("TR"), table)) {
            const QList<int> cells = doc.elements(QStringLiteral("TD"), row);
            if (cells.size() < 2)
                continue;
            const QString votes = cleanText(doc.textOf(cells.at(1)), kTitleLimit);
            choices.append({cleanText(doc.textOf(cells.at(0)), kTitleLimit), readCount(votes), votes});
        }
        // The first table that yields any choice is the one used.
        if (!choices.isEmpty())
            break;
    }
    return choices;
}

// "7:30 pm", "19:30": the time of day, invalid when unreadable.
QTime readClock(const QRegularExpressionMatch &m, int first)
{
    // The three captures from first are hour, minute and am/pm: "7:30 pm" gives 19:30, "12:15 am"
    // gives 00:15, "12:00 pm" gives 12:00.
    int hour = m.captured(first).toInt();
    const int minute = m.captured(first + 1).toInt();
    const QString half = m.captured(first + 2).toLower().remove(QLatin1Char('.'));
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return {};
        hour = hour % 12 + (half == QLatin1String("pm") ? 12 : 0);
    }
    // Without am/pm the hour is taken as is; "25:00" makes an invalid time.
    return QTime(hour, minute);
}

QString readZone(QString text)
{
    text = text.trimmed();
    // "(Pacific Time)" becomes "Pacific Time", which then matches the Pacific prefix.
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = text.mid(1, text.size() - 2).trimmed();
    if (text.isEmpty())
        return {};
    static const QRegularExpression utc(QStringLiteral("^(UTC|GMT|Z)$"), QRegularExpression::CaseInsensitiveOption);
    if (utc.match(text).hasMatch())
        return QStringLiteral("UTC");
    // Zone IDs Qt knows are kept as written.
    if (QTimeZone::isTimeZoneIdAvailable(text.toUtf8()))
        return text;
    static const QList<std::pair<QString, QString>> names{
        {"Eastern", "America/New_York"}, {"Central", "America/Chicago"}, {"Mountain", "America/Denver"},
        {"Pacific", "America/Los_Angeles"}, {"Alaska", "America/Anchorage"}, {"Hawaii", "Pacific/Honolulu"},
        {"Greenwich", "Europe/London"}, {"British", "Europe/London"}, {"Central European", "Europe/Berlin"}};
    for (const auto &[name, zone] : names)
        if (text.startsWith(name, Qt::CaseInsensitive))
            return zone;
    return {};
}

void readTime(CalendarEvent &event)
{
    // "all day" anywhere makes the event all-day with no start, end or zone.
    if (event.timeText.contains(QLatin1String("all day"), Qt::CaseInsensitive)) {
        event.allDay = true;
        return;
    }
    // Captures 1 to 3 are the start, 4 to 6 the optional end after "-", an en dash or "to", and 7
    // whatever follows, read as the zone.
    static const QRegularExpression span(
        QStringLiteral("^(\\d{1,2}):(\\d{2})\\s*([ap]\\.?m\\.?)?(?:\\s*(?:-|–|to)\\s*(\\d{1,2}):(\\d{2})\\s*([ap]\\.?m\\.?)?)?(.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = span.match(event.timeText.trimmed());
    if (m.hasMatch()) {
        event.start = readClock(m, 1);
        if (!m.captured(4).isEmpty())
            event.end = readClock(m, 4);
        event.zone = readZone(m.captured(7));
    }
    if (!event.start.isValid()) {
        event.problems.append(QStringLiteral("the time \"%1\" cannot be read").arg(event.timeText));
        // An unreadable time is kept as an all-day event on its date, with a problem noted.
        event.allDay = true; // the day is still known
    } else if (event.zone.isEmpty()) {
        // An empty zone makes the calendar write the time as floating local time.
        event.problems.append(QStringLiteral("the time zone of \"%1\" is unknown; the time is kept as local time").arg(event.timeText));
    }
}

void readRepeat(CalendarEvent &event)
{
    const QString text = event.repeatsText.simplified().toLower();
    if (text.isEmpty())
        return;
    // Reads "every 2 weeks" or "every other month on day 15"; the plural "s" is optional.
    static const QRegularExpression every(QStringLiteral("^every\\s+(\\d+|other)?\\s*(day|week|month|year)s?(?:\\s+on\\s+day\\s+(\\d{1,2}))?$"));
    static const QRegularExpression named(QStringLiteral("^(daily|weekly|biweekly|monthly|yearly|annually)(?:\\s+on\\s+day\\s+(\\d{1,2}))?$"));
    QString unit;
    QString day;
    int interval = 1;
    if (const auto m = every.match(text); m.hasMatch()) {
        unit = m.captured(2);
        // "every other" gives 2; a missing number or 0 gives 1.
        interval = m.captured(1) == QLatin1String("other") ? 2 : std::max(1, m.captured(1).toInt());
        day = m.captured(3);
    } else if (const auto n = named.match(text); n.hasMatch()) {
        const QString word = n.captured(1);
        // "biweekly" ends in "weekly", so it becomes weeks with interval 2; "annually" and
        // "yearly" both become years.
        unit = word == QLatin1String("daily") ? QStringLiteral("day")
            : word.endsWith(QLatin1String("weekly")) ? QStringLiteral("week")
            : word == QLatin1String("monthly") ? QStringLiteral("month") : QStringLiteral("year");
        interval = word == QLatin1String("biweekly") ? 2 : 1;
        day = n.captured(2);
    } else {
        // Unreadable repeat text leaves the repeat as it was and notes a problem.
        event.problems.append(QStringLiteral("the repeat \"%1\" cannot be read; the event is kept once").arg(event.repeatsText));
        return;
    }
    static const QList<std::pair<QString, Frequency>> units{{"day", Frequency::Daily}, {"week", Frequency::Weekly},
                                                            {"month", Frequency::Monthly}, {"year", Frequency::Yearly}};
    for (const auto &[name, frequency] : units)
        if (unit == name)
            event.repeat.frequency = frequency;
    // Intervals are capped at 999.
    event.repeat.interval = std::min(interval, 999);
    // The month day counts only for monthly repeats and is clamped to 0..31, so "day 45" gives 31
    // and a missing day gives 0, which writes no BYMONTHDAY.
    event.repeat.monthDay = event.repeat.frequency == Frequency::Monthly ? std::clamp(day.toInt(), 0, 31) : 0;
}

// Columns are scanned left to right, so the leftmost header holding any of the words wins; -1 when
// none does.
int columnFor(const QStringList &header, const QStringList &words)
{
    for (int i = 0; i < header.size(); ++i)
        for (const QString &word : words)
            if (header.at(i).contains(word, Qt::CaseInsensitive))
                return i;
    return -1;
}

} // namespace

QDate readServiceDate(const QString &text)
{
    QString clean = text.simplified();
    // A leading weekday is removed: "Tuesday, March 5, 2024" becomes "March 5, 2024", read by
    // "MMMM d, yyyy".
    static const QRegularExpression weekday(QStringLiteral("^[A-Za-z]+day,\\s*"));
    clean.remove(weekday);
    // The C locale reads English month names whatever the system locale is.
    const QLocale c = QLocale::c();
    // Formats are tried in order and the first valid date wins; "3/5/2024" is read month first, as
    // 5 March.
    for (const char *format : {"MMM d, yyyy", "MMMM d, yyyy", "yyyy-MM-dd", "d MMM yyyy", "d MMMM yyyy", "M/d/yyyy"}) {
        const QDate date = c.toDate(clean, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return {};
}

GroupAbout readAbout(const QString &html)
{
    const InfoDocument doc(html);
    GroupAbout about;
    // found is set only when the "Group Information" heading exists; the description is read
    // either way.
    if (const int heading = doc.elementWithText(QStringLiteral("Group Information")); heading >= 0) {
        about.found = true;
        for (const auto &[label, value] : doc.labelledValues(doc.node(heading).end, sectionEnd(doc, heading)))
            about.fields.append({cleanText(label, kTitleLimit), cleanText(value, kTextLimit)});
    }
    // "Description" is tried before "Group Description".
    int heading = doc.elementWithText(QStringLiteral("Description"));
    if (heading < 0)
        heading = doc.elementWithText(QStringLiteral("Group Description"));
    if (heading >= 0)
        about.description = cleanLines(doc.textBetween(doc.node(heading).end, sectionEnd(doc, heading), true));
    return about;
}

LinksPage readLinksPage(const QString &html, const QUrl &address, const QString &group, const QStringList &folder)
{
    const InfoDocument doc(html, address);
    // The path names of the current folder, e.g. group/G/links/Music for the folder Music.
    const QStringList here = QStringList{QStringLiteral("group"), group, QStringLiteral("links")} + folder;
    LinksPage page;
    for (const int anchor : doc.elements(QStringLiteral("A"))) {
        const QUrl target = doc.linkTarget(anchor);
        if (isServiceAddress(target)) {
            const QStringList names = pathNames(target);
            // A subfolder is a service link exactly one name deeper whose path ends in "/": on the
            // top folder, /group/G/links/Music/ adds "Music", while /group/G/links/Music/Jazz/ is
            // ignored.
            const bool below = names.size() == here.size() + 1 && target.path(QUrl::FullyEncoded).endsWith(QLatin1Char('/'))
                && std::equal(here.begin(), here.end(), names.begin(),
                              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; });
            // Each folder name is kept once; other service links are skipped.
            if (below && !page.folders.contains(names.last()))
                page.folders.append(names.last());
            continue;
        }
        if (!isWebAddress(target))
            continue;
        Link link;
        link.address = target.toString(QUrl::FullyEncoded);
        link.title = cleanText(doc.textOf(anchor), kTitleLimit);
        // A link without text is titled by its address.
        if (link.title.isEmpty())
            link.title = cleanText(link.address, kTitleLimit);
        readDescription(doc, anchor, link);
        page.links.append(link);
    }
    // Set only when nothing was found and the page says it is not available.
    page.notAvailable = page.links.isEmpty() && page.folders.isEmpty() && doc.saysNotAvailable();
    return page;
}

ListPage readListPage(const QString &html, const QUrl &address, const QString &group, const QString &section,
                      const QString &key)
{
    const InfoDocument doc(html, address);
    ListPage page;
    for (const int anchor : doc.elements(QStringLiteral("A"))) {
        const QUrl target = doc.linkTarget(anchor);
        if (!isSectionPage(target, group, section))
            continue;
        const QUrlQuery query(target);
        // A link with the key is an item, kept once per address with its text as name; otherwise a
        // link with "start" is another page of the list.
        if (query.hasQueryItem(key)) {
            if (!page.items.contains(target)) {
                page.items.append(target);
                page.names.append(cleanText(doc.textOf(anchor), kTitleLimit));
            }
        } else if (query.hasQueryItem(QStringLiteral("start")) && !page.pages.contains(target)) {
            page.pages.append(target);
        }
    }
    page.notAvailable = page.items.isEmpty() && doc.saysNotAvailable();
    return page;
}

Poll readPoll(const QString &html)
{
    const InfoDocument doc(html);
    Poll poll;
    const int question = doc.mainHeading();
    if (question >= 0)
        poll.question = cleanText(doc.textOf(question), kTextLimit);
    // Without a heading the choices are searched from the first node.
    poll.choices = readChoices(doc, std::max(question, 0));
    // Labels are read from the whole page, not only after the question.
    const auto pairs = doc.labelledValues(0, int(doc.nodes().size()) - 1);
    poll.createdBy = valueOf(pairs, QStringLiteral("Created by"));
    poll.created = valueOf(pairs, QStringLiteral("Created"));
    poll.closes = valueOf(pairs, QStringLiteral("Closes"));
    poll.closed = valueOf(pairs, QStringLiteral("Closed"));
    poll.createdDate = readServiceDate(poll.created);
    poll.closesDate = readServiceDate(poll.closes);
    poll.closedDate = readServiceDate(poll.closed);
    return poll;
}

CalendarEvent readEvent(const QString &html)
{
    const InfoDocument doc(html);
    CalendarEvent event;
    const int title = doc.mainHeading();
    if (title >= 0)
        event.title = cleanText(doc.textOf(title), kTitleLimit);
    // Labels are read from the title on, or from the first node when there is no title.
    const auto pairs = doc.labelledValues(std::max(title, 0), int(doc.nodes().size()) - 1);
    event.dateText = valueOf(pairs, QStringLiteral("Date"));
    event.timeText = valueOf(pairs, QStringLiteral("Time"));
    event.location = valueOf(pairs, QStringLiteral("Location"));
    event.repeatsText = valueOf(pairs, QStringLiteral("Repeats"));
    event.notes = valueOf(pairs, QStringLiteral("Notes"));
    event.date = readServiceDate(event.dateText);
    // The problem is noted, but the event is still returned.
    if (!event.date.isValid())
        event.problems.append(QStringLiteral("the date \"%1\" cannot be read").arg(event.dateText));
    // The time comes after the date and before the repeat; readTime may turn the event all-day.
    readTime(event);
    readRepeat(event);
    return event;
}

TablePage readTablePage(const QString &html, const QUrl &address)
{
    const InfoDocument doc(html, address);
    TablePage page;
    if (const int table = doc.largestTable(); table >= 0) {
        // Rows whose cells are all empty after cleaning are dropped.
        for (QStringList row : doc.tableRows(table)) {
            for (QString &cell : row)
                cell = cleanText(cell, kTextLimit);
            if (std::any_of(row.begin(), row.end(), [](const QString &cell) { return !cell.isEmpty(); }))
                page.rows.append(row);
        }
    }
    for (const int anchor : doc.elements(QStringLiteral("A"))) {
        const QUrl target = doc.linkTarget(anchor);
        // The first service link whose text holds "next" and that carries "start" is taken as the
        // next page.
        if (doc.textOf(anchor).contains(QLatin1String("next"), Qt::CaseInsensitive) && isServiceAddress(target)
            && QUrlQuery(target).hasQueryItem(QStringLiteral("start"))) {
            page.next = target;
            break;
        }
    }
    page.notAvailable = page.rows.isEmpty() && doc.saysNotAvailable();
    return page;
}

QList<Member> readMembers(const TablePage &page)
{
    QList<Member> members;
    if (page.rows.isEmpty())
        return members;
    const QStringList &first = page.rows.first();
    int id = columnFor(first, {QStringLiteral("id")});
    int name = columnFor(first, {QStringLiteral("name")});
    // A first row with a cell holding "id" or "name" is a header, and each column is found by its
    // words; otherwise the columns are fixed at 0 to 4 and the first row is a member.
    const bool header = id >= 0 || name >= 0;
    int joined = header ? columnFor(first, {QStringLiteral("join")}) : 2;
    int role = header ? columnFor(first, {QStringLiteral("role"), QStringLiteral("type")}) : 3;
    int email = header ? columnFor(first, {QStringLiteral("mail")}) : 4;
    if (!header) {
        id = 0;
        name = 1;
    }
    for (int r = header ? 1 : 0; r < page.rows.size(); ++r) {
        const QStringList &row = page.rows.at(r);
        // A column that was not found, or a row too short for it, gives an empty string.
        const auto cell = [&row](int column) { return column >= 0 ? row.value(column) : QString(); };
        members.append({cell(id), cell(name), cell(joined), cell(role), cell(email)});
    }
    return members;
}

} // namespace brindle::info
