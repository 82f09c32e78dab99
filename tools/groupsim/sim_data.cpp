/*
 * Lookup helpers over the simulated service's data. Groups are found by case-insensitive name, and
 * their messages, files and attachments are found by number, path or id, each returned as a
 * pointer into the owning container or null when absent. merge folds several loaded data sets into
 * one. The returned pointers stay valid only while the containers are left unchanged.
 */
#include "groupsim/sim_data.h"

#include "common/service_hosts.h"
#include "groupsim/sim_http.h"

#include <QCryptographicHash>

namespace brindle::groupsim {

const SimMessage *SimGroup::message(int number) const
{
    const auto it = messages.find(number);
    return it == messages.end() ? nullptr : &it->second;
}

int SimGroup::previousNumber(int n) const
{
    // lower_bound gives the first number >= n, and the one before it is the greatest number below
    // n. With messages {2, 5, 9}, n = 5 gives 2, and n = 2 or 1 finds begin and gives 0.
    auto it = messages.lower_bound(n);
    if (it == messages.begin())
        return 0;
    return std::prev(it)->first;
}

int SimGroup::nextNumber(int n) const
{
    // upper_bound gives the first number > n: with {2, 5, 9}, n = 5 gives 9, and n = 9 reaches end
    // and gives 0.
    const auto it = messages.upper_bound(n);
    return it == messages.end() ? 0 : it->first;
}

std::vector<std::string> SimFile::segments() const
{
    if (!names.empty())
        return names;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty pieces are skipped, so "/A//b.txt/" splits into {"A", "b.txt"}, and a path of "/"
    // alone gives no segments.
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

const SimFile *SimGroup::file(const std::string &path) const
{
    for (const SimFile &file : files)
        if (file.path == path)
            return &file;
    return nullptr;
}

const SimFile *SimGroup::file(const std::vector<std::string> &segments) const
{
    for (const SimFile &file : files)
        if (file.segments() == segments)
            return &file;
    return nullptr;
}

const SimAttachmentFolder *SimGroup::attachmentFolder(int id) const
{
    for (const SimAttachmentFolder &folder : attachmentFolders)
        if (folder.id == id)
            return &folder;
    return nullptr;
}

const SimAttachment *SimGroup::attachment(int folder, int id) const
{
    const std::vector<SimAttachment> *list = &attachments;
    // Folder 0 selects the top-level list. A nonzero folder that does not exist yields null, even
    // when a top-level attachment has that id.
    if (folder != 0) {
        const SimAttachmentFolder *f = attachmentFolder(folder);
        if (!f)
            return nullptr;
        list = &f->attachments;
    }
    for (const SimAttachment &a : *list)
        if (a.id == id)
            return &a;
    return nullptr;
}

std::uint32_t SimGroup::pictureNumber() const
{
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(toLower(name)), QCryptographicHash::Md5);
    // The first three MD5 bytes form a number from 0 to 16777215, so the result always lies
    // between 10000000 and 26777215. Lowercasing the name first makes every spelling of it give
    // the same number.
    return (std::uint32_t(std::uint8_t(hash[0])) << 16 | std::uint32_t(std::uint8_t(hash[1])) << 8
            | std::uint32_t(std::uint8_t(hash[2]))) % 90000000u + 10000000u;
}

std::string SimGroup::host() const
{
    // The prefix carries its own dot, so "uk." gives the regional host and an empty prefix gives
    // the main one.
    return prefix + hosts::GROUP_HOST;
}

const SimGroup *SimData::group(const std::string &name) const
{
    // Both sides are lowercased in ASCII only. When two groups differ only in case, the first in
    // the list wins.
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
    // A later merge replaces the update information. The pager separator and page limit change
    // only to non-default values, so a later data set can never set them back to '&' or 0.
    if (other.updateInfo)
        updateInfo = std::move(other.updateInfo);
    if (other.pagerSeparator != '&')
        pagerSeparator = other.pagerSeparator;
    if (other.sessionPages > 0)
        sessionPages = other.sessionPages;
}

} // namespace brindle::groupsim
