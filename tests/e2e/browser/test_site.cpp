/*
 * Serves fixed test pages from an in-process cpp-httplib server on a free loopback port, run on
 * its own thread, and records every request it answers. Requests can arrive in absolute form when
 * the site is used as a proxy, so localPath strips the scheme and host, and every host gets the
 * same pages. record stores each request's host, path, parameters and cookie under a mutex,
 * because the handler threads write while the test thread reads through requests() and clears
 * through clearRequests(). shared() makes one site for the program and points http_proxy at it.
 */
#include "test_site.h"

#include <QByteArray>
#include <QtGlobal>

#include <httplib.h>

#include <mutex>
#include <thread>

namespace brindle::test {

namespace {

const char kHtml[] = "text/html";

// Wraps a title and a body in a minimal HTML page.
std::string page(const std::string &title, const std::string &body)
{
    return "<html><head><title>" + title + "</title></head><body>\n" + body + "\n</body></html>\n";
}

std::string localPath(const httplib::Request &req)
{
    std::string path = req.path;
    const auto scheme = path.find("://");
    if (scheme != std::string::npos) {
        const auto slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    return path;
}

std::string host(const httplib::Request &req)
{
    std::string host = req.get_header_value("Host");
    const auto colon = host.find(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

// Five inputs in a fixed order (login, persistent checked, an image input, then the two submit
// buttons); order only swaps the two buttons. The caption " Sign In " keeps its spaces.
std::string signInForm(const std::string &order)
{
    const std::string signIn = "<input type=\"submit\" name=\"go\" value=\" Sign In \">\n";
    const std::string save = "<input type=\"submit\" name=\".save\" value=\"Save\">\n";
    return page("Sign in",
                "<form name=\"login_form\" action=\"/welcome\" method=\"get\">\n"
                "<input type=\"text\" name=\"login\" value=\"\">\n"
                "<input type=\"checkbox\" name=\"persistent\" value=\"y\" checked>\n"
                "<input type=\"image\" name=\"pic\" src=\"/pic.png\">\n" +
                    (order == "name-first" ? save + signIn : signIn + save) + "</form>");
}

} // namespace

// The server, its listening thread, the bound port and the request record; mutex guards seen
// alone.
struct TestSite::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::vector<Request> seen;

    void record(const httplib::Request &req, const std::string &path)
    {
        // Parameters are copied into a map, so a key given twice keeps the value copied last.
        Request r{host(req), path, {}, req.get_header_value("Cookie")};
        for (const auto &[k, v] : req.params)
            r.params[k] = v;
        std::lock_guard lock(mutex);
        seen.push_back(std::move(r));
    }

    void serve(const httplib::Request &req, httplib::Response &res)
    {
        // Records the request before answering, so even 204 and 404 answers are counted.
        const std::string path = localPath(req);
        record(req, path);
        // Gives a query parameter's value, or the fallback when the parameter is absent.
        const auto param = [&](const char *name, const std::string &fallback) {
            return req.has_param(name) ? req.get_param_value(name) : fallback;
        };
        if (path == "/" || path == "/page" || path == "/welcome") {
            std::string query;
            for (const auto &[k, v] : req.params)
                query += " " + k + "=" + v;
            res.set_content(page("Page", "<p>host " + host(req) + "</p>\n<p>path " + path + "</p>\n<p>query" + query +
                                             "</p>"),
                            kHtml);
        } else if (path == "/signin") {
            res.set_content(signInForm(param("order", "caption-first")), kHtml);
        } else if (path == "/noform") {
            res.set_content(page("No form", "<p>nothing to click</p>"), kHtml);
        } else if (path == "/nocontent") {
            // No body at all, so a browser stays on its current page.
            res.status = 204;
        } else if (path == "/redirect") {
            res.set_redirect("/page?from=redirect");
        } else if (path == "/refresh") {
            // The delay parameter goes straight into the tag's content, "0" when absent.
            res.set_content("<html><head><meta http-equiv=\"REFRESH\" content=\"" + param("delay", "0") +
                                ";url=/page?from=refresh\"></head><body>\n<p>refreshing</p>\n</body></html>",
                            kHtml);
        } else if (path == "/pictures") {
            res.set_content(page("Pictures", "<img src=\"/pic.png\">\n<p>text</p>"), kHtml);
        } else if (path == "/pic.png") {
            res.set_content("not really a picture", "image/png");
        } else if (path == "/script") {
            res.set_content(page("Script", "<script>alert('hello'); confirm('sure?'); "
                                           "document.write('scripted');</script>\n<p>static</p>"),
                            kHtml);
        } else if (path == "/cookies") {
            res.set_header("Set-Cookie", "session=s1; Path=/");
            // A second Set-Cookie header carries "keep" with Max-Age, which makes it persistent;
            // "session" has no expiry, so it lasts for the session.
            res.headers.emplace("Set-Cookie", "keep=k1; Path=/; Max-Age=3600");
            res.set_content(page("Cookies", "<p>cookies set</p>"), kHtml);
        } else if (path == "/popup") {
            res.set_content(page("Popup", "<form action=\"/page\" target=\"_blank\">"
                                          "<input type=\"submit\" name=\"open\" value=\"Open\"></form>"),
                            kHtml);
        } else if (path == "/slow") {
            // Sleeps on this handler's thread; std::stoi throws when ms is not a number.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(param("ms", "1000"))));
            res.set_content(page("Slow", "<p>slow page</p>"), kHtml);
        } else if (path == "/big") {
            const int kb = std::stoi(param("kb", "1024"));
            std::string body;
            body.reserve(size_t(kb) * 1024 + 64);
            // Appends lines until the body reaches kb * 1024 bytes; for kb=10 it stops at the
            // first line that takes the body to 10240 bytes or more, and the page wrapper adds a
            // little.
            for (int i = 0; body.size() < size_t(kb) * 1024; ++i)
                body += "<p>line " + std::to_string(i) + " of a long page with some text in it</p>\n";
            res.set_content(page("Big", body), kHtml);
        } else {
            res.status = 404;
            res.set_content(page("Not found", "<p>not found</p>"), kHtml);
        }
    }
};

TestSite::TestSite()
    : m_d(std::make_unique<Impl>())
{
    // The single GET handler takes every path and reaches serve through this, so m_d must exist
    // before the server runs.
    m_d->server.Get(".*", [this](const httplib::Request &req, httplib::Response &res) { m_d->serve(req, res); });
    // Binds first, so port() and url() are valid as soon as the constructor returns.
    m_d->port = m_d->server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks this thread until stop() is called.
    m_d->thread = std::thread([this] { m_d->server.listen_after_bind(); });
}

TestSite::~TestSite()
{
    // Stopping first lets listen_after_bind return, so the join does not wait forever.
    m_d->server.stop();
    m_d->thread.join();
}

int TestSite::port() const
{
    return m_d->port;
}

QString TestSite::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_d->port).arg(path);
}

// Copies the matching records under the lock, in the order they arrived.
std::vector<TestSite::Request> TestSite::requests(const std::string &path) const
{
    std::lock_guard lock(m_d->mutex);
    std::vector<Request> out;
    for (const auto &r : m_d->seen)
        if (r.path == path)
            out.push_back(r);
    return out;
}

void TestSite::clearRequests()
{
    std::lock_guard lock(m_d->mutex);
    m_d->seen.clear();
}

TestSite &TestSite::shared()
{
    // A function-local static, built on the first call and destroyed at program exit.
    static TestSite site;
    // Runs once: it points http_proxy at the site's port and removes no_proxy, so the browser
    // sends any host through the site.
    static const bool proxySet = [] {
        qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(site.port()).toUtf8());
        qunsetenv("no_proxy");
        return true;
    }();
    (void)proxySet;
    return site;
}

} // namespace brindle::test
