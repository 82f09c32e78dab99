#pragma once

#include "groupsim/control_endpoint.h"
#include "groupsim/fault_rules.h"
#include "groupsim/file_store.h"
#include "groupsim/group_site.h"
#include "groupsim/login_site.h"
#include "groupsim/picture_store.h"
#include "groupsim/maker_site.h"
#include "groupsim/photo_service.h"
#include "groupsim/request_journal.h"
#include "groupsim/session_store.h"
#include "groupsim/sim_data.h"
#include "groupsim/sim_http.h"

#include <functional>

namespace brindle::groupsim {

// What the transport must do besides sending the response.
struct SimAnswer {
    SimResponse response;
    int delayMs = 0;
    long long cutAfter = -1;       // close the connection after this many body bytes
    bool noContentLength = false;  // send the body without its length, ended by closing
};

// The whole simulated service, independent of the HTTP library: picks the site by host,
// applies the fault rules and records the request. Thread-safe.
class SimService {
public:
    explicit SimService(SimData data);
    SimService(const SimService &) = delete;
    SimService &operator=(const SimService &) = delete;

    SimAnswer serve(const SimRequest &request);

    const SimData &data() const { return m_data; }
    FaultTable &faults() { return m_faults; }
    SessionStore &sessions() { return m_sessions; }
    RequestJournal &journal() { return m_journal; }
    void setShutdownHandler(std::function<void()> handler) { m_control.setShutdownHandler(std::move(handler)); }

private:
    SimResponse siteResponse(const SimRequest &request);
    SimResponse faultResponse(const SimRequest &request, const FaultRule &rule);

    const SimData m_data;
    FaultTable m_faults;
    SessionStore m_sessions;
    RequestJournal m_journal;
    GroupSite m_groups;
    LoginSite m_login;
    FileStore m_files;
    PictureStore m_pictures;
    PhotoService m_photos;
    MakerSite m_maker;
    ControlEndpoint m_control;
};

// True for the group host and its regional forms ("uk.groups.yahoo.com"), but not for
// the photo hosts below it, regional forms included.
bool isGroupHost(const std::string &host);

} // namespace brindle::groupsim
