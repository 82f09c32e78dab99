/*
 * Request and response types that are independent of the HTTP library, plus small text helpers.
 * parseQuery and parseCookieHeader turn raw query and Cookie texts into the maps SimRequest keeps,
 * and its accessors read them back with an empty string for absent keys. SimResponse carries
 * either a held body or a generator callback, and readBody hides which one applies. urlEncode,
 * toLower and the prefix and suffix tests serve the sites that build pages and match hosts.
 */
#include "groupsim/sim_http.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace brindle::groupsim {

std::string SimRequest::url() const
{
    return "http://" + host + rawPathAndQuery();
}

std::string SimRequest::rawPathAndQuery() const
{
    // url() uses the raw path so percent escapes go out as received. address() uses the decoded
    // path, so fault patterns match the readable form.
    const std::string &p = rawPath.empty() ? path : rawPath;
    return query.empty() ? p : p + "?" + query;
}

std::string SimRequest::address() const
{
    return query.empty() ? host + path : host + path + "?" + query;
}

std::string SimRequest::param(const std::string &name) const
{
    // In a multimap with repeated names, find returns one of the matching entries; hasParam only
    // tells whether any exists.
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

bool SimRequest::hasParam(const std::string &name) const
{
    return params.count(name) > 0;
}

std::string SimRequest::cookie(const std::string &name) const
{
    const auto it = cookies.find(name);
    return it == cookies.end() ? std::string() : it->second;
}

void SimResponse::readBody(std::uint64_t offset, char *out, std::size_t size) const
{
    // A generator body has no bytes in memory, so the range goes straight to the callback.
    if (generator) {
        generator(offset, out, size);
        return;
    }
    // Nothing here checks the range: the caller must keep offset + size within bodySize().
    std::memcpy(out, body.data() + offset, size);
}

SimResponse SimResponse::html(std::string html, int status)
{
    SimResponse r;
    r.status = status;
    r.body = std::move(html);
    return r;
}

SimResponse SimResponse::redirect(const std::string &location)
{
    SimResponse r;
    r.status = 302;
    r.headers.emplace_back("Location", location);
    // The short HTML body gives clients that do not follow the Location header a link to click.
    r.body = "<html><body>Moved to <a href=\"" + location + "\">here</a>.</body></html>";
    return r;
}

SimResponse SimResponse::json(std::string json, int status)
{
    SimResponse r;
    r.status = status;
    r.contentType = "application/json";
    r.body = std::move(json);
    return r;
}

SimResponse SimResponse::text(std::string text, int status)
{
    SimResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = std::move(text);
    return r;
}

static std::string decodeComponent(std::string text)
{
    // Pluses become spaces before percent decoding, so an escaped plus survives: "a+b%2B" decodes
    // to "a b+".
    std::replace(text.begin(), text.end(), '+', ' ');
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

std::multimap<std::string, std::string> parseQuery(const std::string &query)
{
    std::multimap<std::string, std::string> result;
    std::size_t start = 0;
    // The test uses <= so that an empty query, or one ending in "&", still runs its last piece,
    // which is then skipped as empty. The loop ends when start passes the end.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        // A field without "=" such as "flag" is kept with an empty value; repeated names are all
        // kept.
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos)
                result.emplace(decodeComponent(pair), std::string());
            else
                result.emplace(decodeComponent(pair.substr(0, eq)), decodeComponent(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return result;
}

static std::string trimBlanks(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    // With "  ab \t", the first non-blank is at 2 and the last at 3, so the result is "ab".
    return text.substr(first, last - first + 1);
}

std::map<std::string, std::string> parseCookieHeader(const std::string &header)
{
    std::map<std::string, std::string> result;
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find(';', start);
        if (end == std::string::npos)
            end = header.size();
        const std::string item = header.substr(start, end - start);
        const std::size_t eq = item.find('=');
        // Items without "=" are dropped. Values are trimmed but not unquoted, and a repeated name
        // keeps its last value: "a=1; a=2" gives a = "2".
        if (eq != std::string::npos)
            result[trimBlanks(item.substr(0, eq))] = trimBlanks(item.substr(eq + 1));
        start = end + 1;
    }
    return result;
}

std::string urlEncode(const std::string &text, const std::string &keep)
{
    // The text is encoded as UTF-8 bytes, and every byte outside the unreserved set and keep
    // becomes %XX.
    return QUrl::toPercentEncoding(QString::fromStdString(text), QByteArray::fromStdString(keep)).toStdString();
}

std::string toLower(std::string text)
{
    // Only ASCII A to Z change, so bytes of multi-byte UTF-8 characters pass through untouched.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

bool startsWith(const std::string &text, const std::string &start)
{
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace brindle::groupsim
