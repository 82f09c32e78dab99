#pragma once

#include "groupsim/sim_data.h"

#include <string>

namespace brindle::groupsim {

// The photo pages of the three generations (see README.md for what each holds).
namespace photopages {

constexpr int kCurrentListPage = 12; // entries of an album list page without "count="
constexpr int kOldestPage = 12;      // photos of a folder page
constexpr int kBrowsePage = 16;      // photos of a browse page ("b=" 1, 17, 33, ...)

// Current pages, on the group's own host, links relative to it.
// The album list: albums, then the photos outside albums, entries start to start + count - 1
// (1-based), with "start=&count=" paging links.
std::string currentAlbumList(const SimGroup &group, int start, int count);
// An album's photos ("0": those outside albums), start to start + count - 1.
std::string currentAlbum(const SimGroup &group, const std::string &albumId, int start, int count);
// A photo's own page with its picture on IMAGE_HOST.
std::string currentPhoto(const SimGroup &group, const std::string &albumId, const SimPhoto &photo);

// Oldest pages, on host (the group's photo host), every link absolute.
// A folder ("" is the top): list view, or thumbnails from photo number begin.
std::string oldestFolder(const SimGroup &group, const std::string &host, const std::string &folder, int begin,
                         bool thumbnails);
// A photo's view page, or its high-resolution view.
std::string oldestView(const SimGroup &group, const std::string &host, const std::string &folder,
                       const SimPhoto &photo, bool highResolution);

// Second pages, on the group's ph host, links relative to it.
// The top listing: the albums (first page only), then the photos outside albums from number begin.
std::string browseTop(const SimGroup &group, int begin);
std::string browseAlbum(const SimGroup &group, const SimAlbum &album, int begin);
// A photo's view page, or its full-size view.
std::string browseView(const SimGroup &group, const SimPhoto &photo, int begin, bool fullSize);

// "/" + the folder path, percent-encoded but for "/": the ".dir=" value of the oldest pages.
std::string oldestDirValue(const std::string &folder);

} // namespace photopages
} // namespace brindle::groupsim
