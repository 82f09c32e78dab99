/*
 * Serves the login host. It shows the sign-in form, checks an ID and password against SimData,
 * opens or closes a session in the shared SessionStore, and sets or expires the session cookie.
 * After signing in or out, doneAddress decides where the browser goes next.
 */
#include "groupsim/login_site.h"

#include "common/service_hosts.h"
#include "groupsim/html_page.h"
#include "groupsim/service_cookies.h"

namespace brindle::groupsim {

std::string doneAddress(const SimRequest &request, const std::string &fallback)
{
    std::string done = request.param(".done");
    if (done.empty())
        done = request.param("done");
    return startsWith(toLower(done), "http://") ? done : fallback;
}

SimResponse LoginSite::handle(const SimRequest &request)
{
    if (request.path != "/" && request.path != "/config/login")
        return SimResponse::html(errorPage(404, "The page you asked for is not here."), 404);
    // Logout is checked first, so "?logout=1&login=a" signs out.
    if (request.hasParam("logout"))
        return signOut(request);
    if (request.method == "POST" || request.hasParam("login") || request.hasParam("passwd"))
        return signIn(request);
    return SimResponse::html(loginPage(doneAddress(request, std::string())));
}

SimResponse LoginSite::signIn(const SimRequest &request)
{
    const std::string done = doneAddress(request, std::string());
    if (request.param("login").empty() || request.param("passwd").empty())
        return SimResponse::html(loginPage(done, "Please enter your ID and password."));
    const SimUser *user = m_data.user(request.param("login"));
    if (!user || user->password != request.param("passwd"))
        return SimResponse::html(loginPage(done, "Invalid ID or password. Please try again."));
    // The session is keyed by user name, and its token becomes the cookie. ".persistent" only
    // needs to be present.
    const std::string token = m_sessions.open(user->name);
    SimResponse r = SimResponse::redirect(done.empty() ? std::string("http://") + hosts::GROUP_HOST + "/" : done);
    r.headers.emplace_back("Set-Cookie", serviceCookie(SessionStore::kCookie, token, request.hasParam(".persistent")));
    return r;
}

SimResponse LoginSite::signOut(const SimRequest &request)
{
    // Closes whatever session the cookie names, then always sends an expired cookie, even when
    // there was none.
    m_sessions.close(request.cookie(SessionStore::kCookie));
    const std::string done = doneAddress(request, std::string());
    SimResponse r = done.empty()
        ? SimResponse::html(htmlPage("Signed out", "<h2>You are now signed out of Yahoo!</h2>\n<p><a href=\"http://"
                                                       + std::string(hosts::LOGIN_HOST) + "/\">Sign in again</a></p>"))
        : SimResponse::redirect(done);
    r.headers.emplace_back("Set-Cookie", expiredServiceCookie(SessionStore::kCookie));
    return r;
}

} // namespace brindle::groupsim
