#pragma once

#include <QString>

#include <cstdint>

namespace brindle {

// The three generations of a group's photo pages, each with its own site model and pool.
enum class PhotoSiteKind : std::uint8_t {
    Oldest = 0,  // folder pages on the photo host ("lst?.dir=/...", "vwp?.dir=/...")
    Browse = 1,  // the second pages on the ph host ("/photos/browse/...", "/photos/view/...")
    Current = 2, // albums on the group host ("/photos/album/...")
};

// "oldest", "browse" or "current", for the log.
QString photoSiteKindName(PhotoSiteKind kind);

} // namespace brindle
