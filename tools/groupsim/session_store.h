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

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::string> m_users;
    unsigned long long m_counter = 0;
};

} // namespace brindle::groupsim
