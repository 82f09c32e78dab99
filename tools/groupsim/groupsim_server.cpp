/*
 * Runs the simulated service behind a cpp-httplib server on 127.0.0.1. Every GET, POST, PUT and
 * DELETE reaches handleRequest, which turns the httplib request into a SimRequest, lets SimService
 * answer it, logs a line, waits out any delay the answer asks for and then sends it. start binds
 * and listens on a thread of its own; requestStop sets m_stopping, wakes pending delays and stops
 * the server; wait joins the thread, and the destructor does both. Bodies are sent whole when
 * possible, otherwise streamed in pieces, which lets an answer be cut short or sent without a
 * length.
 */
#include "groupsim/groupsim_server.h"

#include <httplib.h>

#include <chrono>

namespace brindle::groupsim {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr int kWorkerThreads = 32;

// Lowercases and drops a ":port", so "Groups.Example:8080" becomes "groups.example"; an empty Host
// header gives an empty host.
std::string hostWithoutPort(const std::string &host)
{
    const std::size_t colon = host.find(':');
    return toLower(colon == std::string::npos ? host : host.substr(0, colon));
}

SimRequest toSimRequest(const httplib::Request &req)
{
    SimRequest r;
    r.method = req.method;
    std::string target = req.target;
    std::string path = req.path;
    if (startsWith(toLower(path), "http://")) {
        const std::size_t slash = path.find('/', 7);
        r.host = hostWithoutPort(path.substr(7, slash == std::string::npos ? std::string::npos : slash - 7));
        path = slash == std::string::npos ? std::string("/") : path.substr(slash);
        const std::size_t rawSlash = target.find('/', 7);
        target = rawSlash == std::string::npos ? std::string("/") : target.substr(rawSlash);
    } else {
        r.host = hostWithoutPort(req.get_header_value("Host"));
    }
    r.path = path;
    // rawPath keeps the percent-encoding of the request target, while path is httplib's decoded
    // path.
    const std::size_t question = target.find('?');
    r.rawPath = target.substr(0, question);
    r.query = question == std::string::npos ? std::string() : target.substr(question + 1);
    r.params = parseQuery(r.query);
    // Fields of a form-encoded POST body are added to the query parameters.
    if (r.method == "POST" && startsWith(req.get_header_value("Content-Type"), "application/x-www-form-urlencoded"))
        for (auto &field : parseQuery(req.body))
            r.params.insert(field);
    // Every Cookie header is parsed, so cookies sent in several headers are all seen.
    const auto cookies = req.headers.equal_range("Cookie");
    for (auto it = cookies.first; it != cookies.second; ++it)
        for (auto &cookie : parseCookieHeader(it->second))
            r.cookies.insert(cookie);
    r.body = req.body;
    return r;
}

} // namespace

GroupsimServer::GroupsimServer(SimData data)
    : m_service(std::move(data)), m_server(std::make_unique<httplib::Server>())
{
    // Each connection is served on one of 32 pool threads, so up to 32 requests can sit in a delay
    // at once.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    m_server->set_keep_alive_max_count(100);
    // At most 100 requests per keep-alive connection, and idle connections close after 1 second.
    m_server->set_keep_alive_timeout(1);
    m_server->set_tcp_nodelay(true);
    const auto handler = [this](const httplib::Request &req, httplib::Response &res) { handleRequest(req, res); };
    // The ".*" pattern sends every path to the one handler; SimService does its own routing.
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
    // requestStop returns at once, so the service may call it from inside a request it is
    // answering.
    m_service.setShutdownHandler([this] { requestStop(); });
}

// The listener thread uses m_server, so it is stopped and joined before the members are destroyed.
GroupsimServer::~GroupsimServer()
{
    requestStop();
    wait();
}

int GroupsimServer::start(int port)
{
    // With port 0 the system chooses a port and bind_to_any_port returns it; a failed bind gives
    // -1 either way.
    if (port == 0)
        m_port = m_server->bind_to_any_port("127.0.0.1");
    else
        m_port = m_server->bind_to_port("127.0.0.1", port) ? port : -1;
    if (m_port < 0)
        return -1;
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        // Set whenever listening ends, a failure included, so the wait loop below cannot spin
        // forever.
        m_listenEnded = true;
    });
    // stop() only acts on a running server, so a stop right after Start must find it running.
    while (!m_server->is_running() && !m_listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_port;
}

void GroupsimServer::requestStop()
{
    {
        std::lock_guard lock(m_wakeMutex);
        // Setting the flag under m_wakeMutex means a pause between checking its predicate and
        // starting its wait cannot miss the notify.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_server->stop();
}

void GroupsimServer::wait()
{
    // m_joinMutex keeps two callers, such as the destructor and another thread in wait, from
    // joining at the same time.
    std::lock_guard lock(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

std::string GroupsimServer::proxyUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

bool GroupsimServer::pause(int ms)
{
    std::unique_lock lock(m_wakeMutex);
    // wait_for returns the predicate's value, so pause gives true after the full delay and false
    // as soon as stopping is set.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

bool GroupsimServer::stopping() const
{
    return m_stopping;
}

void GroupsimServer::handleRequest(const httplib::Request &request, httplib::Response &response)
{
    const SimRequest sim = toSimRequest(request);
    SimAnswer answer = m_service.serve(sim);
    if (m_log)
        m_log(sim.method + " " + sim.url() + " " + std::to_string(answer.response.status));
    // A delay cut short by stopping answers 503 with no body instead of the real answer.
    if (answer.delayMs > 0 && !pause(answer.delayMs)) {
        response.status = 503;
        return;
    }
    send(std::move(answer), response);
}

void GroupsimServer::send(SimAnswer answer, httplib::Response &response)
{
    response.status = answer.response.status;
    for (const auto &[name, value] : answer.response.headers)
        response.set_header(name, value);
    const std::string type = answer.response.contentType;
    // A plain body with no generator, no cut and a known length goes out in one set_content.
    if (!answer.response.generator && answer.cutAfter < 0 && !answer.noContentLength) {
        response.set_content(answer.response.body, type);
        return;
    }
    // The response moves into a shared_ptr because the provider lambdas are copied by httplib and
    // run after this call returns.
    const auto body = std::make_shared<SimResponse>(std::move(answer.response));
    const std::uint64_t size = body->bodySize();
    // With a 100000-byte body and cutAfter 40000, limit is 40000: writing stops there although the
    // announced length stays 100000.
    const std::uint64_t limit = answer.cutAfter >= 0 ? std::min<std::uint64_t>(std::uint64_t(answer.cutAfter), size) : size;
    // Writes the next piece from offset; false once the body is to be cut off there.
    const auto writeFrom = [this, body, limit](std::uint64_t offset, std::uint64_t wanted, httplib::DataSink &sink) {
        if (offset >= limit || stopping())
            return false;
        // Each piece is the smallest of what httplib asks for, what is left before limit, and 64
        // KiB.
        std::string chunk(std::size_t(std::min<std::uint64_t>({wanted, limit - offset, kChunk})), '\0');
        body->readBody(offset, chunk.data(), chunk.size());
        return sink.write(chunk.data(), chunk.size());
    };
    if (answer.noContentLength) {
        // Without a length the end of the body is the end of the connection: the
        // provider refuses to go on once the body is out, and the server closes.
        response.set_header("Connection", "close");
        response.set_content_provider(type, [writeFrom](std::size_t offset, httplib::DataSink &sink) {
            return writeFrom(offset, kChunk, sink);
        });
        return;
    }
    // httplib asks for pieces until offset reaches size; a false return at the limit ends the body
    // early.
    response.set_content_provider(std::size_t(size), type,
                                  [writeFrom](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                      return writeFrom(offset, length, sink);
                                  });
}

} // namespace brindle::groupsim
