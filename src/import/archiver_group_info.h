#pragma once

#include "import/import_report.h"
#include "sections/info/info_files.h"

#include <QString>

namespace brindle {

class SafePath;

// The Group Info parts of another archiver's group folder, written in the formats
// of the archive's own Group Info (about.json, links.json and links.html,
// polls.json, calendar.ics, database/TABLE.csv, members.csv):
//   about/about.json and statistics.json: the fields, "description" apart;
//   links/: links.json in every folder ("links": title, url, description,
//     creatorNickname, createdTime), folders nested as on the site;
//   polls/K-ID.json: question, options (text, votes), creatorNickname,
//     createdTime, closeTime, closed;
//   calendar/START-END.json: "events" (eventId, title, location, notes, allDay,
//     startTime, endTime, timeZone, repeat DAILY/WEEKLY/MONTHLY/YEARLY, interval);
//     an event listed in several ranges is one event;
//   databases/TABLE.csv: the tables as they are;
//   members/allmemberinfo.json: "members" (yahooId or userId, displayName,
//     joinDate, role, email).
// Times are seconds since 1970, as numbers or text. Only read.
class ArchiverGroupInfo {
public:
    ArchiverGroupInfo(QString path, QString group);

    void importInto(const SafePath &infoFolder, ImportReport &report) const;

private:
    void importAbout(const SafePath &infoFolder, ImportReport &report) const;
    void importLinks(const SafePath &infoFolder, ImportReport &report) const;
    info::LinkFolder linkFolder(const QString &folder, const QString &name, ImportReport &report) const;
    void importPolls(const SafePath &infoFolder, ImportReport &report) const;
    void importCalendar(const SafePath &infoFolder, ImportReport &report) const;
    void importDatabases(const SafePath &infoFolder, ImportReport &report) const;
    void importMembers(const SafePath &infoFolder, ImportReport &report) const;
    QString folder(const char *name) const;

    QString m_path;
    QString m_group;
};

} // namespace brindle
