#pragma once

#include "archive/archive_database.h"
#include "archive/archive_scan.h"
#include "archive/group_info.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace brindle {

// A stored file as the index lists it.
struct ListedFile {
    StoredFile file;
    QString shownPath; // below the group's section folder, names separated by "/"
};

// What the index shows of one group.
struct GroupListing {
    QString name;
    QString folder; // the group's folder below the index's pages and thumbnails
    int messages = 0;
    int unreadable = 0;
    int threads = 0;
    QList<ListedFile> files;
    QList<ListedFile> photos;
    QList<ListedFile> attachments;
    QHash<QString, QString> thumbnails; // photo path -> thumbnail file name, for those made
    GroupInfoListing info;              // the group's Group Info, when archived
    qint64 lastArchived = 0;            // newest modification among the group's files, ms since 1970
};

// Messages per file of message texts.
inline constexpr int kTextChunk = 500;

// Where the index's files lie below the archive root.
QStringList indexPagesFolder();                          // .brindle/pages
QStringList groupPagesFolder(const QString &groupFolder); // .brindle/pages/GROUP
QStringList thumbnailsFolder(const QString &groupFolder); // .brindle/thumbnails/GROUP
QString textChunkName(int chunk);                         // "0003.js"

// root/index.html: the groups with their counts and the date each was last
// archived, and the search box.
QByteArray archivePage(const QList<GroupListing> &groups);
// The group's page: message list, threads, files, photo albums, attachments, Group Info.
QByteArray groupPage(const GroupListing &group);
// The group's thread view.
QByteArray threadPage(const GroupListing &group);
// The group's messages as data for the pages' scripts, built a message at a time.
class MessagesScript {
public:
    MessagesScript(const QString &groupFolder, const QString &groupName);
    void add(const MessageRow &row);
    QByteArray finish();

private:
    QByteArray m_bytes;
    bool m_first = true;
};
// The texts of messages chunk * kTextChunk ... + kTextChunk - 1.
QByteArray textsScript(const QString &groupFolder, int chunk, const QHash<int, QString> &bodies);

} // namespace brindle
