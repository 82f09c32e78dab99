#pragma once

#include "groupsim/sim_data.h"
#include "groupsim/sim_http.h"

namespace brindle::groupsim {

// Answers requests on the image host: the stored files of the groups' attachments
// under "/kq/groups/<picture number>/or/<id>/name/<name>" (see pictureUrl).
class PictureStore {
public:
    explicit PictureStore(const SimData &data) : m_data(data) {}
    SimResponse handle(const SimRequest &request) const;

private:
    const SimData &m_data;
};

} // namespace brindle::groupsim
