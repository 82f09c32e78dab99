/*
 * Turns a group's "info" JSON object into a SimInfo and rejects any key a section does not know
 * and any value of the wrong JSON type. A helper that finds a mistake throws InfoError with a
 * dotted path such as where + ".polls[1].choices[0]". Only readInfoFixture catches it, so the
 * first mistake stops all reading and leaves info partly filled. Absent keys read as empty text,
 * as empty lists, or as the per-page value already in info. Polls, events and tables are numbered
 * from 1 in fixture order, and link folders are read recursively.
 */
#include "groupsim/info_fixture.h"

#include <QJsonArray>
#include <QSet>

namespace brindle::groupsim {

namespace {

// Carries a located message from the helpers up to readInfoFixture, which catches it, so it never
// leaves this file.
struct InfoError {
    QString text;
};

// Every check below relies on this not returning, because the code after each failed test assumes
// the value is valid.
[[noreturn]] void fail(const QString &where, const QString &what)
{
    throw InfoError{where + QStringLiteral(": ") + what};
}

// Fails on the first key of o that is not in allowed, so a misspelt key such as "titel" is an
// error instead of being ignored silently.
void checkKeys(const QJsonObject &o, const QSet<QString> &allowed, const QString &where)
{
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!allowed.contains(it.key()))
            fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
}

QJsonObject object(const QJsonValue &v, const QString &where)
{
    if (!v.isObject())
        fail(where, QStringLiteral("must be an object"));
    return v.toObject();
}

// An absent key gives an empty list, so every section is optional. A present value that is not an
// array, including null, is an error.
QJsonArray list(const QJsonObject &o, const char *key, const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        fail(where, QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    return v.toArray();
}

// Only JSON strings are accepted: the number 5 is an error, not "5".
std::string text(const QJsonValue &v, const QString &where)
{
    if (!v.isString())
        fail(where, QStringLiteral("must be text"));
    return v.toString().toStdString();
}

// An absent key yields "", so a missing field and an explicitly empty one read the same. On error
// the path gains ".key", e.g. where + ".url".
std::string text(const QJsonObject &o, const char *key, const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() ? std::string() : text(v, where + QStringLiteral(".") + QLatin1String(key));
}

// An absent key keeps fallback. toInt() returns 0 for 2.5 or for a whole number beyond int range,
// so those fail the at-least-1 test just as 0 and negatives do.
int perPage(const QJsonObject &o, const char *key, int fallback, const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble() || v.toInt() < 1)
        fail(where, QStringLiteral("\"%1\" must be a number of at least 1").arg(QLatin1String(key)));
    return v.toInt();
}

// Each element must be text. Its index joins the error path, e.g. where + "[2]".
std::vector<std::string> texts(const QJsonArray &items, const QString &where)
{
    std::vector<std::string> out;
    for (int i = 0; i < items.size(); ++i)
        out.push_back(text(items[i], where + QStringLiteral("[%1]").arg(i)));
    return out;
}

// top is true only for the info object itself. That object has no name, keeps its subfolders under
// "linkFolders" and is key-checked by readInfoFixture instead of here. Nested folders keep theirs
// under "folders".
SimLinkFolder readLinkFolder(const QJsonObject &o, const QString &where, bool top)
{
    SimLinkFolder folder;
    if (!top) {
        checkKeys(o, {"name", "links", "folders"}, where);
        folder.name = text(o, "name", where);
        // The Links pages find folders by name, so a nameless folder could never be reached.
        if (folder.name.empty())
            fail(where, QStringLiteral("a folder needs a \"name\""));
    }
    const QJsonArray links = list(o, "links", where);
    for (int i = 0; i < links.size(); ++i) {
        const QString at = where + QStringLiteral(".links[%1]").arg(i);
        const QJsonObject l = object(links[i], at);
        checkKeys(l, {"title", "url", "description", "poster", "date"}, at);
        folder.links.push_back({text(l, "title", at), text(l, "url", at), text(l, "description", at),
                                text(l, "poster", at), text(l, "date", at)});
    }
    const QJsonArray folders = list(o, top ? "linkFolders" : "folders", where);
    for (int i = 0; i < folders.size(); ++i) {
        const QString at = where + QStringLiteral(".folders[%1]").arg(i);
        folder.folders.push_back(readLinkFolder(object(folders[i], at), at, false));
    }
    return folder;
}

// Each poll's id is its position plus one, so the first poll is id 1. The Polls page looks polls
// up by this id.
void readPolls(const QJsonArray &polls, SimInfo &info, const QString &where)
{
    for (int i = 0; i < polls.size(); ++i) {
        const QString at = where + QStringLiteral(".polls[%1]").arg(i);
        const QJsonObject p = object(polls[i], at);
        checkKeys(p, {"question", "choices", "createdBy", "created", "closes", "closed"}, at);
        SimPoll poll{i + 1, text(p, "question", at), {}, text(p, "createdBy", at), text(p, "created", at),
                     text(p, "closes", at), text(p, "closed", at)};
        const QJsonArray choices = list(p, "choices", at);
        for (int c = 0; c < choices.size(); ++c) {
            const QString cat = at + QStringLiteral(".choices[%1]").arg(c);
            const QJsonObject choice = object(choices[c], cat);
            checkKeys(choice, {"text", "votes"}, cat);
            const QJsonValue votes = choice.value(QStringLiteral("votes"));
            // A number normally; a text serves pages with a count that is none.
            const std::string shown = votes.isDouble() ? std::to_string(votes.toInteger()) : text(votes, cat + QStringLiteral(".votes"));
            poll.choices.push_back({text(choice, "text", cat), shown});
        }
        info.polls.push_back(std::move(poll));
    }
}

// Event ids are position plus one, the numbers the Calendar page's "event" parameter matches.
void readEvents(const QJsonArray &events, SimInfo &info, const QString &where)
{
    for (int i = 0; i < events.size(); ++i) {
        const QString at = where + QStringLiteral(".events[%1]").arg(i);
        const QJsonObject e = object(events[i], at);
        checkKeys(e, {"title", "date", "time", "location", "repeats", "notes"}, at);
        info.events.push_back({i + 1, text(e, "title", at), text(e, "date", at), text(e, "time", at),
                               text(e, "location", at), text(e, "repeats", at), text(e, "notes", at)});
    }
}

void readTables(const QJsonArray &tables, SimInfo &info, const QString &where)
{
    for (int i = 0; i < tables.size(); ++i) {
        const QString at = where + QStringLiteral(".tables[%1]").arg(i);
        const QJsonObject t = object(tables[i], at);
        checkKeys(t, {"name", "columns", "rows"}, at);
        // Columns must be a list of text. Table ids are position plus one.
        SimTable table{i + 1, text(t, "name", at), texts(list(t, "columns", at), at + QStringLiteral(".columns")), {}};
        const QJsonArray rows = list(t, "rows", at);
        // Each row must be a list of text. Its length is not compared with the column count.
        for (int r = 0; r < rows.size(); ++r) {
            const QString rat = at + QStringLiteral(".rows[%1]").arg(r);
            if (!rows[r].isArray())
                fail(rat, QStringLiteral("must be a list"));
            table.rows.push_back(texts(rows[r].toArray(), rat));
        }
        info.tables.push_back(std::move(table));
    }
}

// A member's "id" stays text and gets no number, unlike polls, events and tables.
void readMembers(const QJsonArray &members, SimInfo &info, const QString &where)
{
    for (int i = 0; i < members.size(); ++i) {
        const QString at = where + QStringLiteral(".members[%1]").arg(i);
        const QJsonObject m = object(members[i], at);
        checkKeys(m, {"id", "name", "joined", "role", "email"}, at);
        info.members.push_back({text(m, "id", at), text(m, "name", at), text(m, "joined", at), text(m, "role", at),
                                text(m, "email", at)});
    }
}

void readOff(const QJsonObject &o, SimInfo &info, const QString &where)
{
    // Maps each key of "off" to the section it switches off. Any other key is an error.
    static const std::map<QString, InfoKind> kinds{{QStringLiteral("links"), InfoKind::Links},
                                                   {QStringLiteral("polls"), InfoKind::Polls},
                                                   {QStringLiteral("calendar"), InfoKind::Calendar},
                                                   {QStringLiteral("database"), InfoKind::Database},
                                                   {QStringLiteral("members"), InfoKind::Members}};
    for (auto it = o.begin(); it != o.end(); ++it) {
        const auto kind = kinds.find(it.key());
        if (kind == kinds.end())
            fail(where, QStringLiteral("unknown kind \"%1\"").arg(it.key()));
        const std::string how = text(it.value(), where + QStringLiteral(".") + it.key());
        if (how != "page" && how != "404")
            fail(where, QStringLiteral("\"%1\" is \"page\" or \"404\"").arg(it.key()));
        // "page" makes the section show a not-available notice, and "404" makes it answer as if it
        // did not exist.
        info.off[kind->second] = how == "page" ? KindOff::Page : KindOff::NotFound;
    }
}

} // namespace

QString readInfoFixture(const QJsonObject &o, SimInfo &info, const QString &where)
{
    try {
        // Checking the top-level keys first means a misspelt section name fails before any section
        // is read.
        checkKeys(o, {"fields", "links", "linkFolders", "polls", "pollsPerPage", "events", "eventsPerPage", "tables",
                      "rowsPerPage", "members", "membersPerPage", "off"}, where);
        const QJsonArray fields = list(o, "fields", where);
        for (int i = 0; i < fields.size(); ++i) {
            const QString at = where + QStringLiteral(".fields[%1]").arg(i);
            // A non-array is turned into an empty vector, so it fails the same size test as [a],
            // [a,b,c] or a list holding a non-text element.
            const std::vector<std::string> pair = fields[i].isArray() ? texts(fields[i].toArray(), at) : std::vector<std::string>{};
            if (pair.size() != 2)
                fail(at, QStringLiteral("must be [label, value]"));
            info.fields.emplace_back(pair[0], pair[1]);
        }
        // info.links is replaced outright, whereas fields, polls, events, tables and members are
        // appended to what info already holds.
        info.links = readLinkFolder(o, where, true);
        readPolls(list(o, "polls", where), info, where);
        readEvents(list(o, "events", where), info, where);
        readTables(list(o, "tables", where), info, where);
        readMembers(list(o, "members", where), info, where);
        // Each per-page value keeps the value already in info when the key is absent.
        info.pollsPerPage = perPage(o, "pollsPerPage", info.pollsPerPage, where);
        info.eventsPerPage = perPage(o, "eventsPerPage", info.eventsPerPage, where);
        info.rowsPerPage = perPage(o, "rowsPerPage", info.rowsPerPage, where);
        info.membersPerPage = perPage(o, "membersPerPage", info.membersPerPage, where);
        // "off" is optional. When present, it must be an object.
        if (o.contains(QStringLiteral("off")))
            readOff(object(o.value(QStringLiteral("off")), where + QStringLiteral(".off")), info, where + QStringLiteral(".off"));
    } catch (const InfoError &e) {
        // The located message, e.g. "groups[0].info.polls[1]: must be an object".
        return e.text;
    }
    return {};
}

} // namespace brindle::groupsim
