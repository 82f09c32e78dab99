/*
 * Renders the HTML of the three generations of simulated photo pages. The current pages list
 * albums and top photos together and take pictures from the image host. The oldest pages walk the
 * album-name folder tree in list and thumbnail views and address a photo by its file name. The
 * browse pages list albums and page through photos by 1-based position. All pages share the header
 * navigation and pictureBlock, which applies a photo's fault, and the link helpers keep listing
 * and view pages agreeing on addresses.
 */
#include "groupsim/photo_pages.h"

#include "common/service_hosts.h"
#include "groupsim/html_page.h"
#include "groupsim/photo_lookup.h"
#include "groupsim/photo_store.h"
#include "groupsim/sim_http.h"

#include <algorithm>

namespace brindle::groupsim::photopages {

namespace {

// Shown beside a photo's picture on view pages; a photo with the Unmatched fault shows the banner
// in the picture's place.
const std::string kLogo = std::string("http://") + hosts::IMAGE_HOST + "/i/yg/logo.gif";
const std::string kBanner = std::string("http://") + hosts::IMAGE_HOST + "/a/ads/banner.gif";

// Both the address and the text are HTML-escaped.
std::string anchor(const std::string &href, const std::string &text)
{
    return "<a href=\"" + htmlEscape(href) + "\">" + htmlEscape(text) + "</a>";
}

std::string image(const std::string &src)
{
    return "<img src=\"" + htmlEscape(src) + "\" alt=\"\">";
}

// A photo's entry in a listing: one link, its title as text, or the thumbnail alone
// when the photo has no title.
std::string photoEntry(const std::string &href, const SimPhoto &photo, const std::string &thumbnail)
{
    if (photo.title.empty())
        return "<a href=\"" + htmlEscape(href) + "\">" + image(thumbnail) + "</a>";
    return anchor(href, photo.title);
}

std::string groupPath(const SimGroup &group)
{
    return "/group/" + group.name;
}

// Home and Messages are absolute links to the group host; the Photos link comes from the caller,
// because each generation's photo pages live at different addresses.
std::string header(const SimGroup &group, const std::string &photosLink)
{
    return "<div id=\"ygrp-grpnav\"><h1>" + htmlEscape(group.title) + "</h1>\n"
        + anchor("http://" + group.host() + groupPath(group) + "/", "Home") + " | "
        + anchor("http://" + group.host() + groupPath(group) + "/messages", "Messages") + " | "
        + anchor(photosLink, "Photos") + "</div>\n";
}

std::string page(const SimGroup &group, const std::string &title, const std::string &body)
{
    return htmlPage(group.name + " : " + title, body);
}

// The number of pages for the entries, rounded up and at least one: 45 entries at 20 a page gives
// 3, and no entries gives 1.
int pageCount(std::size_t entries, int perPage)
{
    return std::max(1, int((entries + std::size_t(perPage) - 1) / std::size_t(perPage)));
}

// What a photo's view page shows: the logo, the picture, its neighbours; faults
// take the picture away (and, imageless, every image).
std::string pictureBlock(const SimPhoto &photo, const std::string &picture, const std::string &neighbours)
{
    // Missing and Forbidden photos take the default branch: the page still shows the picture's
    // address, and it is that address that answers with the error. Unmatched and Imageless pages
    // also drop the neighbour thumbnails.
    switch (photo.fault) {
    case PhotoFault::Imageless:
        return "<p>This photo cannot be shown.</p>\n";
    case PhotoFault::Unmatched:
        return image(kLogo) + "\n<div class=\"photo\">" + image(kBanner) + "</div>\n";
    default:
        return image(kLogo) + "\n<div class=\"photo\">" + image(picture) + "</div>\n" + neighbours;
    }
}

// Thumbnails of the photos before and after a photo in its listing.
template <typename Url>
std::string neighbourThumbnails(const std::vector<const SimPhoto *> &photos, const SimPhoto &photo, Url thumbnailOf)
{
    // The photo is found by address, so it must be an element of the storage the pointers refer
    // to; if it isn't, no filmstrip is written. The first photo gets only a next thumbnail and the
    // last only a previous one.
    const auto it = std::find(photos.begin(), photos.end(), &photo);
    if (it == photos.end())
        return {};
    std::string out = "<div class=\"filmstrip\">";
    if (it != photos.begin())
        out += image(thumbnailOf(**std::prev(it)));
    if (std::next(it) != photos.end())
        out += image(thumbnailOf(**std::next(it)));
    return out + "</div>\n";
}

// Pointers into the given vector, valid while the vector is unchanged.
std::vector<const SimPhoto *> pointers(const std::vector<SimPhoto> &photos)
{
    std::vector<const SimPhoto *> out;
    for (const SimPhoto &photo : photos)
        out.push_back(&photo);
    return out;
}

// ---- current pages ----

std::string currentListLink(const SimGroup &group, int start, int count)
{
    // Page links always use album 0 in list mode; start is the 1-based position of the first
    // entry.
    return groupPath(group) + "/photos/album/0/list?mode=list&start=" + std::to_string(start)
        + "&count=" + std::to_string(count);
}

std::string currentPhotoLink(const SimGroup &group, const std::string &albumId, const SimPhoto &photo)
{
    return groupPath(group) + "/photos/album/" + albumId + "/pic/" + photo.id + "/view";
}

// ---- oldest pages ----

std::string oldestBase(const SimGroup &group, const std::string &host)
{
    return "http://" + host + groupPath(group) + "/";
}

std::string oldestListLink(const SimGroup &group, const std::string &host, const std::string &folder, int begin,
                           const std::string &view)
{
    // Later pages of the top folder are linked in the form with "&" first.
    const bool topPaging = folder.empty() && begin > 1;
    // For folder "" and begin 21 the query starts "lst?&.dir=/", and every other case starts
    // "lst?.dir="; the order value is left empty.
    return oldestBase(group, host) + (topPaging ? "lst?&.dir=" : "lst?.dir=") + oldestDirValue(folder)
        + "&.src=gr&.begin=" + std::to_string(begin) + "&.view=" + view + "&.order=";
}

std::string oldestViewLink(const SimGroup &group, const std::string &host, const std::string &folder,
                           const SimPhoto &photo, const std::string &view)
{
    // The oldest pages name a photo by its URL-encoded file name, not by its id.
    return oldestBase(group, host) + "vwp?.dir=" + oldestDirValue(folder) + "&.dnm=" + urlEncode(photo.file)
        + "&.src=gr&.view=" + view;
}

// ---- browse pages ----

std::string browseViewLink(const SimGroup &group, const SimPhoto &photo, int number)
{
    // b is the photo's 1-based position in the listing that links to it.
    return groupPath(group) + "/photos/view/" + photo.id + "?b=" + std::to_string(number);
}

std::string browsePhotos(const SimGroup &group, const std::vector<SimPhoto> &photos, int begin)
{
    std::string out = "<table class=\"photos\">\n";
    // begin is a 1-based position, and values below 1 count as 1; a page shows at most kBrowsePage
    // photos from there and stops at the end of the list.
    const int first = std::max(1, begin);
    for (int n = first; n < first + kBrowsePage && n <= int(photos.size()); ++n) {
        const SimPhoto &photo = photos[std::size_t(n - 1)];
        out += "<tr><td>"
            + photoEntry(browseViewLink(group, photo, n), photo,
                         fileStorePictureUrl(group, photo, PictureVariant::Thumbnail))
            + "</td></tr>\n";
    }
    return out + "</table>\n";
}

// Links to the other pages of a listing: firstLink for the first, pageLink(b) for the others.
template <typename Link>
std::string browsePager(std::size_t photos, int begin, const std::string &firstLink, Link pageLink)
{
    const int pages = pageCount(photos, kBrowsePage);
    if (pages < 2)
        return {};
    std::string out = "<div class=\"pager\">Pages:";
    for (int k = 0; k < pages; ++k) {
        // Page k starts at 1 + k * kBrowsePage. Only the page whose start equals begin (below 1
        // counts as 1) is written as plain text, so a begin that isn't a page start leaves every
        // page linked.
        const int b = 1 + k * kBrowsePage;
        if (b == std::max(1, begin))
            out += " " + std::to_string(k + 1);
        else
            out += " " + anchor(k == 0 ? firstLink : pageLink(b), std::to_string(k + 1));
    }
    return out + "</div>\n";
}

} // namespace

// The oldest pages' .dir value is the folder with "/" in front, so the top folder "" becomes "/".
std::string oldestDirValue(const std::string &folder)
{
    return "/" + urlEncode(folder, "/");
}

// Albums and top photos form one numbered list, albums first: with 3 albums and 5 top photos,
// start 3 and count 2 show the third album and the first top photo. start is 1-based (below 1
// counts as 1), and a count of zero or less shows nothing.
std::string currentAlbumList(const SimGroup &group, int start, int count)
{
    const SimPhotos &photos = group.photos;
    const std::size_t entries = photos.albums.size() + photos.top.size();
    std::string body = header(group, groupPath(group) + "/photos") + "<h3>Photos</h3>\n<div class=\"nav\">"
        + anchor(groupPath(group) + "/photos/album/0/pic/list", "All photos") + " | "
        + anchor(groupPath(group) + "/photos/pic/list?mode=photos", "Slideshow") + "</div>\n<table class=\"albums\">\n";
    const std::size_t from = std::size_t(std::max(1, start) - 1);
    for (std::size_t i = from; i < entries && i < from + std::size_t(std::max(0, count)); ++i) {
        body += "<tr><td>";
        if (i < photos.albums.size()) {
            const SimAlbum &album = photos.albums[i];
            body += anchor(groupPath(group) + "/photos/album/" + album.id + "/pic/list", album.name) + " ("
                + std::to_string(album.photos.size()) + " photos)";
        } else {
            const SimPhoto &photo = photos.top[i - photos.albums.size()];
            body += photoEntry(currentPhotoLink(group, "0", photo), photo,
                               imageHostPictureUrl(group, photo, PictureVariant::Thumbnail));
        }
        body += "</td></tr>\n";
    }
    body += "</table>\n";
    const int pages = pageCount(entries, kCurrentListPage);
    // The pager appears only when the entries don't fit on one page, and its links always ask for
    // kCurrentListPage entries, whatever count this page used.
    if (entries > std::size_t(kCurrentListPage)) {
        body += "<div class=\"pager\">Pages:";
        for (int k = 0; k < pages; ++k)
            body += " " + anchor(currentListLink(group, 1 + k * kCurrentListPage, kCurrentListPage), std::to_string(k + 1));
        body += "</div>\n";
    }
    return page(group, "Photos", body);
}

std::string currentAlbum(const SimGroup &group, const std::string &albumId, int start, int count)
{
    // albumId must be "0" or an existing album's id, because the result of albumPhotos is
    // dereferenced; "0" has no album, so its title reads "Photos".
    const std::vector<SimPhoto> &photos = *albumPhotos(group, albumId);
    const SimAlbum *album = findAlbum(group, albumId);
    std::string body = header(group, groupPath(group) + "/photos") + "<h3>"
        + htmlEscape(album ? album->name : std::string("Photos")) + "</h3>\n<div class=\"nav\">"
        + anchor(groupPath(group) + "/photos/album/0/list?mode=list", "All albums") + "</div>\n<table class=\"photos\">\n";
    const std::size_t from = std::size_t(std::max(1, start) - 1);
    for (std::size_t i = from; i < photos.size() && i < from + std::size_t(std::max(0, count)); ++i) {
        const SimPhoto &photo = photos[i];
        body += "<tr><td>"
            + photoEntry(currentPhotoLink(group, albumId, photo), photo,
                         imageHostPictureUrl(group, photo, PictureVariant::Thumbnail))
            + "</td></tr>\n";
    }
    return page(group, "Photos", body + "</table>\n");
}

std::string currentPhoto(const SimGroup &group, const std::string &albumId, const SimPhoto &photo)
{
    // The same albumId rule applies here. Neighbours come from the album named by albumId, so a
    // photo from another album gets no filmstrip.
    const std::string picture = imageHostPictureUrl(group, photo);
    const std::string strip = neighbourThumbnails(pointers(*albumPhotos(group, albumId)), photo, [&](const SimPhoto &p) {
        return imageHostPictureUrl(group, p, PictureVariant::Thumbnail);
    });
    const std::string body = header(group, groupPath(group) + "/photos") + "<h3>" + htmlEscape(photo.title)
        + "</h3>\n" + pictureBlock(photo, picture, strip)
        + anchor(groupPath(group) + "/photos/album/" + albumId + "/pic/list", "Back to album") + "\n";
    return page(group, "Photo", body);
}

std::string oldestFolder(const SimGroup &group, const std::string &host, const std::string &folder, int begin,
                         bool thumbnails)
{
    // "t" is the thumbnail view and "l" the list view; child folder links keep the current view.
    const std::string view = thumbnails ? "t" : "l";
    const std::vector<const SimPhoto *> photos = photosInFolder(group.photos, folder);
    const int first = std::max(1, begin);
    std::string body = header(group, oldestBase(group, host) + "lst") + "<h3>Photos " + htmlEscape("/" + folder)
        + "</h3>\n<div class=\"views\">";
    if (thumbnails) {
        body += anchor(oldestListLink(group, host, folder, 1, "l"), "List view");
    } else {
        body += anchor(oldestBase(group, host) + "lst?.dir=" + oldestDirValue(folder) + "&.src=gr&.order=name&.view=l",
                       "Sort by name")
            + " | "
            + anchor(oldestBase(group, host) + "lst?.dir=" + oldestDirValue(folder) + "&.src=gr&.order=date&.view=l",
                     "Sort by date")
            + " | " + anchor(oldestListLink(group, host, folder, 1, "t"), "Thumbnails");
    }
    body += "</div>\n<table class=\"folders\">\n";
    // Child folders are listed only on the first page of a folder.
    if (first == 1) {
        for (const std::string &child : childFolders(group.photos, folder))
            body += "<tr><td>" + anchor(oldestListLink(group, host, child, 1, view), child.substr(child.rfind('/') + 1))
                + "</td></tr>\n";
    }
    body += "</table>\n<table class=\"photos\">\n";
    // The thumbnail view shows one page of kOldestPage photos from begin; the list view shows
    // every photo and ignores begin. A begin past the end shows no photos.
    const int last = thumbnails ? std::min<int>(int(photos.size()), first + kOldestPage - 1) : int(photos.size());
    for (int n = thumbnails ? first : 1; n <= last; ++n) {
        const SimPhoto &photo = *photos[std::size_t(n - 1)];
        std::string link = oldestViewLink(group, host, folder, photo, view);
        // Thumbnail view links carry the page's begin.
        if (thumbnails)
            link += "&.begin=" + std::to_string(first);
        body += "<tr><td>" + (thumbnails ? "<a href=\"" + htmlEscape(link) + "\">"
                                               + image(fileStorePictureUrl(group, photo, PictureVariant::Thumbnail))
                                               + "</a>"
                                         : anchor(link, photo.file))
            + "</td><td>" + htmlEscape(photo.title) + "</td></tr>\n";
    }
    body += "</table>\n";
    const int pages = pageCount(photos.size(), kOldestPage);
    // The current page number is plain text and the others link to their page; the Last link uses
    // a fixed begin value.
    if (thumbnails && pages > 1) {
        body += "<div class=\"pager\">";
        for (int k = 0; k < pages; ++k) {
            const int b = 1 + k * kOldestPage;
            body += b == first ? " " + std::to_string(k + 1) : " " + anchor(oldestListLink(group, host, folder, b, "t"), std::to_string(k + 1));
        }
        body += " " + anchor(oldestBase(group, host) + "lst?.dir=" + oldestDirValue(folder) + "&.src=gr&.begin=9999&.view=t",
                             "Last")
            + "</div>\n";
    }
    return page(group, "Photos", body);
}

std::string oldestView(const SimGroup &group, const std::string &host, const std::string &folder,
                       const SimPhoto &photo, bool highResolution)
{
    const std::vector<const SimPhoto *> photos = photosInFolder(group.photos, folder);
    std::string body = header(group, oldestBase(group, host) + "lst") + "<h3>" + htmlEscape(photo.title) + "</h3>\n";
    // A high-resolution request shows the original and any other shows the shown variant;
    // neighbours come from the photos of the same folder.
    const PictureVariant variant = highResolution ? PictureVariant::Original : PictureVariant::Shown;
    const std::string strip = neighbourThumbnails(photos, photo, [&](const SimPhoto &p) {
        return fileStorePictureUrl(group, p, PictureVariant::Thumbnail);
    });
    body += pictureBlock(photo, fileStorePictureUrl(group, photo, variant), strip);
    // The full-size link is offered only for a photo with an original, and only when that original
    // isn't already shown.
    if (photo.original && !highResolution)
        body += anchor(oldestViewLink(group, host, folder, photo, "t") + "&.hires=t", "View full size") + "\n";
    body += anchor(oldestListLink(group, host, folder, 1, "t"), "Back to folder") + "\n";
    return page(group, "Photo", body);
}

std::string browseTop(const SimGroup &group, int begin)
{
    const SimPhotos &photos = group.photos;
    std::string body = header(group, groupPath(group) + "/photos") + "<h3>Photos</h3>\n";
    // The album table appears only on the first page; the top photos are then paged, and page one
    // is linked as the plain photos address.
    if (std::max(1, begin) == 1) {
        body += "<table class=\"albums\">\n";
        for (const SimAlbum &album : photos.albums)
            body += "<tr><td>" + anchor(groupPath(group) + "/photos/browse/" + album.id, album.name) + "</td><td>"
                + std::to_string(album.photos.size()) + " photos</td></tr>\n";
        body += "</table>\n";
    }
    body += browsePhotos(group, photos.top, begin);
    body += browsePager(photos.top.size(), begin, groupPath(group) + "/photos",
                        [&](int b) { return groupPath(group) + "/photos/browse?b=" + std::to_string(b); });
    return page(group, "Photos", body);
}

std::string browseAlbum(const SimGroup &group, const SimAlbum &album, int begin)
{
    const std::string albumLink = groupPath(group) + "/photos/browse/" + album.id;
    std::string body = header(group, groupPath(group) + "/photos") + "<h3>" + htmlEscape(album.name) + "</h3>\n";
    body += browsePhotos(group, album.photos, begin);
    // Page one of an album is linked with "?b=1".
    body += browsePager(album.photos.size(), begin, albumLink + "?b=1",
                        [&](int b) { return albumLink + "?b=" + std::to_string(b); });
    return page(group, "Photos", body + anchor(groupPath(group) + "/photos", "All albums") + "\n");
}

std::string browseView(const SimGroup &group, const SimPhoto &photo, int begin, bool fullSize)
{
    std::string body = header(group, groupPath(group) + "/photos") + "<h3>" + htmlEscape(photo.title) + "</h3>\n";
    const PictureVariant variant = fullSize ? PictureVariant::Original : PictureVariant::Shown;
    // The browse view shows no neighbour thumbnails; its full-size link adds "&m=f" to the view
    // address and keeps begin.
    body += pictureBlock(photo, fileStorePictureUrl(group, photo, variant), std::string());
    if (photo.original && !fullSize)
        body += anchor(browseViewLink(group, photo, begin) + "&m=f", "Full size") + "\n";
    return page(group, "Photo", body + anchor(groupPath(group) + "/photos", "All albums") + "\n");
}

} // namespace brindle::groupsim::photopages
