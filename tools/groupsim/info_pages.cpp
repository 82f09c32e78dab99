/*
 * Renders the Group Info pages as HTML from a group's SimInfo. page picks the section from the
 * first segment of rest. It then applies, in order, the members-only sign-in check, any switch-off
 * the fixture set for that section, and the section's own handler. Polls, Calendar, Database
 * tables and Members list entries through paged, driven by a 1-based "start" query parameter. A
 * single poll, event or table is chosen by the numeric id the fixture reader assigned. Section
 * pages are wrapped by infoPage in the group banner, and a lookup that misses answers with a 404
 * error page.
 */
#include "groupsim/info_pages.h"

#include "groupsim/file_store.h"
#include "groupsim/html_page.h"

#include <algorithm>

namespace brindle::groupsim::info {

namespace {

// Prefix for every link on these pages, e.g. "/group/" + "rockclub".
std::string groupPath(const SimGroup &group)
{
    return "/group/" + group.name;
}

// Both the address and the visible text are escaped, so fixture text cannot break the markup.
std::string anchor(const std::string &href, const std::string &text)
{
    return "<a href=\"" + htmlEscape(href) + "\">" + htmlEscape(text) + "</a>";
}

// Every Group Info page starts with the group's banner and the section's heading.
std::string infoPage(const SimGroup &group, const std::string &section, const std::string &body)
{
    // The banner links Home, Links, Polls, Calendar and Database. Members has no link here.
    const std::string banner = "<div id=\"ygrp-grpnav\"><h1>" + htmlEscape(group.title) + "</h1>\n"
        + anchor(groupPath(group) + "/", "Home") + " | " + anchor(groupPath(group) + "/links", "Links") + " | "
        + anchor(groupPath(group) + "/polls", "Polls") + " | " + anchor(groupPath(group) + "/calendar", "Calendar")
        + " | " + anchor(groupPath(group) + "/database", "Database") + "</div>\n";
    return htmlPage(group.name + " : " + section, banner + body);
}

SimResponse html(const std::string &body)
{
    return SimResponse::html(body);
}

// Accepts only 1 to 9 ASCII digits, which keeps std::stoi from throwing or overflowing: 999999999
// is below 2^31. "", "-3", "+3", " 3" and "1e3" all give fallback. Callers pass -1 as the fallback
// for ids, a value no id ever has.
int number(const std::string &text, int fallback)
{
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fallback;
    return std::stoi(text);
}

// Entries [start, start + perPage) of a list (start from 1) and a pager that links the
// next and previous pages as base + "start=S".
template <typename T>
std::pair<std::vector<const T *>, std::string> paged(const std::vector<T> &all, int start, int perPage,
                                                     const std::string &base)
{
    std::vector<const T *> shown;
    // A start of 0 or below is treated as 1.
    const int first = std::max(1, start);
    // Example: 25 entries, perPage 10 and start 11 show entries 11 to 20 (indexes 10 to 19). A
    // start beyond the end shows nothing.
    for (int i = first - 1; i >= 0 && i < int(all.size()) && int(shown.size()) < perPage; ++i)
        shown.push_back(&all[std::size_t(i)]);
    std::string pager = "<div class=\"pager\">";
    if (first > 1)
        pager += anchor(base + "start=" + std::to_string(std::max(1, first - perPage)), "< Prev") + " ";
    // Next appears only when entries remain past this page. With 25 entries, start 21 gives 20 +
    // 10 = 30, which is not below 25, so there is no Next.
    if (first - 1 + perPage < int(all.size()))
        pager += anchor(base + "start=" + std::to_string(first + perPage), "Next >");
    // The pointers point into all and stay valid only while that vector is unchanged.
    return {shown, pager + "</div>\n"};
}

// Gives the heading text for a switched-off section. "" is returned only for a value outside the
// enum.
const char *kindName(InfoKind kind)
{
    switch (kind) {
    case InfoKind::Links: return "Links";
    case InfoKind::Polls: return "Polls";
    case InfoKind::Calendar: return "Calendar";
    case InfoKind::Database: return "Database";
    case InfoKind::Members: return "Members";
    }
    return "";
}

// No entry means the section is on, so page carries on to its handler.
std::optional<SimResponse> switchedOff(const SimGroup &group, InfoKind kind)
{
    const auto off = group.info.off.find(kind);
    if (off == group.info.off.end())
        return std::nullopt;
    const std::string name = kindName(kind);
    // NotFound gives the same generic 404 page as an unknown address, so the section looks absent.
    // Page gives a normal page inside the banner saying the feature is unavailable.
    if (off->second == KindOff::NotFound)
        return SimResponse::html(errorPage(404, "There is no such page."), 404);
    return html(infoPage(group, name, "<h2>" + name + "</h2>\n<p>The " + name
                                          + " feature is not available for this group.</p>"));
}

// --- Links

const SimLinkFolder *linkFolder(const SimGroup &group, const std::vector<std::string> &names)
{
    // Walks names down from the top folder. With duplicate names the first match wins, and an
    // empty names list gives the top folder itself.
    const SimLinkFolder *folder = &group.info.links;
    for (const std::string &name : names) {
        const auto it = std::find_if(folder->folders.begin(), folder->folders.end(),
                                     [&](const SimLinkFolder &f) { return f.name == name; });
        if (it == folder->folders.end())
            return nullptr;
        folder = &*it;
    }
    return folder;
}

std::string linksPage(const SimGroup &group, const SimLinkFolder &folder, const std::vector<std::string> &names)
{
    // Only the top "Links" crumb is a link. The folder names after it are plain text.
    std::string body = "<h2>Links</h2>\n<p class=\"path\">" + anchor(groupPath(group) + "/links", "Links");
    for (const std::string &name : names)
        body += " / " + htmlEscape(name);
    body += "</p>\n";
    if (!folder.folders.empty()) {
        body += "<h3>Folders</h3>\n<ul class=\"folders\">\n";
        for (const SimLinkFolder &sub : folder.folders) {
            std::vector<std::string> path = names;
            path.push_back(sub.name);
            // Each subfolder link ends in "/", because links() answers 404 for a folder path
            // without one. The count shows only the folder's own links, not those in deeper
            // folders.
            body += "<li>" + anchor(groupPath(group) + "/links" + encodedSegments(path) + "/", sub.name) + " ("
                + std::to_string(sub.links.size()) + ")</li>\n";
        }
        body += "</ul>\n";
    }
    body += "<dl class=\"links\">\n";
    for (const SimLink &link : folder.links) {
        body += "<dt>" + anchor(link.url, link.title) + "</dt>\n<dd>" + htmlEscape(link.description);
        if (!link.poster.empty())
            body += "<br>\n<span class=\"posted\">Posted by " + htmlEscape(link.poster)
                + (link.date.empty() ? "" : " on " + htmlEscape(link.date)) + "</span>";
        body += "</dd>\n";
    }
    return infoPage(group, "Links", body + "</dl>");
}

SimResponse links(const SimRequest &request, const SimGroup &group, const std::string &rest)
{
    std::vector<std::string> names;
    // "/links" and "/links/" both show the top folder.
    if (rest != "/links" && rest != "/links/") {
        // Takes rawPath when it is set and path otherwise.
        const std::string raw = request.rawPath.empty() ? request.path : request.rawPath;
        // "/links/Docs" is a 404, while "/links/Docs/" lists Docs.
        if (!endsWith(raw, "/"))
            return SimResponse::html(errorPage(404, "There is no such folder."), 404);
        // +6 keeps the slash that follows "links". For raw "/group/g/links/A/B/" this gives
        // "/A/B/", i.e. names A then B.
        names = decodedSegments(raw.substr(raw.find("/links/") + 6));
    }
    const SimLinkFolder *folder = linkFolder(group, names);
    if (!folder)
        return SimResponse::html(errorPage(404, "There is no such folder."), 404);
    return html(linksPage(group, *folder, names));
}

// --- Polls

std::string pollLine(const char *label, const std::string &value)
{
    // An empty value leaves out the whole line, label included.
    return value.empty() ? std::string() : "<b>" + std::string(label) + "</b> " + htmlEscape(value) + "<br>\n";
}

std::string pollResults(const SimGroup &group, const SimPoll &poll)
{
    // Vote text that number cannot read, such as "n/a" or ten digits, counts as 0 in the total but
    // is still shown as written.
    long long total = 0;
    for (const SimPollChoice &choice : poll.choices)
        total += number(choice.votes, 0);
    std::string body = "<h2>" + htmlEscape(poll.question) + "</h2>\n<table class=\"results\">\n"
                       "<tr><th>Choice</th><th>Votes</th><th>Percent</th></tr>\n";
    for (const SimPollChoice &choice : poll.choices) {
        const long long votes = number(choice.votes, 0);
        body += "<tr><td>" + htmlEscape(choice.text) + "</td><td>" + htmlEscape(choice.votes) + "</td><td>"
            + std::to_string(total > 0 ? votes * 100 / total : 0) + "%</td></tr>\n";
    }
    body += "</table>\n<p class=\"pollinfo\">" + pollLine("Created by:", poll.createdBy) + pollLine("Created:", poll.created)
        + pollLine("Closes:", poll.closes) + pollLine("Closed:", poll.closed) + "</p>";
    return infoPage(group, "Polls", body);
}

SimResponse polls(const SimRequest &request, const SimGroup &group)
{
    if (request.hasParam("id")) {
        // An id that is not a number becomes -1, so it matches no poll and gets the 404.
        const int id = number(request.param("id"), -1);
        for (const SimPoll &poll : group.info.polls)
            if (poll.id == id)
                return html(pollResults(group, poll));
        return SimResponse::html(errorPage(404, "There is no such poll."), 404);
    }
    // The "view=list&" base means the pager's links append "start=S".
    const auto [shown, pager] = paged(group.info.polls, number(request.param("start"), 1), group.info.pollsPerPage,
                                      groupPath(group) + "/polls?view=list&");
    std::string body = "<h2>Polls</h2>\n<table class=\"polls\">\n";
    for (const SimPoll *poll : shown)
        body += "<tr><td>" + anchor(groupPath(group) + "/polls?id=" + std::to_string(poll->id), poll->question)
            + "</td><td>" + htmlEscape(poll->created) + "</td></tr>\n";
    return html(infoPage(group, "Polls", body + "</table>\n" + pager));
}

// --- Calendar

std::string eventRow(const char *label, const std::string &value)
{
    return value.empty() ? std::string() : "<tr><th>" + std::string(label) + "</th><td>" + htmlEscape(value) + "</td></tr>\n";
}

SimResponse calendar(const SimRequest &request, const SimGroup &group)
{
    if (request.hasParam("event")) {
        // Same lookup scheme as polls: a bad or unknown "event" is a 404.
        const int id = number(request.param("event"), -1);
        for (const SimEvent &event : group.info.events) {
            if (event.id != id)
                continue;
            // eventRow leaves out empty fields, so an event with only a date shows a single row.
            const std::string body = "<h2>" + htmlEscape(event.title) + "</h2>\n<table class=\"event\">\n"
                + eventRow("Date:", event.date) + eventRow("Time:", event.time) + eventRow("Location:", event.location)
                + eventRow("Repeats:", event.repeats) + eventRow("Notes:", event.notes) + "</table>";
            return html(infoPage(group, "Calendar", body));
        }
        return SimResponse::html(errorPage(404, "There is no such event."), 404);
    }
    const auto [shown, pager] = paged(group.info.events, number(request.param("start"), 1), group.info.eventsPerPage,
                                      groupPath(group) + "/calendar?view=list&");
    std::string body = "<h2>Calendar</h2>\n<ul class=\"events\">\n";
    for (const SimEvent *event : shown)
        body += "<li>" + htmlEscape(event->date) + ": "
            + anchor(groupPath(group) + "/calendar?event=" + std::to_string(event->id), event->title) + "</li>\n";
    return html(infoPage(group, "Calendar", body + "</ul>\n" + pager));
}

// --- Database and Members

std::string headerRow(const std::vector<std::string> &columns)
{
    std::string row = "<tr>";
    for (const std::string &column : columns)
        row += "<th>" + htmlEscape(column) + "</th>";
    return row + "</tr>\n";
}

std::string dataRow(const std::vector<std::string> &cells)
{
    std::string row = "<tr>";
    for (const std::string &cell : cells)
        row += "<td>" + htmlEscape(cell) + "</td>";
    return row + "</tr>\n";
}

SimResponse database(const SimRequest &request, const SimGroup &group)
{
    if (request.hasParam("table")) {
        const int id = number(request.param("table"), -1);
        const auto table = std::find_if(group.info.tables.begin(), group.info.tables.end(),
                                        [&](const SimTable &t) { return t.id == id; });
        if (table == group.info.tables.end())
            return SimResponse::html(errorPage(404, "There is no such table."), 404);
        // A table's rows are paged by rowsPerPage. The pager base keeps table=id, so paging stays
        // in the same table.
        const auto [shown, pager] = paged(table->rows, number(request.param("start"), 1), group.info.rowsPerPage,
                                          groupPath(group) + "/database?table=" + std::to_string(id) + "&");
        std::string body = "<h2>" + htmlEscape(table->name) + "</h2>\n<table class=\"dbtable\">\n" + headerRow(table->columns);
        for (const auto *row : shown)
            body += dataRow(*row);
        return html(infoPage(group, "Database", body + "</table>\n" + pager));
    }
    std::string body = "<h2>Database</h2>\n<ul class=\"tables\">\n";
    // The table list itself is not paged and shows every table with its row count.
    for (const SimTable &table : group.info.tables)
        body += "<li>" + anchor(groupPath(group) + "/database?table=" + std::to_string(table.id), table.name) + " ("
            + std::to_string(table.rows.size()) + " rows)</li>\n";
    return html(infoPage(group, "Database", body + "</ul>"));
}

SimResponse members(const SimRequest &request, const SimGroup &group)
{
    // Members has no single-entry view: only the paged list.
    const auto [shown, pager] = paged(group.info.members, number(request.param("start"), 1), group.info.membersPerPage,
                                      groupPath(group) + "/members?");
    std::string body = "<h2>Members</h2>\n<table class=\"members\">\n"
        + headerRow({"Yahoo! ID", "Name", "Joined", "Role", "Email"});
    for (const SimMember *member : shown)
        body += dataRow({member->id, member->name, member->joined, member->role, member->email});
    return html(infoPage(group, "Members", body + "</table>\n" + pager));
}

std::optional<InfoKind> kindOf(const std::string &rest)
{
    // The first segment runs up to the next slash after the leading one: "/links/A/" gives
    // "/links", while "/linksx" or "" give none.
    const std::string first = rest.substr(0, rest.find('/', 1));
    if (first == "/links")
        return InfoKind::Links;
    if (first == "/polls")
        return InfoKind::Polls;
    if (first == "/calendar")
        return InfoKind::Calendar;
    if (first == "/database")
        return InfoKind::Database;
    if (first == "/members")
        return InfoKind::Members;
    return std::nullopt;
}

} // namespace

// Rows appear in fixture order, and each label gets ":" appended.
std::string informationBlock(const SimGroup &group)
{
    std::string block = "<div class=\"ginfo\"><h3>Group Information</h3>\n<table>\n";
    for (const auto &[label, value] : group.info.fields)
        block += "<tr><td class=\"label\">" + htmlEscape(label) + ":</td><td>" + htmlEscape(value) + "</td></tr>\n";
    return block + "</table></div>\n";
}

std::optional<SimResponse> page(const SimRequest &request, const SimGroup &group, const std::string &rest,
                                bool signedInMember)
{
    const std::optional<InfoKind> kind = kindOf(rest);
    if (!kind)
        return std::nullopt;
    // This check comes before the switch-off check, so a guest gets the sign-in form and cannot
    // tell which sections are off. The requested URL is passed to loginPage.
    if (group.membersOnly && !signedInMember)
        return SimResponse::html(loginPage(request.url()));
    if (auto off = switchedOff(group, *kind))
        return off;
    switch (*kind) {
    case InfoKind::Links: return links(request, group, rest);
    case InfoKind::Polls: return polls(request, group);
    case InfoKind::Calendar: return calendar(request, group);
    case InfoKind::Database: return database(request, group);
    case InfoKind::Members: return members(request, group);
    }
    // Reached only for a kind value outside the enum.
    return std::nullopt;
}

} // namespace brindle::groupsim::info
