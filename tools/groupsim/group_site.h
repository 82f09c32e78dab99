#pragma once

#include "groupsim/session_store.h"
#include "groupsim/sim_data.h"
#include "groupsim/sim_http.h"

#include <optional>
#include <string>
#include <vector>

namespace brindle::groupsim {

// Answers requests on the group host and its regional forms ("uk.groups.yahoo.com"):
// the start page, "My Groups", the adult-content confirmation and every page below
// "/group/G". A group's pages are served on the group's own host only; a request on
// another group host is redirected there.
class GroupSite {
public:
    static constexpr const char *kAdultCookie = "AO";

    GroupSite(const SimData &data, const SessionStore &sessions) : m_data(data), m_sessions(sessions) {}
    SimResponse handle(const SimRequest &request) const;

    // The cookie that lets a member read a members-only group's messages.
    static std::string authCookieName(const SimGroup &group);

private:
    SimResponse myGroups(const SimRequest &request) const;
    SimResponse adultConfirmation(const SimRequest &request) const;
    SimResponse groupRequest(const SimRequest &request) const;
    SimResponse groupPage(const SimRequest &request, const SimGroup &group, const std::string &rest) const;
    SimResponse messagePage(const SimRequest &request, const SimGroup &group, const std::string &number) const;
    SimResponse messageList(const SimRequest &request, const SimGroup &group, const std::string &from) const;
    SimResponse authPage(const SimRequest &request, const SimGroup &group) const;
    SimResponse attachmentsPage(const SimRequest &request, const SimGroup &group, const std::string &tail) const;
    SimResponse filesPage(const SimGroup &group, const std::vector<std::string> &folder) const;
    std::optional<std::string> signedInUser(const SimRequest &request) const;
    bool isMember(const std::string &user, const SimGroup &group) const;
    bool mayReadMessages(const SimRequest &request, const SimGroup &group) const;

    const SimData &m_data;
    const SessionStore &m_sessions;
};

} // namespace brindle::groupsim
