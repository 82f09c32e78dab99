#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace brindle {

struct GroupFolders;

// One link of a group's Group Info, as the index lists and the search finds it.
struct InfoLink {
    QString title;
    QString address;
    QString description;
    QString poster;
    QString date;
    QString folder;  // the link folders above it, joined by "/"; empty at the top
};

// One calendar event as the index lists it, read back from calendar.ics.
struct InfoEvent {
    QString day;     // "2005-03-05"
    QString time;    // "19:30 - 21:30 America/New_York"; empty for all-day events
    QString title;
    QString location;
    QString notes;
    QString repeats; // "every month on day 5"; empty for one-off events
};

// The first rows of a database table and where its file lies.
struct InfoTable {
    QString name;
    QString file;              // relative to the archive root
    QList<QStringList> rows;   // the header and the first rows
    qsizetype rowCount = 0;    // rows below the header
};

// What the index shows of a group's Group Info: read from the files of its Info
// folders (about.json, links.json, polls.json, calendar.ics, database/*.csv).
struct GroupInfoListing {
    bool present = false;
    QString description;
    QList<std::pair<QString, QString>> fields;
    QJsonObject links;          // links.json as stored: links and folders
    QList<InfoLink> linkList;   // every link, folders flattened
    QString bookmarkFile;       // relative to the archive root; empty when none
    QJsonArray polls;
    QList<InfoEvent> events;    // by date
    QString calendarFile;
    QList<InfoTable> tables;
    qint64 newest = 0;          // newest modification among the files, ms since 1970
    QStringList problems;       // files that could not be read
};

// Table rows shown per database table.
inline constexpr int kShownTableRows = 10;

GroupInfoListing readGroupInfo(const QString &root, const GroupFolders &group);

// The group page's Group Info sections (about, links, polls, calendar, database);
// rootFromPage leads from the page back to the archive root. Empty without Group Info.
QString groupInfoSections(const GroupInfoListing &info, const QString &rootFromPage);

// RFC 4180 CSV as rows of fields; at most maxRows rows are kept, every row is counted.
QList<QStringList> readCsv(const QByteArray &bytes, int maxRows, qsizetype *rowCount = nullptr);

} // namespace brindle
