/*
 * Builds Set-Cookie values scoped to the login host's parent domain, so every host under that
 * domain receives them: serviceCookie sets a cookie, and expiredServiceCookie clears one with an
 * expiry in the past.
 */
#include "groupsim/service_cookies.h"

#include "common/service_hosts.h"

namespace brindle::groupsim {

std::string cookieDomain()
{
    const std::string login = hosts::LOGIN_HOST;
    // Keeps the text from the first dot on, so "login.example.com" gives ".example.com". The host
    // must contain a dot, or substr throws std::out_of_range.
    return login.substr(login.find('.'));
}

std::string serviceCookie(const std::string &name, const std::string &value, bool persistent)
{
    std::string cookie = name + "=" + value + "; Domain=" + cookieDomain() + "; Path=/";
    // Without an expiry the cookie lasts only for the browser session; with one it carries a fixed
    // far-future expiry.
    if (persistent)
        cookie += "; Expires=Fri, 31 Dec 2037 23:59:59 GMT";
    return cookie;
}

std::string expiredServiceCookie(const std::string &name)
{
    return name + "=; Domain=" + cookieDomain() + "; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT";
}

} // namespace brindle::groupsim
