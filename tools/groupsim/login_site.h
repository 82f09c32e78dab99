#pragma once

#include "groupsim/session_store.h"
#include "groupsim/sim_data.h"
#include "groupsim/sim_http.h"

namespace brindle::groupsim {

// Answers requests on the login host: the sign-in form ("/" and "/config/login"),
// signing in (the form's POST, or a GET with "login" and "passwd" in the query) and
// signing out ("/config/login?logout=1...").
class LoginSite {
public:
    LoginSite(const SimData &data, SessionStore &sessions) : m_data(data), m_sessions(sessions) {}
    SimResponse handle(const SimRequest &request);

private:
    SimResponse signIn(const SimRequest &request);
    SimResponse signOut(const SimRequest &request);

    const SimData &m_data;
    SessionStore &m_sessions;
};

// Where to go after signing in or out: the ".done" (or "done") parameter when it is
// an "http://" address, else the fallback.
std::string doneAddress(const SimRequest &request, const std::string &fallback);

} // namespace brindle::groupsim
