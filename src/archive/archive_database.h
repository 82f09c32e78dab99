#pragma once

#include "archive/archive_scan.h"
#include "archive/group_info.h"
#include "archive/message_reader.h"
#include "archive/message_threads.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>

struct sqlite3;

namespace brindle {
class SqliteStatement;
}

namespace brindle {

// What the catalog remembers of a message file, to tell whether it changed.
struct CatalogEntry {
    qint64 id = 0;
    QString file;
    qint64 size = 0;
    qint64 modified = 0;
};

// One message as the lists show it.
struct MessageRow {
    int number = 0;
    QString file;       // relative to the archive root
    qint64 date = 0;
    QString dateText;
    QString sender;     // the name, or the address when there is no name
    QString subject;
    int thread = 0;
    int parent = 0;
    int depth = 0;
    QString problem;    // why the file could not be read; empty when it could
};

// The archive's catalog and full-text search table, one SQLite file beside the
// archive. Everything in it is derived from the archive's files and is made again
// when its layout is from another version of the program.
class ArchiveDatabase {
public:
    enum class Access { ReadOnly, ReadWrite };

    // nullptr, with the reason in error, when the file cannot be opened (or, read
    // only, does not exist or is from another version).
    static std::unique_ptr<ArchiveDatabase> open(const QString &path, Access access, QString *error);
    ~ArchiveDatabase();
    ArchiveDatabase(const ArchiveDatabase &) = delete;
    ArchiveDatabase &operator=(const ArchiveDatabase &) = delete;

    sqlite3 *handle() const { return m_db; }
    QString lastError() const;

    bool begin();
    bool commit();
    void rollback();

    // The group's id; with create, a group met for the first time is added. 0 when unknown.
    qint64 groupId(const QString &name, bool create);

    QHash<int, CatalogEntry> catalog(qint64 group);
    // Adds or replaces a message (replacedId: its old row, 0 for a new one) and its
    // search text. A message that could not be read (message null) is kept with its
    // problem, so it is not read again until its file changes, and has no search text.
    bool storeMessage(qint64 group, int number, qint64 replacedId, const StoredFile &file, const ArchivedMessage *message,
                      const QString &problem);
    bool removeMessage(qint64 id);
    // The group's links in the search, replacing those it had (one transaction).
    bool replaceLinks(const QString &group, const QList<InfoLink> &links);

    // What threading needs of the group's messages, and where they are now (stored).
    QList<ThreadInput> threadInputs(qint64 group, QHash<int, ThreadPlace> &stored);
    // Writes the places that differ from the stored ones.
    bool storeThreadPlaces(qint64 group, const QHash<int, ThreadPlace> &places, const QHash<int, ThreadPlace> &stored);

    // Hands the group's messages to visit, one at a time, in number order.
    bool visitMessages(qint64 group, const std::function<void(const MessageRow &)> &visit);
    // Body texts of the group's messages numbered first to last.
    QHash<int, QString> bodies(qint64 group, int first, int last);

    // The hash of what was last written to an output file of the index (empty when none).
    QByteArray outputHash(const QString &path);
    bool storeOutputHash(const QString &path, const QByteArray &hash);

private:
    explicit ArchiveDatabase(sqlite3 *db);
    bool createSchema(QString *error);
    // A statement prepared once per connection and made ready for another run.
    SqliteStatement &statement(const char *sql);

    sqlite3 *m_db = nullptr;
    std::map<const char *, std::unique_ptr<SqliteStatement>> m_statements;
};

// Where an archive keeps what the program derives from it: root/.brindle.
QString archiveWorkFolderName();
// The search database of an archive: root/.brindle/search.sqlite3.
QString searchDatabasePath(const QString &root);

} // namespace brindle
