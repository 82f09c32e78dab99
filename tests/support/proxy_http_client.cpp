/*
 * Wraps one libcurl easy handle that every request reuses. perform sets the options anew for each
 * call and sends body bytes through onBody, either to the caller's sink or into HttpResult::body.
 * Header lines go through onHeader into a lower-cased multimap, and perform then reads the status
 * and the final URL. Because the handle lives as long as the client, its cookie engine keeps
 * cookies across requests, and cookie() reads them back from libcurl's list.
 */
#include "support/proxy_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace brindle::test {

namespace {

// Both callbacks get this as their user pointer. It lives on perform's stack, so it is valid only
// during curl_easy_perform.
struct Transfer {
    HttpResult *result;
    std::function<bool(const char *, std::size_t)> sink;
};

// When a sink returns false, the callback returns 0 instead of n. libcurl then aborts the transfer
// with a write error, which is how a streamed download stops early, and the result carries a
// nonzero curlCode.
std::size_t onBody(char *data, std::size_t size, std::size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const std::size_t n = size * count;
    if (t->sink)
        return t->sink(data, n) ? n : 0;
    t->result->body.append(data, n);
    return n;
}

std::size_t onHeader(char *data, std::size_t size, std::size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const std::size_t n = size * count;
    std::string line(data, n);
    // A status line starts a new response. Headers from an earlier redirect hop are dropped, so
    // only the last response's headers remain.
    if (line.rfind("HTTP/", 0) == 0)
        t->result->headers.clear();  // a new answer (after a redirect)
    // Lines without a colon, such as the status line and the blank closing line, add nothing. For
    // example, "Content-Type:  text/html\r\n" gives the name content-type and the value text/html
    // once leading blanks and trailing CR, LF and blanks are cut.
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of("\r\n \t") + 1);
        t->result->headers.emplace(name, value);
    }
    return n;
}

} // namespace

std::string HttpResult::header(const std::string &name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

ProxyHttpClient::ProxyHttpClient(std::string proxyUrl) : m_proxy(std::move(proxyUrl))
{
    // curl_global_init runs once per process, however many clients are made, and before the first
    // easy handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
    // An empty cookie file name turns on libcurl's cookie engine without reading a file. Cookies
    // set by responses are then sent back on later requests made with this handle.
    curl_easy_setopt(m_curl, CURLOPT_COOKIEFILE, "");
}

ProxyHttpClient::~ProxyHttpClient()
{
    curl_easy_cleanup(static_cast<CURL *>(m_curl));
}

HttpResult ProxyHttpClient::get(const std::string &url, bool follow)
{
    return perform("GET", url, nullptr, std::string(), follow, nullptr);
}

HttpResult ProxyHttpClient::postForm(const std::string &url, const std::string &form, bool follow)
{
    return perform("POST", url, &form, "application/x-www-form-urlencoded", follow, nullptr);
}

HttpResult ProxyHttpClient::send(const std::string &method, const std::string &url, const std::string &body,
                                 const std::string &contentType, bool follow)
{
    return perform(method, url, &body, contentType, follow, nullptr);
}

HttpResult ProxyHttpClient::getStreamed(const std::string &url, std::function<bool(const char *, std::size_t)> sink)
{
    return perform("GET", url, nullptr, std::string(), false, std::move(sink));
}

HttpResult ProxyHttpClient::perform(const std::string &method, const std::string &url, const std::string *body,
                                    const std::string &contentType, bool follow,
                                    std::function<bool(const char *, std::size_t)> sink)
{
    CURL *curl = static_cast<CURL *>(m_curl);
    HttpResult result;
    Transfer transfer{&result, std::move(sink)};
    curl_slist *headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (!m_proxy.empty())
        curl_easy_setopt(curl, CURLOPT_PROXY, m_proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    // The handle is reused, so a custom method left by an earlier call is cleared first. Without
    // this, a GET after a PUT would still go out as PUT.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    if (body) {
        // Any body makes the request a POST that carries exactly body->size() bytes. Other verbs
        // such as PUT keep that body and only change the method name.
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body->size()));
        if (method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
    } else {
        // HTTPGET takes the handle out of the POST mode that an earlier request with a body left
        // behind.
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        if (method != "GET")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    result.curlCode = int(curl_easy_perform(curl));
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    char *effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    result.effectiveUrl = effective ? effective : "";
    // The header list is detached from the handle before it is freed, so the reused handle never
    // keeps a pointer to freed memory.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return result;
}

std::string ProxyHttpClient::cookie(const std::string &host, const std::string &name) const
{
    curl_slist *cookies = nullptr;
    // libcurl hands back a new list that the caller owns, and it is freed after the loop.
    curl_easy_getinfo(static_cast<CURL *>(m_curl), CURLINFO_COOKIELIST, &cookies);
    std::string value;
    for (curl_slist *c = cookies; c; c = c->next) {
        // Netscape format: domain, tailmatch, path, secure, expires, name, value (tab-separated).
        std::vector<std::string> fields;
        std::string line = c->data;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        if (fields.size() < 7 || fields[5] != name)
            continue;
        std::string domain = fields[0];
        // libcurl marks HttpOnly cookies with this prefix on the domain field, and the prefix is
        // removed before hosts are compared.
        if (domain.rfind("#HttpOnly_", 0) == 0)
            domain = domain.substr(10);
        // A leading dot is ignored, and the host matches when it is equal to the domain or a
        // subdomain of it. For example, host a.example.org and domain .example.org give bare
        // example.org; the host ends in ".example.org", so it matches. When several cookies match,
        // the last one in the list wins.
        const std::string bare = domain.front() == '.' ? domain.substr(1) : domain;
        if (host == bare || (host.size() > bare.size() && host.compare(host.size() - bare.size() - 1, std::string::npos, "." + bare) == 0))
            value = fields[6];
    }
    curl_slist_free_all(cookies);
    return value;
}

} // namespace brindle::test
