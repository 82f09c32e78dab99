#pragma once

#include "groupsim/sim_data.h"
#include "groupsim/sim_http.h"

namespace brindle::groupsim {

// Answers requests on the maker's web site (MAKER_SITE): its home page ("/") and the
// update information file ("/marrowupdate.ini", the fixture's "updateInfo" as plain
// text; 404 when the fixture has none).
class MakerSite {
public:
    explicit MakerSite(const SimData &data) : m_data(data) {}
    SimResponse handle(const SimRequest &request) const;

private:
    const SimData &m_data;
};

} // namespace brindle::groupsim
