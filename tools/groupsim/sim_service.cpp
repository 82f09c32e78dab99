/*
 * Routes each request of the simulated service. Control-host requests go straight to the control
 * endpoint. Every other request may first be matched against a fault rule, then goes to the site
 * chosen by its host, and is recorded in the journal with its final status. The fault table,
 * session store and journal are shared between this dispatcher and the sites built on them, so
 * they must be constructed before those sites.
 */
#include "groupsim/sim_service.h"

#include "common/service_hosts.h"
#include "groupsim/html_page.h"
#include "groupsim/service_cookies.h"

namespace brindle::groupsim {

bool isGroupHost(const std::string &host)
{
    if (host == hosts::GROUP_HOST)
        return true;
    // The dot in the suffix rejects hosts that merely end in the same letters without a dot before
    // them.
    return endsWith(host, std::string(".") + hosts::GROUP_HOST) && !PhotoService::isPhotoHost(host);
}

static bool isServiceDomain(const std::string &host)
{
    // The cookie domain starts with a dot, so only hosts below it match, not the bare domain
    // itself.
    return endsWith(host, cookieDomain());
}

SimService::SimService(SimData data)
    : m_data(std::move(data)), m_groups(m_data, m_sessions), m_login(m_data, m_sessions), m_files(m_data), m_pictures(m_data),
      m_photos(m_data), m_maker(m_data), m_control(m_faults, m_journal, m_sessions)
{
    // Faults and the page limit come from the loaded data; both can be changed later through
    // faults() and sessions().
    m_faults.add(m_data.faults);
    m_sessions.setPageLimit(m_data.sessionPages);
}

SimAnswer SimService::serve(const SimRequest &request)
{
    // Control requests bypass session counting, fault rules and the journal.
    if (ControlEndpoint::isControlHost(request.host))
        return SimAnswer{m_control.handle(request)};
    // Each page of a group host uses up one page of the signed-in session.
    if (isGroupHost(request.host))
        m_sessions.usePage(request.cookie(SessionStore::kCookie));
    SimAnswer answer;
    const auto rule = m_faults.take(request.address());
    answer.response = rule ? faultResponse(request, *rule) : siteResponse(request);
    // Only a matched rule adds delay or cuts the connection; otherwise the defaults of SimAnswer
    // stand.
    if (rule) {
        answer.delayMs = rule->delayMs;
        answer.cutAfter = rule->cutAfter;
        answer.noContentLength = rule->noContentLength;
    }
    // The journal records the status actually sent, including statuses set by fault rules.
    m_journal.add(request.method, request.url(), answer.response.status);
    return answer;
}

SimResponse SimService::faultResponse(const SimRequest &request, const FaultRule &rule)
{
    // The checks form a precedence: a redirect beats a status, a status beats the sign-in check,
    // and that beats the interstitial page. A rule with none of these set serves the normal page.
    if (!rule.redirect.empty()) {
        SimResponse moved = SimResponse::redirect(rule.redirect);
        // A nonzero rule status replaces the default 302, for example to send a 301.
        if (rule.status)
            moved.status = rule.status;
        return moved;
    }
    if (rule.status)
        return SimResponse::html(errorPage(rule.status, "The service could not answer this request."), rule.status);
    const bool signedIn = m_sessions.userOf(request.cookie(SessionStore::kCookie)).has_value();
    if (rule.loginRequired && !signedIn) {
        // The session cookie never reaches hosts outside the service's domain.
        if (!isServiceDomain(request.host))
            return SimResponse::html(errorPage(403, "Please sign in first."), 403);
        // Hosts within the domain get the sign-in page, since after signing in their cookie would
        // arrive on the retry.
        return SimResponse::html(loginPage(request.url()));
    }
    if (rule.interstitial)
        return SimResponse::html(interstitialPage(request.path));
    return siteResponse(request);
}

SimResponse SimService::siteResponse(const SimRequest &request)
{
    // The photo service is asked first for every host and declines with an empty optional when the
    // request is not its own.
    if (auto photo = m_photos.handle(request))
        return *photo;
    if (isGroupHost(request.host))
        return m_groups.handle(request);
    if (request.host == hosts::LOGIN_HOST)
        return m_login.handle(request);
    if (request.host == hosts::FILE_STORE_HOST)
        return m_files.handle(request);
    if (request.host == hosts::IMAGE_HOST)
        return m_pictures.handle(request);
    if (request.host == hosts::MAKER_SITE)
        return m_maker.handle(request);
    // Redirect targets of fault rules get a plain placeholder page, so following a redirect never
    // ends in an error.
    if (m_faults.isRedirectTarget(request.host))
        return SimResponse::html(htmlPage("Elsewhere", "<h2>Elsewhere</h2>\n<p>This page of " + htmlEscape(request.host)
                                                           + " is not part of the service.</p>"));
    // Any other host gets a 502 without leaving the process.
    return SimResponse::html(errorPage(502, "groupsim does not serve " + request.host + "; nothing leaves this machine."),
                             502);
}

} // namespace brindle::groupsim
