#include "groupsim/sim_data.h"

#include "common/service_hosts.h"
#include "groupsim/sim_http.h"

namespace brindle::groupsim {

const SimMessage *SimGroup::message(int number) const
{
    const auto it = messages.find(number);
    return it == messages.end() ? nullptr : &it->second;
}

int SimGroup::previousNumber(int n) const
{
    auto it = messages.lower_bound(n);
    if (it == messages.begin())
        return 0;
    return std::prev(it)->first;
}

int SimGroup::nextNumber(int n) const
{
    const auto it = messages.upper_bound(n);
    return it == messages.end() ? 0 : it->first;
}

const SimFile *SimGroup::file(const std::string &path) const
{
    for (const SimFile &file : files)
        if (file.path == path)
            return &file;
    return nullptr;
}

std::string SimGroup::host() const
{
    return prefix + hosts::GROUP_HOST;
}

const SimGroup *SimData::group(const std::string &name) const
{
    const std::string wanted = toLower(name);
    for (const SimGroup &group : groups)
        if (toLower(group.name) == wanted)
            return &group;
    return nullptr;
}

const SimUser *SimData::user(const std::string &name) const
{
    const std::string wanted = toLower(name);
    for (const SimUser &user : users)
        if (toLower(user.name) == wanted)
            return &user;
    return nullptr;
}

void SimData::merge(SimData other)
{
    for (SimGroup &group : other.groups)
        groups.push_back(std::move(group));
    for (SimUser &user : other.users)
        users.push_back(std::move(user));
    for (FaultRule &rule : other.faults)
        faults.push_back(std::move(rule));
    if (other.updateInfo)
        updateInfo = std::move(other.updateInfo);
    if (other.pagerSeparator != '&')
        pagerSeparator = other.pagerSeparator;
    if (other.sessionPages > 0)
        sessionPages = other.sessionPages;
}

} // namespace brindle::groupsim
