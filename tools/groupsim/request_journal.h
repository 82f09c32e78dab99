#pragma once

#include <QJsonArray>

#include <deque>
#include <mutex>
#include <string>

namespace brindle::groupsim {

// The requests the service has answered, newest last, so tests can see what a run
// asked for. Keeps the latest kLimit entries. Thread-safe.
class RequestJournal {
public:
    static constexpr std::size_t kLimit = 20000;

    void add(const std::string &method, const std::string &url, int status);
    void clear();
    QJsonArray toJson() const;

private:
    struct Entry {
        std::string method;
        std::string url;
        int status;
    };
    mutable std::mutex m_mutex;
    std::deque<Entry> m_entries;
};

} // namespace brindle::groupsim
