#pragma once

#include "groupsim/sim_data.h"
#include "groupsim/sim_http.h"

#include <optional>
#include <string>

namespace brindle::groupsim {

// Answers a group's photo pages in the generation that serves the group, and the
// pictures of both picture stores. A group's pages on a photo host are served on its
// own form of that host only (regional prefix included); elsewhere they redirect there.
// The photo address of every group, "http://" PH_HOST "/group/G/photos", answers in
// each generation: the second pages serve it, the current and oldest pages redirect
// from it to their own album list.
class PhotoService {
public:
    explicit PhotoService(const SimData &data) : m_data(data) {}

    // PHOTO_HOST, PH_HOST and their regional forms ("uk.ph.groups.yahoo.com").
    static bool isPhotoHost(const std::string &host);

    // A request on a photo host, or for a picture; nothing for any other address.
    std::optional<SimResponse> handle(const SimRequest &request) const;

    // The current pages, below "/group/G/photos" on the group's own host (rest is
    // what follows "/group/G").
    static SimResponse groupHostPage(const SimRequest &request, const SimGroup &group, const std::string &rest);

private:
    SimResponse photoHostPage(const SimRequest &request) const;
    static SimResponse browsePage(const SimRequest &request, const SimGroup &group, const std::string &rest);
    static SimResponse oldestPage(const SimRequest &request, const SimGroup &group, const std::string &rest);

    const SimData &m_data;
};

} // namespace brindle::groupsim
