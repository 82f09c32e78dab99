/*
 * Serves the maker's site: the home page, the fixture's update text at "/marrowupdate.ini" when
 * the fixture has one, and a 404 error page for every other path.
 */
#include "groupsim/maker_site.h"

#include "groupsim/html_page.h"

namespace brindle::groupsim {

SimResponse MakerSite::handle(const SimRequest &request) const
{
    if (request.path == "/")
        return SimResponse::html(htmlPage("Brindle", "<h2>Brindle</h2>\n<p>Downloads and news.</p>"));
    if (request.path == "/marrowupdate.ini" && m_data.updateInfo)
        return SimResponse::text(*m_data.updateInfo);
    return SimResponse::html(errorPage(404, "The page you asked for is not here."), 404);
}

} // namespace brindle::groupsim
