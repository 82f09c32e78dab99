#pragma once

#include "groupsim/sim_data.h"

#include <string>
#include <vector>

namespace brindle::groupsim {

// Finding a group's photos and albums, and the folder tree of the oldest pages.

// The photo with that id; album (when given) receives its album, null for a photo
// outside any album. Null when the group has no such photo.
const SimPhoto *findPhoto(const SimGroup &group, const std::string &id, const SimAlbum **album = nullptr);
const SimAlbum *findAlbum(const SimGroup &group, const std::string &id);

// The photos of an album id as the current pages number them ("0": those outside albums).
const std::vector<SimPhoto> *albumPhotos(const SimGroup &group, const std::string &albumId);

// The oldest pages' folder of an album: its name's parts between "/", empty parts
// left out, joined by "/" ("Trips/2005"; "" is the top folder).
std::string folderPathOf(const std::string &albumName);
// Whether the folder ("" or "A/B") is one of the group's (folders above an album's
// folder count too).
bool folderExists(const SimPhotos &photos, const std::string &folder);
// The folders directly inside a folder, in the order the albums name them.
std::vector<std::string> childFolders(const SimPhotos &photos, const std::string &folder);
// The photos of a folder, album after album.
std::vector<const SimPhoto *> photosInFolder(const SimPhotos &photos, const std::string &folder);

} // namespace brindle::groupsim
