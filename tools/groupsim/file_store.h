#pragma once

#include "groupsim/sim_data.h"
#include "groupsim/sim_http.h"

#include <cstdint>
#include <string>

namespace brindle::groupsim {

// The address under which the file store host serves a group's file:
// "http://" FILE_STORE_HOST "/v1/<token>/<group>/" + each of its names
// percent-encoded ("/" inside a name too), joined by "/".
std::string fileStoreUrl(const SimGroup &group, const SimFile &file);
std::string fileStoreUrl(const SimGroup &group, const std::string &path);
// The same address as fault rules match it: host + decoded path.
std::string fileStoreAddress(const SimGroup &group, const SimFile &file);

// Percent-encodes each name and joins them with "/" (a leading "/" included).
std::string encodedSegments(const std::vector<std::string> &names);
// A raw path's names ("/a%2Fb/c" gives "a/b", "c"), each percent-decoded.
std::vector<std::string> decodedSegments(const std::string &rawPath);

// The body of a stored file (given or generated) with its type from the name.
SimResponse fileResponse(const SimFile &file, const std::string &name);

// Bytes [offset, offset + size) of the content generated for a seed. Any range of a
// file of any size can be produced without producing what comes before it.
void fillFileBytes(std::uint64_t seed, std::uint64_t offset, char *out, std::size_t size);

// Answers requests on the file store host: the file's bytes with their length,
// generated while they are sent.
class FileStore {
public:
    explicit FileStore(const SimData &data) : m_data(data) {}
    SimResponse handle(const SimRequest &request) const;

private:
    const SimData &m_data;
};

} // namespace brindle::groupsim
