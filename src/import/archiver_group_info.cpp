/*
 * Turns the Group Info parts of an archiver folder into the archive's own Group Info files.
 * importInto runs six steps in a fixed order: about, links, polls, calendar, databases and
 * members. Each step reads its subfolder through folder(), converts the JSON entries with the
 * helpers here (linkOf, pollOf, eventOf, memberOf) and writes its results under infoFolder with
 * place or placeCopy. A step whose source is absent writes nothing. An unreadable file is noted as
 * damaged in the shared report, and the remaining files and steps still go on.
 */
#include "import/archiver_group_info.h"

#include "common/service_hosts.h"
#include "import/archiver_json.h"
#include "import/import_target.h"
#include "platform/files/safe_path.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace brindle {

using namespace info;

namespace {

void place(const SafePath &target, const QByteArray &bytes, ImportKind kind, const QString &source, ImportReport &report)
{
    // The outcome is recorded against the source path, so the report names what was read rather
    // than what was written.
    QString problem;
    const ImportOutcome outcome = placeFile(target, bytes, &problem);
    report.record(kind, outcome, source, problem);
}

QString firstText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    // Key order is preference: the first key with non-empty text wins. With {"title", "name"},
    // "name" is used only when "title" is absent or empty.
    for (const char *key : keys) {
        const QString text = jsonText(object.value(QLatin1String(key)));
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QDate dateOf(const QJsonValue &seconds)
{
    const std::optional<qint64> time = jsonSeconds(seconds);
    // Dates are taken in UTC, so 86399 gives 1970-01-01 and 86400 gives 1970-01-02 whatever the
    // local zone. A value that is not seconds gives an invalid QDate.
    return time ? QDateTime::fromSecsSinceEpoch(*time, Qt::UTC).date() : QDate();
}

// The files of a folder whose names end in ".json", in the order of their leading numbers.
QStringList jsonFiles(const QString &folder)
{
    QStringList files = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
    // Files compare by the number before the first '-', so "2-x.json" comes before "10-y.json". A
    // name without '-', such as "5.json", does not parse as a number and counts as 0. Equal
    // numbers fall back to plain text order.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        const qint64 x = a.section(QLatin1Char('-'), 0, 0).toLongLong();
        const qint64 y = b.section(QLatin1Char('-'), 0, 0).toLongLong();
        return x != y ? x < y : a < b;
    });
    for (QString &file : files)
        file = QDir(folder).filePath(file);
    return files;
}

void addFields(const QJsonObject &object, GroupAbout &about)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        // "description" is kept apart from the fields. Strings, numbers and booleans become
        // fields, with booleans written as "yes" or "no"; arrays, objects and nulls are dropped.
        // Later calls append further fields and overwrite the description.
        if (it.key() == QLatin1String("description"))
            about.description = it.value().toString();
        else if (it.value().isString() || it.value().isDouble() || it.value().isBool())
            about.fields.append({it.key(), it.value().isBool() ? QString::fromLatin1(it.value().toBool() ? "yes" : "no")
                                                              : jsonText(it.value())});
    }
}

Link linkOf(const QJsonObject &item)
{
    Link link;
    link.title = firstText(item, {"title", "name"});
    link.address = firstText(item, {"url", "link"});
    link.description = jsonText(item.value(QStringLiteral("description")));
    link.poster = firstText(item, {"creatorNickname", "author"});
    link.date = dateOf(item.value(QStringLiteral("createdTime")));
    // dateText stays empty when createdTime gives no valid date.
    link.dateText = link.date.isValid() ? link.date.toString(Qt::ISODate) : QString();
    return link;
}

Poll pollOf(const QJsonObject &item)
{
    Poll poll;
    poll.question = firstText(item, {"question", "title"});
    poll.createdBy = firstText(item, {"creatorNickname", "author"});
    poll.createdDate = dateOf(item.value(QStringLiteral("createdTime")));
    // An invalid QDate turns into an empty string, so a poll without a createdTime has an empty
    // created text.
    poll.created = poll.createdDate.toString(Qt::ISODate);
    poll.closesDate = dateOf(item.value(QStringLiteral("closeTime")));
    poll.closes = poll.closesDate.toString(Qt::ISODate);
    // A poll counts as closed only when "closed" is true, and its closed date is then its close
    // time.
    if (item.value(QStringLiteral("closed")).toBool()) {
        poll.closedDate = poll.closesDate;
        poll.closed = poll.closes;
    }
    // "options" is used whenever that key exists, even if it is not an array. "choices" is read
    // only when there is no "options" key at all.
    const QJsonArray options = item.contains(QStringLiteral("options")) ? item.value(QStringLiteral("options")).toArray()
                                                                        : item.value(QStringLiteral("choices")).toArray();
    for (const QJsonValue &value : options) {
        const QJsonObject option = value.toObject();
        PollChoice choice;
        choice.text = firstText(option, {"text", "name"});
        choice.votesText = jsonText(option.value(QStringLiteral("votes")));
        // The text is always kept as given, but votes is set only when it parses as a whole
        // number: "12" gives 12, while "12.5" or "" leave it unset.
        bool ok = false;
        const qint64 votes = choice.votesText.toLongLong(&ok);
        if (ok)
            choice.votes = votes;
        poll.choices.append(choice);
    }
    return poll;
}

Frequency frequencyOf(const QString &text)
{
    // The match ignores case. Anything else, including empty text, gives None.
    const QString upper = text.toUpper();
    if (upper == QLatin1String("DAILY"))
        return Frequency::Daily;
    if (upper == QLatin1String("WEEKLY"))
        return Frequency::Weekly;
    if (upper == QLatin1String("MONTHLY"))
        return Frequency::Monthly;
    if (upper == QLatin1String("YEARLY"))
        return Frequency::Yearly;
    return Frequency::None;
}

CalendarEvent eventOf(const QJsonObject &item)
{
    CalendarEvent event;
    event.title = jsonText(item.value(QStringLiteral("title")));
    event.location = jsonText(item.value(QStringLiteral("location")));
    event.notes = firstText(item, {"notes", "description"});
    event.allDay = item.value(QStringLiteral("allDay")).toBool();
    // An unknown or empty zone falls back to UTC, both for the stored zone name and for converting
    // the times.
    const QTimeZone zone(jsonText(item.value(QStringLiteral("timeZone"))).toUtf8());
    event.zone = zone.isValid() ? QString::fromUtf8(zone.id()) : QStringLiteral("UTC");
    const QTimeZone used = zone.isValid() ? zone : QTimeZone::utc();
    // Times are converted in the event's own zone. For example, 0 seconds in America/New_York
    // gives 1969-12-31 19:00, so the date is 31 December. An all-day event keeps only its date,
    // and an event without a start keeps no date.
    if (const std::optional<qint64> start = jsonSeconds(item.value(QStringLiteral("startTime")))) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(*start, used);
        event.date = local.date();
        if (!event.allDay)
            event.start = local.time();
    }
    if (const std::optional<qint64> end = jsonSeconds(item.value(QStringLiteral("endTime"))); end && !event.allDay)
        event.end = QDateTime::fromSecsSinceEpoch(*end, used).time();
    event.repeat.frequency = frequencyOf(jsonText(item.value(QStringLiteral("repeat"))));
    // An interval that is missing, unreadable or below 1 becomes 1.
    event.repeat.interval = std::max(1, jsonText(item.value(QStringLiteral("interval"))).toInt());
    return event;
}

Member memberOf(const QJsonObject &item)
{
    Member member;
    member.id = firstText(item, {"yahooId", "userId", "id"});
    member.name = firstText(item, {"displayName", "name"});
    const QDate joined = dateOf(item.value(QStringLiteral("joinDate")));
    // A joinDate that is not seconds is kept as its raw text rather than dropped.
    member.joined = joined.isValid() ? joined.toString(Qt::ISODate) : jsonText(item.value(QStringLiteral("joinDate")));
    member.role = firstText(item, {"role", "membershipType"});
    member.email = jsonText(item.value(QStringLiteral("email")));
    return member;
}

} // namespace

ArchiverGroupInfo::ArchiverGroupInfo(QString path, QString group)
    : m_path(std::move(path))
    , m_group(std::move(group))
{
}

QString ArchiverGroupInfo::folder(const char *name) const
{
    // Joins the name onto the group folder's path; it does not check that the folder exists.
    return QDir(m_path).filePath(QLatin1String(name));
}

void ArchiverGroupInfo::importInto(const SafePath &infoFolder, ImportReport &report) const
{
    importAbout(infoFolder, report);
    importLinks(infoFolder, report);
    importPolls(infoFolder, report);
    importCalendar(infoFolder, report);
    importDatabases(infoFolder, report);
    importMembers(infoFolder, report);
}

void ArchiverGroupInfo::importAbout(const SafePath &infoFolder, ImportReport &report) const
{
    GroupAbout about;
    // statistics.json is read after about.json, so a "description" in it replaces the one from
    // about.json. A missing file is skipped silently.
    for (const char *name : {"about.json", "statistics.json"}) {
        const QString path = QDir(folder("about")).filePath(QLatin1String(name));
        QJsonObject object;
        QString problem;
        if (!QFileInfo::exists(path))
            continue;
        if (readJsonObject(path, &object, &problem))
            addFields(object, about);
        else
            report.note(ImportKind::About, ImportOutcome::Damaged, path, problem);
    }
    // Nothing is written when neither file gave a field or a description.
    if (!about.fields.isEmpty() || !about.description.isEmpty())
        place(infoFolder.child(QStringLiteral("about.json")), aboutJson(about), ImportKind::About, folder("about"), report);
}

LinkFolder ArchiverGroupInfo::linkFolder(const QString &path, const QString &name, ImportReport &report) const
{
    // The top folder has an empty name. A folder without links.json still appears with its
    // subfolders, and a damaged one is noted but kept.
    LinkFolder result{name, {}, {}};
    const QString list = QDir(path).filePath(QStringLiteral("links.json"));
    QJsonDocument document;
    QString problem;
    if (QFileInfo::exists(list) && !readJsonFile(list, &document, &problem))
        report.note(ImportKind::Links, ImportOutcome::Damaged, list, problem);
    for (const QJsonValue &item : jsonList(document, QStringLiteral("links")))
        result.links.append(linkOf(item.toObject()));
    // Subfolders are taken in name order and symbolic links are not followed, so the nesting is
    // the same on every import.
    for (const QString &sub : QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        result.folders.append(linkFolder(QDir(path).filePath(sub), sub, report));
    return result;
}

void ArchiverGroupInfo::importLinks(const SafePath &infoFolder, ImportReport &report) const
{
    if (!QFileInfo(folder("links")).isDir())
        return;
    const LinkFolder top = linkFolder(folder("links"), QString(), report);
    place(infoFolder.child(QStringLiteral("links.json")), linksJson(top), ImportKind::Links, folder("links"), report);
    // Both files come from the same tree. The title uses the group, so group "hikers" gives
    // "hikers links".
    place(infoFolder.child(QStringLiteral("links.html")), bookmarkFile(top, QStringLiteral("%1 links").arg(m_group)),
          ImportKind::Links, folder("links"), report);
}

void ArchiverGroupInfo::importPolls(const SafePath &infoFolder, ImportReport &report) const
{
    const QStringList files = jsonFiles(folder("polls"));
    // A folder with no JSON files writes no polls.json. A folder whose files are all damaged still
    // writes one with no polls.
    if (files.isEmpty())
        return;
    QList<Poll> polls;
    for (const QString &file : files) {
        QJsonObject object;
        QString problem;
        if (readJsonObject(file, &object, &problem))
            polls.append(pollOf(object));
        else
            report.note(ImportKind::Polls, ImportOutcome::Damaged, file, problem);
    }
    place(infoFolder.child(QStringLiteral("polls.json")), pollsJson(polls), ImportKind::Polls, folder("polls"), report);
}

void ArchiverGroupInfo::importCalendar(const SafePath &infoFolder, ImportReport &report) const
{
    const QStringList files = jsonFiles(folder("calendar"));
    if (files.isEmpty())
        return;
    QList<std::pair<qint64, CalendarEvent>> events;
    QSet<QString> seen;
    qint64 newest = 0; // the DTSTAMP: the same on every import of the same folder
    for (const QString &file : files) {
        QJsonDocument document;
        QString problem;
        if (!readJsonFile(file, &document, &problem)) {
            report.note(ImportKind::Calendar, ImportOutcome::Damaged, file, problem);
            continue;
        }
        // Only files that could be read count towards newest, so newest is the latest modification
        // time among them.
        newest = std::max(newest, QFileInfo(file).lastModified().toSecsSinceEpoch());
        for (const QJsonValue &value : jsonList(document, QStringLiteral("events"))) {
            const QJsonObject item = value.toObject();
            QString id = jsonText(item.value(QStringLiteral("eventId")));
            // Without an eventId, the title and startTime identify an event. The same event listed
            // in overlapping range files is then kept once, as first seen in file order.
            if (id.isEmpty())
                id = jsonText(item.value(QStringLiteral("title"))) + QLatin1Char('\n') + jsonText(item.value(QStringLiteral("startTime")));
            if (seen.contains(id))
                continue;
            seen.insert(id);
            // An event without a readable start sorts as 0, so it comes first. The stable sort
            // keeps file order among equal starts.
            events.append({jsonSeconds(item.value(QStringLiteral("startTime"))).value_or(0), eventOf(item)});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<CalendarEvent> ordered;
    for (const auto &[start, event] : events)
        ordered.append(event);
    QStringList skipped;
    // calendarFile hands back the titles of the events it left out; each one is noted as damaged
    // against the calendar folder.
    const QByteArray calendar = calendarFile(ordered, QStringLiteral("%1@%2").arg(m_group, QLatin1String(hosts::GROUP_HOST)),
                                             &skipped, newest);
    for (const QString &title : skipped)
        report.note(ImportKind::Calendar, ImportOutcome::Damaged, folder("calendar"),
                    QStringLiteral("the event \"%1\" has no readable start").arg(title));
    place(infoFolder.child(QStringLiteral("calendar.ics")), calendar, ImportKind::Calendar, folder("calendar"), report);
}

void ArchiverGroupInfo::importDatabases(const SafePath &infoFolder, ImportReport &report) const
{
    const QDir tables(folder("databases"));
    // Only files ending in ".csv" are taken, in name order, and each is copied unchanged under
    // database/.
    for (const QString &name : tables.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        QString problem;
        const ImportOutcome outcome =
            placeCopy(infoFolder.child({QStringLiteral("database"), name}, NameCleaning::Portable), tables.filePath(name), &problem);
        report.record(ImportKind::Databases, outcome, tables.filePath(name), problem);
    }
}

void ArchiverGroupInfo::importMembers(const SafePath &infoFolder, ImportReport &report) const
{
    const QString path = QDir(folder("members")).filePath(QStringLiteral("allmemberinfo.json"));
    // An absent file writes no members.csv, and a damaged one is noted and likewise writes
    // nothing.
    if (!QFileInfo::exists(path))
        return;
    QJsonDocument document;
    QString problem;
    if (!readJsonFile(path, &document, &problem)) {
        report.note(ImportKind::Members, ImportOutcome::Damaged, path, problem);
        return;
    }
    QList<Member> members;
    for (const QJsonValue &item : jsonList(document, QStringLiteral("members")))
        members.append(memberOf(item.toObject()));
    place(infoFolder.child(QStringLiteral("members.csv")), membersCsv(members), ImportKind::Members, path, report);
}

} // namespace brindle
