#pragma once

#include "groupsim/fault_rules.h"
#include "groupsim/info_data.h"
#include "groupsim/photo_data.h"

#include <QDateTime>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brindle::groupsim {

// One message of a group: its raw text and what the message page shows of it.
struct SimMessage {
    int number = 0;
    std::string raw;          // RFC 5322 text, CRLF line ends
    std::string subject;      // as shown on the pages (decoded)
    std::string author;       // display name (decoded)
    std::string authorEmail;
    QDateTime date;           // with the sender's UTC offset
    std::string text;         // the plain text the message page shows
};

// One stored file of a group's Files section. Its bytes are either given (text) or
// generated from the seed, so a file of any size costs no memory.
struct SimFile {
    std::string path;         // "/Folder/Sub/name.ext"
    std::uint64_t generatedSize = 0;
    std::uint64_t seed = 0;
    bool hasText = false;
    std::string text;
    // The folder names and the file name when one of them holds a "/" (any text but
    // empty); empty: path split at its "/".
    std::vector<std::string> names;

    std::uint64_t size() const { return hasText ? text.size() : generatedSize; }
    // The folder names followed by the file name.
    std::vector<std::string> segments() const;
};

// A link a folder page of the Files section shows besides its own contents: to a
// folder ("/B/") or a file ("/B/x.pdf") of the group, so one is linked twice.
struct SimExtraLink {
    std::string in;           // the folder whose page shows it ("/" or "/A/")
    std::string to;
};

// One attachment of a group's Attachments section. Its view page shows the stored
// file as a picture on the image host, under "/groups/" with the id in its path.
struct SimAttachment {
    int id = 0;
    std::string caption;      // the link's text on the listing page (may be empty)
    bool noPicture = false;   // the view page shows no picture of it
    SimFile file;             // file.path is the stored file's name
};

struct SimAttachmentFolder {
    int id = 0;
    std::string name;
    std::vector<SimAttachment> attachments;
};

// How a members-only group answers its "/auth?" step once the member is logged in:
// with a page that links on to the message, or with a redirect straight to it.
enum class AuthMode { Page, Redirect };

struct SimGroup {
    std::string name;         // spelling used in the group's own links
    std::string title;
    std::string description;
    std::string prefix;       // regional prefix with its dot ("uk."), empty on the main site
    bool adult = false;
    bool membersOnly = false;
    AuthMode authMode = AuthMode::Page;
    std::map<int, SimMessage> messages;
    std::set<int> deleted;    // numbers known to have been deleted
    std::vector<SimFile> files;
    std::vector<SimExtraLink> extraLinks;
    std::vector<SimAttachment> attachments;            // outside every folder
    std::vector<SimAttachmentFolder> attachmentFolders;
    int attachmentsPerPage = 20;                       // entries of one listing page
    SimPhotos photos;
    SimInfo info;                                      // the Group Info pages

    const SimMessage *message(int number) const;
    // The existing message numbers next to n, or 0 when there is none.
    int previousNumber(int n) const;
    int nextNumber(int n) const;
    const SimFile *file(const std::string &path) const;
    const SimFile *file(const std::vector<std::string> &segments) const;
    const SimAttachmentFolder *attachmentFolder(int id) const;
    // The attachment of a folder (0: outside every folder), or null.
    const SimAttachment *attachment(int folder, int id) const;
    // The number the image host files the group's pictures under.
    std::uint32_t pictureNumber() const;
    // "uk.groups.yahoo.com" or "groups.yahoo.com".
    std::string host() const;
};

struct SimUser {
    std::string name;
    std::string password;
    std::vector<std::string> groups;  // the account's "My Groups"
};

struct SimData {
    std::vector<SimGroup> groups;
    std::vector<SimUser> users;
    std::vector<FaultRule> faults;
    // The update information file the maker's site serves; none: it answers 404.
    std::optional<std::string> updateInfo;
    // The separator of the parameters in My Groups' pager links: '&' or ';'.
    char pagerSeparator = '&';
    // A signed-in session ends after this many pages of the group hosts (0: never).
    int sessionPages = 0;

    // Group and user names compare without regard to case.
    const SimGroup *group(const std::string &name) const;
    const SimUser *user(const std::string &name) const;
    // Appends other's groups, users and faults; takes its update information when it
    // has one, and its pager and session settings when they are not the defaults.
    void merge(SimData other);
};

} // namespace brindle::groupsim
