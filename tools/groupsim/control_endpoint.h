#pragma once

#include "groupsim/fault_rules.h"
#include "groupsim/request_journal.h"
#include "groupsim/session_store.h"
#include "groupsim/sim_http.h"

#include <functional>

namespace brindle::groupsim {

// The simulator's own endpoint ("http://groupsim.control/..." through the proxy, or any
// request made straight to the simulator's port): fault rules, the request journal,
// sessions and shutdown. See README.md.
class ControlEndpoint {
public:
    static constexpr const char *kHost = "groupsim.control";

    ControlEndpoint(FaultTable &faults, RequestJournal &journal, SessionStore &sessions)
        : m_faults(faults), m_journal(journal), m_sessions(sessions) {}

    // Called (once per request) when a client asks the simulator to stop.
    void setShutdownHandler(std::function<void()> handler) { m_shutdown = std::move(handler); }

    // True for the control host and for requests addressed to the simulator itself.
    static bool isControlHost(const std::string &host);

    SimResponse handle(const SimRequest &request);

private:
    SimResponse faults(const SimRequest &request);

    FaultTable &m_faults;
    RequestJournal &m_journal;
    SessionStore &m_sessions;
    std::function<void()> m_shutdown;
};

} // namespace brindle::groupsim
