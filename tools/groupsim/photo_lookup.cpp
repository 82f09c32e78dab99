/*
 * Looks up photos and albums in a group and derives, from album names, the folder tree the oldest
 * pages show. An album's folder is its name with the empty "/"-separated parts dropped, and the
 * folders above it exist without an album of their own. childFolders gives the next level under a
 * folder, and photosInFolder gives the photos filed in exactly one folder. Results point into the
 * group's vectors and stay valid only while those vectors are unchanged.
 */
#include "groupsim/photo_lookup.h"

#include <algorithm>

namespace brindle::groupsim {

namespace {

// Whether path lies strictly below folder: "" contains every non-empty path; "Trips" contains
// "Trips/2005" but neither "Trips" itself nor "Trips2".
bool isInside(const std::string &path, const std::string &folder)
{
    if (folder.empty())
        return !path.empty();
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace

const char *generationName(PhotoGeneration generation)
{
    switch (generation) {
    case PhotoGeneration::Current: return "current";
    case PhotoGeneration::Browse: return "browse";
    case PhotoGeneration::Oldest: return "oldest";
    }
    return "current";
}

// Photos outside albums are searched first, then the albums in order; with a duplicate id the
// first match wins.
const SimPhoto *findPhoto(const SimGroup &group, const std::string &id, const SimAlbum **album)
{
    for (const SimPhoto &photo : group.photos.top) {
        if (photo.id == id) {
            if (album)
                *album = nullptr;
            return &photo;
        }
    }
    for (const SimAlbum &a : group.photos.albums) {
        for (const SimPhoto &photo : a.photos) {
            if (photo.id == id) {
                if (album)
                    *album = &a;
                return &photo;
            }
        }
    }
    return nullptr;
}

const SimAlbum *findAlbum(const SimGroup &group, const std::string &id)
{
    for (const SimAlbum &album : group.photos.albums)
        if (album.id == id)
            return &album;
    return nullptr;
}

const std::vector<SimPhoto> *albumPhotos(const SimGroup &group, const std::string &albumId)
{
    // "0" always means the photos outside albums; an album whose id is "0" is not reached here.
    if (albumId == "0")
        return &group.photos.top;
    const SimAlbum *album = findAlbum(group, albumId);
    return album ? &album->photos : nullptr;
}

// Splits on "/" and keeps the non-empty parts, so "/Trips//2005/" gives "Trips/2005" and "" or "/"
// gives "", the top folder. The <= lets the last part be read when the name doesn't end in "/".
std::string folderPathOf(const std::string &albumName)
{
    std::string path;
    std::size_t start = 0;
    while (start <= albumName.size()) {
        std::size_t end = albumName.find('/', start);
        if (end == std::string::npos)
            end = albumName.size();
        if (end > start)
            path += (path.empty() ? "" : "/") + albumName.substr(start, end - start);
        start = end + 1;
    }
    return path;
}

bool folderExists(const SimPhotos &photos, const std::string &folder)
{
    if (folder.empty())
        return true;
    return std::any_of(photos.albums.begin(), photos.albums.end(), [&](const SimAlbum &album) {
        const std::string path = folderPathOf(album.name);
        return path == folder || isInside(path, folder);
    });
}

// Each child is the album's path cut at the next "/" after the folder's prefix, so in "Trips" the
// path "Trips/2005/Summer" gives "Trips/2005". Duplicates are dropped, keeping the order in which
// they are first seen.
std::vector<std::string> childFolders(const SimPhotos &photos, const std::string &folder)
{
    std::vector<std::string> children;
    for (const SimAlbum &album : photos.albums) {
        const std::string path = folderPathOf(album.name);
        if (!isInside(path, folder))
            continue;
        const std::size_t from = folder.empty() ? 0 : folder.size() + 1;
        const std::size_t slash = path.find('/', from);
        const std::string child = slash == std::string::npos ? path : path.substr(0, slash);
        if (std::find(children.begin(), children.end(), child) == children.end())
            children.push_back(child);
    }
    return children;
}

// The top folder also gets the photos outside albums, listed first; photos of folders further down
// are not included.
std::vector<const SimPhoto *> photosInFolder(const SimPhotos &photos, const std::string &folder)
{
    std::vector<const SimPhoto *> found;
    if (folder.empty()) {
        for (const SimPhoto &photo : photos.top)
            found.push_back(&photo);
    }
    for (const SimAlbum &album : photos.albums) {
        if (folderPathOf(album.name) != folder)
            continue;
        for (const SimPhoto &photo : album.photos)
            found.push_back(&photo);
    }
    return found;
}

} // namespace brindle::groupsim
