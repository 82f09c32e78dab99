#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace brindle::groupsim {

// One link of a group's Links section.
struct SimLink {
    std::string title;
    std::string url;
    std::string description;
    std::string poster;       // "" : no "Posted by" line
    std::string date;         // as the page shows it ("Mar 5, 2004")
};

struct SimLinkFolder {
    std::string name;
    std::vector<SimLink> links;
    std::vector<SimLinkFolder> folders;
};

struct SimPollChoice {
    std::string text;
    std::string votes;        // shown as given: normally a number
};

struct SimPoll {
    int id = 0;
    std::string question;
    std::vector<SimPollChoice> choices;
    std::string createdBy;
    std::string created;
    std::string closes;       // an open poll's end
    std::string closed;       // a closed poll's end
};

struct SimEvent {
    int id = 0;
    std::string title;
    std::string date;         // as shown: "Saturday, March 5, 2005"
    std::string time;         // as shown: "7:30 pm - 9:00 pm America/New_York" or "All day"
    std::string location;
    std::string repeats;      // "" for a one-off event
    std::string notes;
};

struct SimTable {
    int id = 0;
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

struct SimMember {
    std::string id;
    std::string name;
    std::string joined;
    std::string role;         // Owner, Moderator, Member
    std::string email;        // "" : not shown
};

// The kinds of a group's Group Info pages, as the fixture names them.
enum class InfoKind { Links, Polls, Calendar, Database, Members };

// How a group answers the pages of a kind it has switched off.
enum class KindOff { Page, NotFound };

// What the group home page's "Group Information" block and the group's Links, Polls,
// Calendar, Database and Members pages show.
struct SimInfo {
    std::vector<std::pair<std::string, std::string>> fields;  // label (without ":") and value
    SimLinkFolder links;                                       // the top folder; its name is unused
    std::vector<SimPoll> polls;
    std::vector<SimEvent> events;
    std::vector<SimTable> tables;
    std::vector<SimMember> members;
    int pollsPerPage = 10;
    int eventsPerPage = 10;
    int rowsPerPage = 20;
    int membersPerPage = 20;
    std::map<InfoKind, KindOff> off;
};

} // namespace brindle::groupsim
