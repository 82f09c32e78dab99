#pragma once

#include "groupsim/sim_data.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindle::groupsim {

// What --generate builds, read from "key=value,key=value" (see README.md).
struct GeneratorRecipe {
    int groups = 3;
    int messages = 50;             // existing messages per group
    int added = 0;                 // newer messages per group, after the files and photos:
                                   // the same data as without them, plus these
    std::uint64_t seed = 1;
    int deletedPercent = 5;        // share of numbers that are gaps
    int replyPercent = 40;         // share of messages that answer an earlier one
    int bodySize = 600;            // average body length in bytes
    int files = 4;                 // stored files per group
    std::uint64_t fileSize = 64 * 1024;
    int fileDepth = 0;             // files spread over a chain of this many nested folders
    std::uint64_t bigFile = 0;     // adds one file of this size to the first group
    int regional = 0;              // the first N groups live on a regional host
    int adult = 0;                 // the last N groups ask for the adult confirmation
    int membersOnly = 0;           // the N groups after the regional ones are members-only
    int photos = 0;                // photos per group
    int albums = 3;                // albums they are spread over (some stay outside albums)
    std::uint64_t photoSize = 48 * 1024;
    std::string photoSite = "current"; // current, browse, oldest, or cycle (group by group)
    std::string name = "SimGroup"; // group names are name + 1, name + 2, ...
    std::string user = "simuser";
    std::string password = "simpass";
    char pagerSeparator = '&';     // My Groups' pager links: '&' or ';'
    int sessionPages = 0;          // sessions end after this many pages (0: never)
};

std::optional<GeneratorRecipe> parseGeneratorRecipe(const std::string &text, QString *error);

SimData generate(const GeneratorRecipe &recipe);

// Appends count messages to the group, numbered from the group's last number + 1
// (gaps included). Deterministic for a seed. otherGroups are named in bodies.
void generateMessages(SimGroup &group, int count, std::uint64_t seed, const GeneratorRecipe &style,
                      const std::vector<std::string> &otherGroups);

// depth 0: the files go into four fixed folders; otherwise round the top folder and a
// chain of depth nested folders ("/Level 1/Level 2/...").
void generateFiles(SimGroup &group, int count, std::uint64_t size, std::uint64_t seed, int depth = 0);

// Appends count photos of the given size, spread over `albums` new albums and the
// photos outside albums; every fourth offers a larger original.
void generatePhotos(SimGroup &group, int count, int albums, std::uint64_t size, std::uint64_t seed);

// Small deterministic random numbers (splitmix64), the same on every platform.
class SimRandom {
public:
    explicit SimRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    bool percent(int p) { return below(100) < p; }

private:
    std::uint64_t m_state;
};

std::uint64_t mixSeed(std::uint64_t seed, const std::string &salt);

} // namespace brindle::groupsim
