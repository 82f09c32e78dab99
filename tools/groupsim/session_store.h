#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace brindle::groupsim {

// Signed-in sessions of the simulated service: the session cookie's value names one.
// Thread-safe.
class SessionStore {
public:
    // Name of the session cookie (set for the whole service domain).
    static constexpr const char *kCookie = "Y";

    std::string open(const std::string &user);
    std::optional<std::string> userOf(const std::string &token) const;
    void close(const std::string &token);
    void clear();

    // Sessions end after this many pages (0: never); applies to the pages that follow.
    void setPageLimit(int pages);
    int pageLimit() const;
    // Counts one page of the session; ends the session (false) when it has used up its
    // pages. An unknown token is false too.
    bool usePage(const std::string &token);

private:
    struct Session {
        std::string user;
        int pages = 0;
    };
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Session> m_sessions;
    unsigned long long m_counter = 0;
    int m_pageLimit = 0;
};

} // namespace brindle::groupsim
