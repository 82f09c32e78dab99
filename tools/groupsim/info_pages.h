#pragma once

#include "groupsim/sim_data.h"
#include "groupsim/sim_http.h"

#include <optional>
#include <string>

namespace brindle::groupsim {

// The Group Info pages of a group: Links (and its folders), Polls, Calendar, Database
// and Members; see README.md for their markup.
namespace info {

// The home page's "Group Information" block: its label/value pairs in a table.
std::string informationBlock(const SimGroup &group);

// The answer to `rest` (the path after "/group/G") when it is one of the group's
// Group Info pages; none otherwise. signedInMember: a member of the group is signed in
// (a members-only group shows the sign-in form to anyone else).
std::optional<SimResponse> page(const SimRequest &request, const SimGroup &group, const std::string &rest,
                                bool signedInMember);

} // namespace info

} // namespace brindle::groupsim
