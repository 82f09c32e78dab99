#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brindle::groupsim {

// Which of the service's three generations of photo pages serves a group.
enum class PhotoGeneration {
    Current, // albums on the group host: "/group/G/photos/album/..."
    Browse,  // the second pages on PH_HOST: "/group/G/photos/browse/..." and ".../view/..."
    Oldest,  // the oldest pages on PHOTO_HOST: "/group/G/lst?.dir=/..." and "vwp?.dir=/..."
};

// A photo that goes wrong on purpose.
enum class PhotoFault {
    None,
    Missing,   // its picture answers 404
    Forbidden, // its picture answers 403
    Unmatched, // its view page shows other images, never this picture
    Imageless, // its view page shows no image at all
};

// One photo. Its bytes are generated from the seed, like a stored file's.
struct SimPhoto {
    std::string id;       // seven digits, unique in the group
    std::string title;    // the name the listings show (may be empty)
    std::string file;     // the picture's own file name on the picture store
    std::uint64_t size = 0;
    std::uint64_t seed = 0;
    // The pages offer a larger original besides the picture they show (the oldest
    // pages' "&.hires=t" view, the second pages' full-size view). The current pages
    // always show the original.
    bool original = false;
    PhotoFault fault = PhotoFault::None;
};

// An album (a folder of the oldest pages). The oldest pages read a "/" in the name
// as a folder inside a folder; the other generations list the name as it stands.
struct SimAlbum {
    std::string id;       // the album's id in its addresses
    std::string name;
    std::vector<SimPhoto> photos;
};

struct SimPhotos {
    PhotoGeneration generation = PhotoGeneration::Current;
    std::vector<SimAlbum> albums;
    std::vector<SimPhoto> top; // photos outside any album

    bool empty() const { return albums.empty() && top.empty(); }
};

// "current", "browse" or "oldest".
const char *generationName(PhotoGeneration generation);

} // namespace brindle::groupsim
