/*
 * Builds the HTML pages of a simulated group service as strings: the start page, a group's home
 * page, its message list and single message pages, the members-only and adult-content gates, a
 * user's group list, file folders and attachment pages, plus picture addresses. Each page is
 * assembled from small local helpers (group paths, escaped anchors, the group header, navigation
 * bars) and wrapped by htmlPage. Messages come from group.messages, which is ordered by message
 * number, so the first and last numbers are read from its ends and neighbours from previousNumber
 * and nextNumber. File folders are not stored anywhere; they are derived from the path segments of
 * the group's files. Nothing is kept between calls, so the functions can be called in any order.
 */
#include "groupsim/group_pages.h"

#include "common/service_hosts.h"
#include "groupsim/file_store.h"
#include "groupsim/html_page.h"
#include "groupsim/info_pages.h"
#include "groupsim/message_builder.h"
#include "groupsim/sim_http.h"

#include <QCryptographicHash>

#include <set>

namespace brindle::groupsim::pages {

namespace {

// The group name goes into the path unescaped; escaping happens only when the path reaches anchor.
std::string groupPath(const SimGroup &group)
{
    return "/group/" + group.name;
}

std::string messageLink(const SimGroup &group, int number, const std::string &query = std::string())
{
    // For example, group "foo", number 12 and query "l=1" give "/group/foo/message/12?l=1"; an
    // empty query adds no '?'.
    return groupPath(group) + "/message/" + std::to_string(number) + (query.empty() ? "" : "?" + query);
}

std::string anchor(const std::string &href, const std::string &text)
{
    // Both href and text are HTML-escaped here, so callers must pass raw strings; escaping them
    // beforehand would escape every '&' twice.
    return "<a href=\"" + htmlEscape(href) + "\">" + htmlEscape(text) + "</a>";
}

std::string groupHeader(const SimGroup &group)
{
    // This header starts almost every group page, with links to the group's home, message list,
    // files and photos.
    return "<div id=\"ygrp-grpnav\"><h1>" + htmlEscape(group.title) + "</h1> &middot; " + htmlEscape(group.name) + "@"
        + hosts::GROUP_MAIL_DOMAIN + "<br>\n" + anchor(groupPath(group) + "/", "Home") + " | "
        + anchor(groupPath(group) + "/messages", "Messages") + " | " + anchor(groupPath(group) + "/files/", "Files")
        + " | " + anchor(groupPath(group) + "/photos", "Photos") + "</div>\n";
}

std::string listRow(const SimGroup &group, const SimMessage &m)
{
    // The subject link carries "l=1", so the list never links to the bare message address.
    return "<tr><td>" + std::to_string(m.number) + "</td><td>" + anchor(messageLink(group, m.number, "l=1"), m.subject)
        + "</td><td>" + htmlEscape(m.author) + "</td><td>" + htmlEscape(pageDate(m.date)) + "</td></tr>\n";
}

// Builds the list page's pager; "Oldest" and "Newest" always appear, and the other two links only
// when there is somewhere to go.
std::string listPager(const SimGroup &group, int firstShown, int lastShown)
{
    const std::string base = groupPath(group) + "/messages/";
    std::string pager = "<div class=\"pager\">" + anchor(base + "1", "Oldest") + " | ";
    if (firstShown > 1)
        pager += anchor(base + std::to_string(std::max(1, firstShown - kMessagesPerListPage)), "< Older") + " | ";
    // Passing lastShown 0 for an empty page skips the neighbour lookup. The link targets lastShown
    // + 1, and messageList resolves that with lower_bound, so a gap in the numbering still lands
    // on the next message.
    if (lastShown > 0 && group.nextNumber(lastShown))
        pager += anchor(base + std::to_string(lastShown + 1), "Newer >") + " | ";
    return pager + anchor(base, "Newest") + "</div>\n";
}

std::string headerBlock(const SimGroup &group, const SimMessage &m)
{
    // "of N" uses the highest message number, not the message count, so deleted numbers are still
    // counted; an empty group gives 0.
    const int last = group.messages.empty() ? 0 : group.messages.rbegin()->first;
    return "<div class=\"msghead\">\n<b>Message #</b>" + std::to_string(m.number) + " of " + std::to_string(last)
        + "<br>\n<b>From:</b>&nbsp;" + anchor("mailto:" + m.authorEmail, m.author) + "<br>\n<b>Date:</b>&nbsp;"
        + htmlEscape(pageDate(m.date)) + "<br>\n<b>Subject:</b>&nbsp;" + htmlEscape(m.subject) + "<br>\n</div>\n";
}

// Links to the neighbouring messages; never a link to the message itself without a
// query, which would make the page read as an interstitial.
std::string messageNav(const SimGroup &group, const SimMessage &m, bool source)
{
    std::string nav = "<div class=\"msgnav\">";
    // A result of 0 means there is no neighbour, and the link is left out.
    if (const int prev = group.previousNumber(m.number))
        nav += anchor(messageLink(group, prev), "< Prev Message") + " | ";
    if (const int next = group.nextNumber(m.number))
        nav += anchor(messageLink(group, next), "Next Message >") + " | ";
    // The list link opens the list page that starts at this message.
    nav += anchor(groupPath(group) + "/messages/" + std::to_string(m.number), "Message List") + " | ";
    // Each view links to the other one, and both links carry a query.
    nav += source ? anchor(messageLink(group, m.number, "var=1"), "View formatted")
                  : anchor(messageLink(group, m.number, "source=1&unwrap=1"), "View Source");
    nav += " | " + anchor(groupPath(group) + "/post?act=reply&messageNum=" + std::to_string(m.number), "Reply");
    return nav + "</div>\n";
}

bool startsWithNames(const std::vector<std::string> &names, const std::vector<std::string> &folder)
{
    // Requires a strict prefix: folder {"a"} matches segments {"a","b.txt"} but not {"a"}. An
    // empty folder matches every file that has at least one segment.
    return names.size() > folder.size() && std::equal(folder.begin(), folder.end(), names.begin());
}

// Immediate sub-folders and files of a folder, each sub-folder once, in name order.
void folderContents(const SimGroup &group, const std::vector<std::string> &folder, std::set<std::string> &subfolders,
                    std::vector<const SimFile *> &files)
{
    // Files directly in the folder stay in group.files order; only the sub-folder names are sorted
    // and deduplicated, because they go into the set.
    for (const SimFile &file : group.files) {
        const std::vector<std::string> names = file.segments();
        if (!startsWithNames(names, folder))
            continue;
        // For folder {"docs"}, a file with segments {"docs","a","x.txt"} only adds "a" to
        // subfolders.
        if (names.size() == folder.size() + 1)
            files.push_back(&file);
        else
            subfolders.insert(names[folder.size()]);
    }
}

std::string displayFolder(const std::vector<std::string> &folder)
{
    // For example, {"a","b"} becomes "/a/b/" and an empty folder becomes "/".
    std::string shown = "/";
    for (const std::string &name : folder)
        shown += name + "/";
    return shown;
}

// The links of the group's extra links shown on this folder's page.
std::string extraLinks(const SimGroup &group, const std::vector<std::string> &folder)
{
    std::string rows;
    for (const SimExtraLink &link : group.extraLinks) {
        // link.in is compared as plain text with this form, so it must have both the leading and
        // the trailing slash, e.g. "/a/".
        if (link.in != displayFolder(folder))
            continue;
        // A temporary SimFile lets the link target reuse segments() and fileStoreUrl.
        SimFile target;
        target.path = link.to;
        // A target ending in '/' is treated as a folder of this group's file pages; any other
        // target is a file in the file store.
        const std::string href = endsWith(link.to, "/")
            ? groupPath(group) + "/files" + encodedSegments(target.segments()) + "/"
            : fileStoreUrl(group, target);
        rows += "<tr><td class=\"link\">" + anchor(href, link.to) + "</td></tr>\n";
    }
    return rows;
}

std::string sizeText(std::uint64_t size)
{
    // Integer division rounds down: 1536 gives "1 KB" and 1048575 gives "1023 KB".
    if (size < 1024)
        return std::to_string(size) + " bytes";
    if (size < 1024 * 1024)
        return std::to_string(size / 1024) + " KB";
    return std::to_string(size / (1024 * 1024)) + " MB";
}

} // namespace

std::string start(const SimData &data, const std::optional<std::string> &user)
{
    std::string body = "<h2>Welcome to Yahoo! Groups</h2>\n";
    // A signed-in user gets My Groups and a sign-out link; everyone else gets a sign-in link. In
    // both cases the encoded ".done" address sends the browser back to the group host.
    if (user) {
        body += "<p>Hello, " + htmlEscape(*user) + "! " + anchor("/mygroups", "My Groups") + " | "
            + anchor("http://" + std::string(hosts::LOGIN_HOST) + "/config/login?logout=1&.src=ygrp&.done="
                         + urlEncode(std::string("http://") + hosts::GROUP_HOST + "/"),
                     "Sign Out")
            + "</p>\n";
    } else {
        body += "<p>" + anchor("http://" + std::string(hosts::LOGIN_HOST) + "/config/login?.src=ygrp&.done="
                                   + urlEncode(std::string("http://") + hosts::GROUP_HOST + "/"),
                               "Sign In")
            + " to see your groups.</p>\n";
    }
    body += "<h3>Featured groups</h3>\n<ul>\n";
    // Adult groups are left out of the featured list. Each link is absolute on the group's own
    // host.
    for (const SimGroup &group : data.groups)
        if (!group.adult)
            body += "<li>" + anchor("http://" + group.host() + groupPath(group) + "/", group.title) + "</li>\n";
    return htmlPage("Yahoo! Groups", body + "</ul>");
}

std::string groupHome(const SimGroup &group)
{
    std::string body = groupHeader(group);
    // The description goes through textToHtml rather than htmlEscape, so it is converted as text
    // rather than only escaped.
    body += "<div class=\"grpdesc\"><h3>Description</h3>\n<p>" + textToHtml(group.description) + "</p></div>\n";
    body += info::informationBlock(group);
    body += "<div class=\"grpstats\">";
    // This shows how many messages are stored, unlike the "of N" figures elsewhere, which use the
    // highest number.
    body += "<p>Messages: " + std::to_string(group.messages.size()) + (group.membersOnly ? " (members only)" : "")
        + "</p>\n<p>" + anchor(groupPath(group) + "/join", "Join This Group!") + "</p></div>";
    return htmlPage(group.name + " : " + group.title, body);
}

std::string noSuchGroup(const std::string &name)
{
    return htmlPage("Yahoo! Groups - Group Not Found",
                    "<h2>Group Not Found</h2>\n<p>There is no group called " + htmlEscape(name) + ".</p>");
}

std::string messageList(const SimGroup &group, int from)
{
    std::vector<const SimMessage *> shown;
    // With from > 0, up to one page of messages is shown, starting at the first number that is at
    // least from. Otherwise the newest page is shown.
    if (from > 0) {
        for (auto it = group.messages.lower_bound(from); it != group.messages.end() && int(shown.size()) < kMessagesPerListPage; ++it)
            shown.push_back(&it->second);
    } else {
        // Walks back from the newest message and inserts each one at the front, so shown stays in
        // ascending order.
        for (auto it = group.messages.rbegin(); it != group.messages.rend() && int(shown.size()) < kMessagesPerListPage; ++it)
            shown.insert(shown.begin(), &it->second);
    }
    std::string body = groupHeader(group);
    // Reached when from is beyond the last message or the group has none. A pager given 0, 0 shows
    // only "Oldest" and "Newest".
    if (shown.empty()) {
        body += "<p>There are no messages to show.</p>\n";
        return htmlPage(group.name + " : Messages", body + listPager(group, 0, 0));
    }
    body += "<h3>Messages " + std::to_string(shown.front()->number) + " - " + std::to_string(shown.back()->number)
        + " of " + std::to_string(group.messages.rbegin()->first) + "</h3>\n";
    body += "<table class=\"datatable\">\n<tr><th>#</th><th>Subject</th><th>Author</th><th>Date</th></tr>\n";
    for (const SimMessage *m : shown)
        body += listRow(group, *m);
    body += "</table>\n" + listPager(group, shown.front()->number, shown.back()->number);
    return htmlPage(group.name + " : Messages", body);
}

std::string message(const SimGroup &group, const SimMessage &m, bool source)
{
    std::string body = groupHeader(group) + messageNav(group, m, source) + headerBlock(group, m);
    // The source view shows the raw message through sourceCellHtml; the formatted view converts
    // m.text.
    if (source)
        body += "<table class=\"msgsrc\"><tr><td class=\"source user\">" + sourceCellHtml(m.raw) + "</td></tr></table>\n";
    else
        body += "<div class=\"msgarea\">" + textToHtml(m.text) + "</div>\n";
    // The navigation bar appears both above and below the message.
    body += messageNav(group, m, source);
    return htmlPage(group.name + " : Message: " + m.subject, body);
}

std::string missingMessage(const SimGroup &group, int number)
{
    return htmlPage(group.name + " : Message does not exist",
                    groupHeader(group) + "<h3>Message does not exist</h3>\n<p>Message " + std::to_string(number)
                        + " of " + htmlEscape(group.name)
                        + " does not exist. It may have been deleted by its sender or by the group's moderator.</p>");
}

std::string adultConfirmation(const std::string &dest)
{
    // dest is escaped into a hidden field, so the form posted to /adultconf carries the
    // destination back.
    const std::string body =
        "<h2>Adult Content Confirmation</h2>\n<p>This group may contain adult content. You must be 18 or older and "
        "accept the terms to continue.</p>\n<form method=\"post\" action=\"/adultconf\" name=\"adultconf\">\n"
        "<input type=\"hidden\" name=\"dest\" value=\""
        + htmlEscape(dest)
        + "\">\n<input type=\"submit\" name=\"accept\" value=\"I Accept\">\n"
          "<input type=\"submit\" name=\"reject\" value=\"Cancel\">\n</form>";
    return htmlPage("Yahoo! Groups - Adult Content Confirmation", body);
}

std::string authContinue(const SimGroup &group, int number)
{
    // A number of 0 or less means there is no message to return to, so the link goes to the
    // group's home page.
    const std::string target = number > 0 ? messageLink(group, number) : groupPath(group) + "/";
    return htmlPage(group.name + " : Members only",
                    groupHeader(group) + "<p>You are a member of this group.</p>\n<p>"
                        + anchor(target, number > 0 ? "Continue to message " + std::to_string(number) : "Continue")
                        + "</p>");
}

std::string notAMember(const SimGroup &group, const std::string &user)
{
    return htmlPage(group.name + " : Members only",
                    groupHeader(group) + "<h3>Members Only</h3>\n<p>" + htmlEscape(user)
                        + " is not a member of this group. Only members may read its messages.</p>\n<p>"
                        + anchor(groupPath(group) + "/join", "Join This Group!") + "</p>");
}

std::string myGroups(const SimUser &user, int page, char separator)
{
    const int count = int(user.groups.size());
    // Rounded-up division with at least one page, so a user with no groups sees "Page 1 of 1". For
    // example, 0 groups gives 1 page.
    const int pages = std::max(1, (count + kGroupsPerMyGroupsPage - 1) / kGroupsPerMyGroupsPage);
    // An out-of-range page number is clamped, so the loop below never indexes past the list.
    page = std::clamp(page, 1, pages);
    std::string body = "<h2>My Groups</h2>\n<table class=\"mygroups\">\n";
    for (int i = (page - 1) * kGroupsPerMyGroupsPage; i < std::min(count, page * kGroupsPerMyGroupsPage); ++i) {
        const std::string &name = user.groups[std::size_t(i)];
        // The yguid is the first 8 hex digits of the MD5 of the group name, so it is the same
        // every time for a given name.
        const std::string guid = QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Md5)
                                     .toHex().left(8).toStdString();
        body += "<tr><td>" + anchor("/group/" + name + "/?yguid=" + guid, name) + "</td></tr>\n";
    }
    body += "</table>\n<div class=\"pager\">Page " + std::to_string(page) + " of " + std::to_string(pages);
    // Every page except the current one gets a link; the caller chooses the character that
    // separates the query parameters.
    for (int p = 1; p <= pages; ++p)
        if (p != page)
            body += " " + anchor("/mygroups?sort=n" + std::string(1, separator) + "order=a" + std::string(1, separator)
                                     + "page=" + std::to_string(p),
                                 std::to_string(p));
    return htmlPage("Yahoo! Groups - My Groups", body + "</div>");
}

bool folderExists(const SimGroup &group, const std::vector<std::string> &folder)
{
    // The top folder always exists. Any other folder exists only if some file lies below it,
    // because folders have no entries of their own and extra links do not count.
    if (folder.empty())
        return true;
    for (const SimFile &file : group.files)
        if (startsWithNames(file.segments(), folder))
            return true;
    return false;
}

std::string filesFolder(const SimGroup &group, const std::vector<std::string> &folder)
{
    std::set<std::string> subfolders;
    std::vector<const SimFile *> files;
    folderContents(group, folder, subfolders, files);
    // Folder segments are encoded into base, so sort links and sub-folder links stay valid for
    // names with special characters.
    const std::string base = groupPath(group) + "/files" + encodedSegments(folder) + "/";
    std::string body = groupHeader(group) + "<h3>Files " + htmlEscape(displayFolder(folder)) + "</h3>\n";
    body += "<div class=\"sort\">Sort by " + anchor(base + "?sort=name", "Name") + " | " + anchor(base + "?sort=date", "Date")
        + "</div>\n<table class=\"files\">\n";
    // A "Top folder" link appears only below the top.
    if (!folder.empty())
        body += "<tr><td>" + anchor(groupPath(group) + "/files/", "Top folder") + "</td></tr>\n";
    // Sub-folder names are URL-encoded in the href; the link text is escaped by anchor.
    for (const std::string &sub : subfolders)
        body += "<tr><td class=\"folder\">" + anchor(base + urlEncode(sub) + "/", sub) + "</td></tr>\n";
    for (const SimFile *file : files) {
        const std::string name = file->segments().back();
        body += "<tr><td class=\"file\">" + anchor(fileStoreUrl(group, *file), name) + "</td><td>"
            + sizeText(file->size()) + "</td></tr>\n";
    }
    // Extra links are added after the files, inside the same table.
    body += extraLinks(group, folder);
    return htmlPage(group.name + " : Files", body + "</table>");
}

namespace {

std::string attachmentRow(const SimGroup &group, int folder, const SimAttachment &a)
{
    // The view address includes the folder id; loose attachments use folder 0.
    const std::string view = groupPath(group) + "/attachments/folder/" + std::to_string(folder) + "/item/"
        + std::to_string(a.id) + "/view";
    return "<tr><td class=\"attachment\">" + anchor(view, a.caption) + "</td><td>" + sizeText(a.file.size())
        + "</td></tr>\n";
}

// The entries [start, start + count) of a list of rows (start from 1).
std::string rowsOf(const std::vector<std::string> &rows, int start, int count)
{
    std::string html;
    // A start below 1 counts as 1, a negative count shows nothing, and the loop stops at the last
    // row. For example, with 5 rows, start 4 and count 10 show rows 4 and 5.
    const int first = std::max(1, start);
    for (int i = first; i < first + std::max(0, count) && i <= int(rows.size()); ++i)
        html += rows[std::size_t(i - 1)];
    return html;
}

} // namespace

std::string attachmentsStart(const SimGroup &group, int start, int count)
{
    const std::string list = groupPath(group) + "/attachments/folder/0/list";
    std::vector<std::string> rows;
    // Folders come first and loose attachments after them, in one numbered sequence, so start and
    // count page through both together.
    for (const SimAttachmentFolder &f : group.attachmentFolders)
        rows.push_back("<tr><td class=\"folder\">"
                       + anchor(groupPath(group) + "/attachments/folder/" + std::to_string(f.id) + "/item/list", f.name)
                       + "</td></tr>\n");
    for (const SimAttachment &a : group.attachments)
        rows.push_back(attachmentRow(group, 0, a));
    std::string body = groupHeader(group) + "<h3>Attachments</h3>\n<div class=\"view\">"
        + anchor(groupPath(group) + "/attachments/folder/0/item/list", "List view") + "</div>\n<table class=\"attachments\">\n"
        + rowsOf(rows, start, count) + "</table>\n<div class=\"pager\">";
    // Forcing at least 1 keeps the pager loop below from stepping by zero.
    const int perPage = std::max(1, group.attachmentsPerPage);
    // The pager appears only when there is more than one page of rows, and it skips the page that
    // begins at the current start. With 10 per page, rows starting at 1, 11 and 21 are labelled 1,
    // 2 and 3.
    for (int first = 1; first <= int(rows.size()) && int(rows.size()) > perPage; first += perPage)
        if (first != start)
            body += " " + anchor(list + "?mode=list&start=" + std::to_string(first) + "&count=" + std::to_string(perPage),
                                 std::to_string(1 + first / perPage));
    return htmlPage(group.name + " : Attachments", body + "</div>");
}

std::string attachmentsFolder(const SimGroup &group, const SimAttachmentFolder &folder, int start, int count)
{
    std::vector<std::string> rows;
    for (const SimAttachment &a : folder.attachments)
        rows.push_back(attachmentRow(group, folder.id, a));
    // A folder page shows only that folder's attachments, with a link back to the full list and no
    // pager.
    return htmlPage(group.name + " : Attachments : " + folder.name,
                    groupHeader(group) + "<h3>" + htmlEscape(folder.name) + "</h3>\n"
                        + anchor(groupPath(group) + "/attachments/folder/0/list?mode=list", "All attachments")
                        + "\n<table class=\"attachments\">\n" + rowsOf(rows, start, count) + "</table>");
}

std::string attachmentView(const SimGroup &group, const SimAttachment &attachment)
{
    std::string body = groupHeader(group) + "<div class=\"logo\"><img src=\"http://" + std::string(hosts::IMAGE_HOST)
        + "/i/yg/img/logo.gif\" alt=\"logo\"></div>\n<h3>" + htmlEscape(attachment.caption) + "</h3>\n";
    // The picture is left out when the attachment is marked noPicture.
    if (!attachment.noPicture)
        body += "<div class=\"picture\"><img src=\"" + htmlEscape(pictureUrl(group, attachment)) + "\" alt=\"\"></div>\n";
    return htmlPage(group.name + " : Attachment", body);
}

} // namespace brindle::groupsim::pages

namespace brindle::groupsim {

std::string pictureUrl(const SimGroup &group, const SimAttachment &attachment)
{
    // An absolute http address whose file path is URL-encoded, which makes it usable as an img
    // src.
    return "http://" + std::string(hosts::IMAGE_HOST) + "/kq/groups/" + std::to_string(group.pictureNumber()) + "/or/"
        + std::to_string(attachment.id) + "/name/" + urlEncode(attachment.file.path);
}

std::string pictureAddress(const SimGroup &group, const SimAttachment &attachment)
{
    // The same address as pictureUrl, but with no scheme and with the file path left unencoded;
    // the two must be kept in step.
    return std::string(hosts::IMAGE_HOST) + "/kq/groups/" + std::to_string(group.pictureNumber()) + "/or/"
        + std::to_string(attachment.id) + "/name/" + attachment.file.path;
}

} // namespace brindle::groupsim
