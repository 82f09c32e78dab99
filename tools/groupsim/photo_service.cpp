/*
 * Routes photo requests to one of three generations of pages, and picture requests to the picture
 * store. handle sends IMAGE_HOST and FILE_STORE_HOST requests to servePhotoPicture and other
 * photo-host requests to photoHostPage. photoHostPage reads the group name from "/group/<name>",
 * redirects to the group's own prefixed host, checks the adult cookie, and then passes the rest of
 * the path to browsePage on a ph host or to oldestPage otherwise. groupHostPage serves the current
 * pages on the group's own host. Each page handler answers notHere for a group kept in another
 * generation, except for the shared "/photos" address.
 */
#include "groupsim/photo_service.h"

#include "common/service_hosts.h"
#include "groupsim/group_pages.h"
#include "groupsim/group_site.h"
#include "groupsim/html_page.h"
#include "groupsim/photo_lookup.h"
#include "groupsim/photo_pages.h"
#include "groupsim/photo_store.h"

#include <algorithm>
#include <climits>

namespace brindle::groupsim {

namespace {

// Matches the host itself or any host ending in "." plus it, such as "uk." + serviceHost;
// requiring the dot stops a host that merely ends with the same letters from matching.
bool isHostOrRegional(const std::string &host, const char *serviceHost)
{
    return host == serviceHost || endsWith(host, std::string(".") + serviceHost);
}

bool isPhHost(const std::string &host)
{
    return isHostOrRegional(host, hosts::PH_HOST);
}

SimResponse notFound(const std::string &text)
{
    return SimResponse::html(errorPage(404, text), 404);
}

SimResponse notHere()
{
    return notFound("This group's photos are not kept here.");
}

// A positive number parameter; fallback when missing or not a number.
int numberParam(const SimRequest &request, const std::string &name, int fallback)
{
    // Only one to nine ASCII digits are accepted, so std::stoi cannot throw or overflow (999999999
    // < INT_MAX); "-3", "12a" and "" give the fallback, and "0" becomes 1.
    const std::string text = request.param(name);
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fallback;
    return std::max(1, std::stoi(text));
}

// Splits a path beginning with "/" into its segments, so "/photos/album/0/list" gives photos,
// album, 0, list. Empty rest gives none, an inner "//" keeps an empty segment, and a trailing
// slash's empty segment is dropped, so "/photos/" behaves like "/photos".
std::vector<std::string> segmentsOf(const std::string &rest)
{
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (start <= rest.size()) {
        const std::size_t end = rest.find('/', start);
        segments.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (!segments.empty() && segments.back().empty())
        segments.pop_back();
    return segments;
}

// Same prefix-plus-PHOTO_HOST form that photoHostPage treats as the group's own host on a non-ph
// request.
std::string oldestHost(const SimGroup &group)
{
    return group.prefix + hosts::PHOTO_HOST;
}

std::string currentListAddress(const SimGroup &group)
{
    return "http://" + group.host() + "/group/" + group.name + "/photos/album/0/list?mode=list";
}

// The folder a ".dir=" value names: "" for the top, else "A/B".
std::string folderOfDir(const std::string &dir)
{
    return folderPathOf(dir);
}

} // namespace

bool PhotoService::isPhotoHost(const std::string &host)
{
    return isHostOrRegional(host, hosts::PHOTO_HOST) || isPhHost(host);
}

std::optional<SimResponse> PhotoService::handle(const SimRequest &request) const
{
    if (request.host == hosts::IMAGE_HOST || request.host == hosts::FILE_STORE_HOST)
        return servePhotoPicture(m_data, request);
    if (!isPhotoHost(request.host))
        return std::nullopt;
    return photoHostPage(request);
}

SimResponse PhotoService::photoHostPage(const SimRequest &request) const
{
    if (!startsWith(request.path, "/group/"))
        return notFound("The page you asked for is not here.");
    // 7 is the length of "/group/". rest keeps its leading slash and is empty when nothing follows
    // the name.
    const std::string afterGroup = request.path.substr(7);
    const std::size_t slash = afterGroup.find('/');
    const std::string name = afterGroup.substr(0, slash);
    const std::string rest = slash == std::string::npos ? std::string() : afterGroup.substr(slash);
    const SimGroup *group = m_data.group(name);
    if (!group)
        return SimResponse::html(pages::noSuchGroup(name), 404);
    // The own host keeps the kind of host asked for (ph or photo) but uses the group's prefix; any
    // other form is redirected with the raw path and query unchanged.
    const std::string ownHost = group->prefix + (isPhHost(request.host) ? hosts::PH_HOST : hosts::PHOTO_HOST);
    if (request.host != ownHost)
        return SimResponse::redirect("http://" + ownHost + request.rawPathAndQuery());
    // This runs after the host redirect, so dest always names the group's own host; adult groups
    // go to confirmation until the cookie is "1".
    if (group->adult && request.cookie(GroupSite::kAdultCookie) != "1")
        return SimResponse::redirect("http://" + group->host() + "/adultconf?dest=" + urlEncode(request.url()));
    return isPhHost(request.host) ? browsePage(request, *group, rest) : oldestPage(request, *group, rest);
}

SimResponse PhotoService::groupHostPage(const SimRequest &request, const SimGroup &group, const std::string &rest)
{
    if (group.photos.generation != PhotoGeneration::Current)
        return notHere();
    const std::vector<std::string> s = segmentsOf(rest); // "photos", "album", ...
    // Covers both "/photos" and "/photos/"; s[0] itself is never compared with "photos".
    if (s.size() == 1)
        return SimResponse::redirect(currentListAddress(group));
    if (s.size() < 4 || s[1] != "album")
        return notFound("There is no such photo page.");
    const std::string &albumId = s[2];
    const int start = numberParam(request, "start", 1);
    // Only album "0" has a "list" directly under it; any other album must go through "pic".
    if (s.size() == 4 && albumId == "0" && s[3] == "list")
        return SimResponse::html(photopages::currentAlbumList(group, start, numberParam(request, "count", photopages::kCurrentListPage)));
    // albumPhotos returns null for an unknown album id, which gives the same 404 as a path without
    // "pic".
    const std::vector<SimPhoto> *photos = albumPhotos(group, albumId);
    if (!photos || s[3] != "pic")
        return notFound("There is no such album.");
    // "album/<id>/pic/list" lists the album from start; "album/<id>/pic/<photo id>/view" finds the
    // photo by id within that album only.
    if (s.size() == 5 && s[4] == "list")
        return SimResponse::html(photopages::currentAlbum(group, albumId, start, numberParam(request, "count", photopages::kCurrentListPage)));
    if (s.size() == 6 && s[5] == "view") {
        const auto photo = std::find_if(photos->begin(), photos->end(), [&](const SimPhoto &p) { return p.id == s[4]; });
        if (photo != photos->end())
            return SimResponse::html(photopages::currentPhoto(group, albumId, *photo));
    }
    return notFound("There is no such photo.");
}

SimResponse PhotoService::browsePage(const SimRequest &request, const SimGroup &group, const std::string &rest)
{
    // The shared photo address is answered before the generation check, so it works for every
    // group and redirects the two other generations to their own lists.
    if (rest == "/photos" || rest == "/photos/") {
        switch (group.photos.generation) {
        case PhotoGeneration::Current:
            return SimResponse::redirect(currentListAddress(group));
        case PhotoGeneration::Oldest:
            return SimResponse::redirect("http://" + oldestHost(group) + "/group/" + group.name + "/lst");
        case PhotoGeneration::Browse:
            return SimResponse::html(photopages::browseTop(group, 1));
        }
    }
    if (group.photos.generation != PhotoGeneration::Browse)
        return notHere();
    const std::vector<std::string> s = segmentsOf(rest);
    // "b" is the 1-based photo number a listing starts from (1, 17, 33, ...); view pages receive
    // it too.
    const int begin = numberParam(request, "b", 1);
    if (s.size() == 2 && s[0] == "photos" && s[1] == "browse")
        return SimResponse::html(photopages::browseTop(group, begin));
    if (s.size() == 3 && s[0] == "photos" && s[1] == "browse") {
        if (const SimAlbum *album = findAlbum(group, s[2]))
            return SimResponse::html(photopages::browseAlbum(group, *album, begin));
        return notFound("There is no such album.");
    }
    if (s.size() == 3 && s[0] == "photos" && s[1] == "view") {
        if (const SimPhoto *photo = findPhoto(group, s[2]))
            return SimResponse::html(photopages::browseView(group, *photo, begin, request.param("m") == "f"));
        return notFound("There is no such photo.");
    }
    return notFound("There is no such photo page.");
}

SimResponse PhotoService::oldestPage(const SimRequest &request, const SimGroup &group, const std::string &rest)
{
    if (group.photos.generation != PhotoGeneration::Oldest)
        return notHere();
    // A missing ".dir" names the top folder. The folder is checked first, so "/lst" and "/vwp"
    // both reject an unknown folder.
    const std::string folder = folderOfDir(request.param(".dir"));
    if (!folderExists(group.photos, folder))
        return notFound("There is no such folder.");
    const std::string host = oldestHost(group);
    if (rest == "/lst") {
        const bool thumbnails = request.param(".view") == "t";
        return SimResponse::html(photopages::oldestFolder(group, host, folder, numberParam(request, ".begin", 1), thumbnails));
    }
    if (rest == "/vwp") {
        const std::string name = request.param(".dnm");
        // ".dnm" is matched against file names in this folder only, and the first match wins;
        // ".hires=t" selects the high-resolution view.
        for (const SimPhoto *photo : photosInFolder(group.photos, folder))
            if (photo->file == name)
                return SimResponse::html(photopages::oldestView(group, host, folder, *photo, request.param(".hires") == "t"));
        return notFound("There is no such photo.");
    }
    return notFound("There is no such photo page.");
}

} // namespace brindle::groupsim
