#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace brindle {

class ArchiveDatabase;
class ArchiveScan;
class OutputWriter;
struct GroupFolders;
struct GroupListing;

// What an update of the index did.
struct IndexReport {
    bool ok = false;
    QString error;        // why nothing was indexed (not an archive, no room for the index...)
    QString indexPage;    // root/index.html
    int groups = 0;
    int messages = 0;     // messages the index holds
    int read = 0;         // message files read this time (new or changed)
    int removed = 0;      // messages whose files are gone
    int written = 0;      // index files written this time
    QStringList problems; // files that could not be read, pages that could not be written
};

// Brings an archive's offline index and search database up to date: root/index.html,
// and below root/.brindle the group pages, their data, the thumbnails and the search
// database. Only message files that are new or changed since the last update are
// read, and only index files whose content changed are written. Nothing is written
// when the folder is not an archive. Runs in the calling thread; no display needed.
class ArchiveIndexer {
public:
    explicit ArchiveIndexer(QString root);

    // Called with a line for the user as each group is done.
    void setProgress(std::function<void(const QString &)> progress) { m_progress = std::move(progress); }

    IndexReport update();

private:
    GroupListing indexGroup(const ArchiveScan &scan, const GroupFolders &group, ArchiveDatabase &database,
                            OutputWriter &writer, IndexReport &report);
    bool updateMessages(const GroupFolders &group, qint64 groupId, ArchiveDatabase &database, QSet<int> &changed,
                        qint64 &newest, IndexReport &report);

    QString m_root;
    std::function<void(const QString &)> m_progress;
};

} // namespace brindle
