#pragma once

#include "groupsim/sim_data.h"

#include <optional>
#include <string>
#include <vector>

namespace brindle::groupsim {

// Pages of the group host. Message links are "/group/G/message/N" (relative to the
// group's host, G spelled as the group spells itself); see README.md for what each
// page holds.
namespace pages {

constexpr int kMessagesPerListPage = 30;
constexpr int kGroupsPerMyGroupsPage = 10;

std::string start(const SimData &data, const std::optional<std::string> &user);
std::string groupHome(const SimGroup &group);
std::string noSuchGroup(const std::string &name);
// from > 0: the list starting at message number from; 0: the newest messages.
std::string messageList(const SimGroup &group, int from);
std::string message(const SimGroup &group, const SimMessage &message, bool source);
std::string missingMessage(const SimGroup &group, int number);
std::string adultConfirmation(const std::string &dest);
// The members-only check passed: a page that links on to the message (number 0: to the group).
std::string authContinue(const SimGroup &group, int number);
std::string notAMember(const SimGroup &group, const std::string &user);
// One page of the account's groups; the pager's parameters are separated by separator.
std::string myGroups(const SimUser &user, int page, char separator = '&');
// A folder of the Files section ("/" or "/A/B/").
std::string filesFolder(const SimGroup &group, const std::string &folder);
// True when the folder ("/" or "/A/B/") holds a file or a folder.
bool folderExists(const SimGroup &group, const std::string &folder);

} // namespace pages
} // namespace brindle::groupsim
