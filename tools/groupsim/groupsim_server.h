#pragma once

#include "groupsim/sim_data.h"
#include "groupsim/sim_service.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace brindle::groupsim {

// The simulated service on a loopback port. Clients use it as their HTTP proxy: it
// reads the host from absolute-form request lines ("GET http://host/path HTTP/1.1"),
// or from the Host header otherwise. Tests run it in-process; groupsim's main runs it
// as a program.
class GroupsimServer {
public:
    explicit GroupsimServer(SimData data);
    ~GroupsimServer();
    GroupsimServer(const GroupsimServer &) = delete;
    GroupsimServer &operator=(const GroupsimServer &) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and serves from a thread of its own.
    // Returns the port, or -1 when it cannot bind.
    int start(int port);
    // Asks the server to stop; returns at once. Safe from any thread, request handlers included.
    void requestStop();
    // Blocks until the server has stopped serving.
    void wait();

    int port() const { return m_port; }
    // "http://127.0.0.1:PORT"
    std::string proxyUrl() const;
    SimService &service() { return m_service; }

    // Receives one line per answered request ("GET http://host/path 200"). Set before Start.
    void setRequestLog(std::function<void(const std::string &)> log) { m_log = std::move(log); }

private:
    void handleRequest(const httplib::Request &request, httplib::Response &response);
    void send(SimAnswer answer, httplib::Response &response);
    // Waits up to ms; false when the server is stopping.
    bool pause(int ms);
    bool stopping() const;

    SimService m_service;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::function<void(const std::string &)> m_log;
    int m_port = -1;
    std::mutex m_joinMutex;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_listenEnded{false};
};

} // namespace brindle::groupsim
