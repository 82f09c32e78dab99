/*
 * Routes requests on the group host to the page builders. handle picks the start page, My Groups,
 * the adult confirmation or a group. groupRequest then finds the group, moves the request to the
 * group's own host and demands the adult cookie, and groupPage dispatches on the rest of the path.
 * Sign-in comes from the session cookie through the shared SessionStore. Members-only messages
 * also need the group's auth cookie, which authPage sets to the session token after checking
 * membership; message pages without it redirect to /auth with done set to the message address, so
 * the order is sign in, /auth, then the message.
 */
#include "groupsim/group_site.h"

#include "common/service_hosts.h"
#include "groupsim/file_store.h"
#include "groupsim/group_pages.h"
#include "groupsim/html_page.h"
#include "groupsim/info_pages.h"
#include "groupsim/photo_service.h"
#include "groupsim/service_cookies.h"

#include <algorithm>

namespace brindle::groupsim {

namespace {

// Fewer than 10 digits keeps every accepted string within int range for std::stoi (at most
// 999999999); the empty string is rejected.
bool allDigits(const std::string &text)
{
    return !text.empty() && text.size() < 10 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Anything other than a plain digit string, such as "-3", "12a" or ten digits, yields 0.
int numberIn(const std::string &text)
{
    return allDigits(text) ? std::stoi(text) : 0;
}

// The message number at the end of an address ".../message/N[?...]", or 0.
int messageNumberOf(const std::string &address)
{
    // rfind takes the last "/message/" in the address.
    const std::size_t at = address.rfind("/message/");
    if (at == std::string::npos)
        return 0;
    // 9 is the length of "/message/": for ".../message/42?source=1" the tail is "42?source=1", cut
    // at '?' to "42", giving 42.
    const std::string tail = address.substr(at + 9);
    return numberIn(tail.substr(0, tail.find('?')));
}

bool isServiceAddress(const std::string &address)
{
    const std::string lower = toLower(address);
    if (!startsWith(lower, "http://"))
        return false;
    // With no '/' after the host, find gives npos and the length npos - 7 still reaches the end,
    // so the whole rest is taken as the host.
    const std::string host = lower.substr(7, lower.find('/', 7) - 7);
    return host == hosts::GROUP_HOST || endsWith(host, std::string(".") + hosts::GROUP_HOST);
}

// The "page" parameter, also from a query whose parameters are separated by ";".
std::string pageParameter(const SimRequest &request)
{
    if (request.hasParam("page"))
        return request.param("page");
    // Otherwise the raw query is split at both '&' and ';', so "a=1;page=3" yields "3"; the <=
    // condition also examines the last, possibly empty, part, and at = size + 1 ends the loop.
    std::size_t at = 0;
    while (at <= request.query.size()) {
        const std::size_t end = std::min(request.query.find_first_of("&;", at), request.query.size());
        const std::string part = request.query.substr(at, end - at);
        if (startsWith(part, "page="))
            return part.substr(5);
        at = end + 1;
    }
    return {};
}

SimResponse notFound(const std::string &text)
{
    return SimResponse::html(errorPage(404, text), 404);
}

} // namespace

// The group name is lowercased, so "Foo" and "foo" share the cookie name "ygrp_auth_foo".
std::string GroupSite::authCookieName(const SimGroup &group)
{
    return "ygrp_auth_" + toLower(group.name);
}

std::optional<std::string> GroupSite::signedInUser(const SimRequest &request) const
{
    return m_sessions.userOf(request.cookie(SessionStore::kCookie));
}

SimResponse GroupSite::handle(const SimRequest &request) const
{
    if (request.path == "/")
        return SimResponse::html(pages::start(m_data, signedInUser(request)));
    if (request.path == "/mygroups")
        return myGroups(request);
    if (request.path == "/adultconf")
        return adultConfirmation(request);
    if (startsWith(request.path, "/group/"))
        return groupRequest(request);
    return notFound("The page you asked for is not here.");
}

SimResponse GroupSite::myGroups(const SimRequest &request) const
{
    const auto name = signedInUser(request);
    // A session naming an account that the data does not hold counts as not signed in; the sign-in
    // page is given this URL to return to.
    const SimUser *user = name ? m_data.user(*name) : nullptr;
    if (!user)
        return SimResponse::html(loginPage(request.url()));
    // A page number below 1, or one that is not a number, becomes 1.
    return SimResponse::html(pages::myGroups(*user, std::max(1, numberIn(pageParameter(request))), m_data.pagerSeparator));
}

SimResponse GroupSite::adultConfirmation(const SimRequest &request) const
{
    const std::string dest = request.param("dest");
    // A dest that is not an http address on the group host is replaced by the host's start page,
    // so accepting never redirects off the service.
    const std::string onward = isServiceAddress(dest) ? dest : std::string("http://") + hosts::GROUP_HOST + "/";
    if (request.hasParam("accept")) {
        SimResponse r = SimResponse::redirect(onward);
        // The cookie is set on the accept redirect, so the request that follows passes the adult
        // check in groupRequest.
        r.headers.emplace_back("Set-Cookie", serviceCookie(kAdultCookie, "1", false));
        return r;
    }
    if (request.hasParam("reject"))
        return SimResponse::redirect(std::string("http://") + hosts::GROUP_HOST + "/");
    return SimResponse::html(pages::adultConfirmation(dest));
}

SimResponse GroupSite::groupRequest(const SimRequest &request) const
{
    // 7 is the length of "/group/": "/group/foo/message/3" gives name "foo" and rest "/message/3";
    // "/group/foo" gives an empty rest.
    const std::string afterGroup = request.path.substr(7);
    const std::size_t slash = afterGroup.find('/');
    const std::string name = afterGroup.substr(0, slash);
    const std::string rest = slash == std::string::npos ? std::string() : afterGroup.substr(slash);
    const SimGroup *group = m_data.group(name);
    if (!group)
        return SimResponse::html(pages::noSuchGroup(name), 404);
    // The request host has been lowercased and stripped of its port by the server; the redirect
    // keeps the raw path and query so percent-encoded characters survive.
    if (request.host != group->host())
        return SimResponse::redirect("http://" + group->host() + request.rawPathAndQuery());
    // Adult groups need the adult cookie set to "1"; the confirmation gets the whole original URL,
    // percent-encoded, as dest.
    if (group->adult && request.cookie(kAdultCookie) != "1")
        return SimResponse::redirect("http://" + request.host + "/adultconf?dest=" + urlEncode(request.url()));
    return groupPage(request, *group, rest);
}

SimResponse GroupSite::groupPage(const SimRequest &request, const SimGroup &group, const std::string &rest) const
{
    if (rest.empty() || rest == "/")
        return SimResponse::html(pages::groupHome(group));
    // Both forms show the newest messages, as an empty from does.
    if (rest == "/messages" || rest == "/messages/")
        return messageList(request, group, std::string());
    if (startsWith(rest, "/messages/"))
        return messageList(request, group, rest.substr(10));
    if (startsWith(rest, "/message/"))
        return messagePage(request, group, rest.substr(9));
    if (rest == "/auth")
        return authPage(request, group);
    if (rest == "/photos" || startsWith(rest, "/photos/"))
        return PhotoService::groupHostPage(request, group, rest);
    if (rest == "/files")
        return filesPage(group, {});
    if (startsWith(rest, "/files/")) {
        // Folder names may hold any character, "/" too (percent-encoded): read them raw.
        const std::string raw = request.rawPath.empty() ? request.path : request.rawPath;
        // A folder address must end in "/": "/files/a" is not found, while "/files/a/" is the
        // folder a.
        if (!endsWith(raw, "/"))
            return notFound("There is no such folder.");
        // find locates "/files/" in the raw path, which still starts with "/group/G"; +6 keeps its
        // last slash at the start of the segment string.
        const std::vector<std::string> names = decodedSegments(raw.substr(raw.find("/files/") + 6));
        return filesPage(group, names);
    }
    // 20 is the length of "/attachments/folder/".
    if (startsWith(rest, "/attachments/folder/"))
        return attachmentsPage(request, group, rest.substr(20));
    // Every other path goes to the info pages, told whether the signed-in user is a member; an
    // empty result means not found.
    const auto user = signedInUser(request);
    if (auto info = info::page(request, group, rest, user && isMember(*user, group)))
        return *info;
    return notFound("This part of the group is not available.");
}

SimResponse GroupSite::attachmentsPage(const SimRequest &request, const SimGroup &group, const std::string &tail) const
{
    std::vector<std::string> parts;
    // Splits at every '/', keeping empty parts: "0/list" gives {"0", "list"}, while "0/list/"
    // gives a third, empty part and matches no form below.
    for (std::size_t start = 0; start <= tail.size();) {
        const std::size_t slash = std::min(tail.find('/', start), tail.size());
        parts.push_back(tail.substr(start, slash - start));
        start = slash + 1;
    }
    // A start below 1 or not a number becomes 1; a count that is not a number becomes 0, while a
    // missing count falls back to the group's page size.
    const int first = std::max(1, numberIn(request.param("start")));
    const int count = request.hasParam("count") ? numberIn(request.param("count")) : group.attachmentsPerPage;
    // Folder "0" followed by "list" or "item/list" is the Attachments start page.
    const bool startList = (parts.size() == 2 && parts[1] == "list") || (parts.size() == 3 && parts[1] == "item" && parts[2] == "list");
    if (startList && parts[0] == "0")
        return SimResponse::html(pages::attachmentsStart(group, first, count));
    if (parts.empty() || !allDigits(parts[0]))
        return notFound("There is no such attachment folder.");
    const int folder = numberIn(parts[0]);
    // "N/item/list" lists folder N; "N/item/M/view" shows attachment M of folder N.
    if (parts.size() == 3 && parts[1] == "item" && parts[2] == "list") {
        const SimAttachmentFolder *f = group.attachmentFolder(folder);
        return f ? SimResponse::html(pages::attachmentsFolder(group, *f, first, count))
                 : notFound("There is no such attachment folder.");
    }
    if (parts.size() == 4 && parts[1] == "item" && parts[3] == "view" && allDigits(parts[2])) {
        const SimAttachment *a = group.attachment(folder, numberIn(parts[2]));
        return a ? SimResponse::html(pages::attachmentView(group, *a)) : notFound("There is no such attachment.");
    }
    return notFound("There is no such attachment page.");
}

bool GroupSite::isMember(const std::string &user, const SimGroup &group) const
{
    // Group names are compared lowercased; an account that the data does not hold is not a member.
    const SimUser *account = m_data.user(user);
    return account && std::any_of(account->groups.begin(), account->groups.end(),
                                  [&](const std::string &g) { return toLower(g) == toLower(group.name); });
}

bool GroupSite::mayReadMessages(const SimRequest &request, const SimGroup &group) const
{
    // For members-only groups the session must be valid, the group's auth cookie must equal the
    // current session token as authPage set it, and the user must be a member; a cookie left from
    // an earlier session fails the comparison.
    if (!group.membersOnly)
        return true;
    const std::string token = request.cookie(SessionStore::kCookie);
    const auto user = m_sessions.userOf(token);
    return user && request.cookie(authCookieName(group)) == token && isMember(*user, group);
}

SimResponse GroupSite::messageList(const SimRequest &request, const SimGroup &group, const std::string &from) const
{
    if (!from.empty() && !allDigits(from))
        return notFound("There is no such page of messages.");
    // The list checks sign-in and membership only, not the auth cookie.
    if (group.membersOnly) {
        const auto user = signedInUser(request);
        if (!user)
            return SimResponse::html(loginPage(request.url()));
        if (!isMember(*user, group))
            return SimResponse::html(pages::notAMember(group, *user));
    }
    // An empty from asks for the newest page (0); a from of "0" becomes 1.
    return SimResponse::html(pages::messageList(group, from.empty() ? 0 : std::max(1, numberIn(from))));
}

SimResponse GroupSite::messagePage(const SimRequest &request, const SimGroup &group, const std::string &number) const
{
    if (!allDigits(number))
        return notFound("There is no such message.");
    // Readers without access go to the group's /auth with done set to this URL, and authPage leads
    // them back here.
    if (!mayReadMessages(request, group))
        return SimResponse::redirect("http://" + request.host + "/group/" + group.name
                                     + "/auth?done=" + urlEncode(request.url()));
    const int n = numberIn(number);
    const SimMessage *message = group.message(n);
    // A number the group has no message for gets the missing-message page with status 200 rather
    // than a 404.
    if (!message)
        return SimResponse::html(pages::missingMessage(group, n));
    return SimResponse::html(pages::message(group, *message, request.param("source") == "1"));
}

SimResponse GroupSite::authPage(const SimRequest &request, const SimGroup &group) const
{
    const std::string token = request.cookie(SessionStore::kCookie);
    const auto user = m_sessions.userOf(token);
    if (!user)
        return SimResponse::html(loginPage(request.url()));
    if (!isMember(*user, group))
        return SimResponse::html(pages::notAMember(group, *user));
    const std::string done = request.param("done");
    // Redirect-mode groups go straight to done when it is on the group host; otherwise a continue
    // page is built from done's message number, 0 meaning the group itself.
    SimResponse r = group.authMode == AuthMode::Redirect && isServiceAddress(done)
        ? SimResponse::redirect(done)
        : SimResponse::html(pages::authContinue(group, messageNumberOf(done)));
    // Both answers set the group's auth cookie to the session token that mayReadMessages later
    // compares.
    r.headers.emplace_back("Set-Cookie", serviceCookie(authCookieName(group), token, false));
    return r;
}

SimResponse GroupSite::filesPage(const SimGroup &group, const std::vector<std::string> &folder) const
{
    if (!pages::folderExists(group, folder))
        return notFound("There is no such folder.");
    return SimResponse::html(pages::filesFolder(group, folder));
}

} // namespace brindle::groupsim
