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
// A folder of the Files section, given by its names (none: the top folder): its
// subfolders, its files and the extra links the group asks for on it.
std::string filesFolder(const SimGroup &group, const std::vector<std::string> &folder);
// True when the folder holds a file or a folder (the top folder always exists).
bool folderExists(const SimGroup &group, const std::vector<std::string> &folder);

// The Attachments start page: the folders, then the attachments outside folders,
// entries [start, start + count) of them (start from 1), and a paging link
// "?mode=list&start=S&count=N" to every other page of attachmentsPerPage entries.
std::string attachmentsStart(const SimGroup &group, int start, int count);
// A folder of the Attachments section: its attachments [start, start + count).
std::string attachmentsFolder(const SimGroup &group, const SimAttachmentFolder &folder, int start, int count);
// An attachment's view page: the service's logo and, unless noPicture, the stored
// file as a picture (pictureUrl).
std::string attachmentView(const SimGroup &group, const SimAttachment &attachment);

} // namespace pages

// Where the image host serves an attachment's file:
// "http://" IMAGE_HOST "/kq/groups/<picture number>/or/<id>/name/<name, percent-encoded>".
std::string pictureUrl(const SimGroup &group, const SimAttachment &attachment);
// The same address as fault rules match it: host + decoded path.
std::string pictureAddress(const SimGroup &group, const SimAttachment &attachment);
} // namespace brindle::groupsim
