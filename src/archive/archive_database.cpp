/*
 * Wraps one SQLite connection to an archive's search index. open creates or checks the schema
 * after registering the brindle_words tokenizer that the full-text tables use. The methods then
 * store and read messages with their full-text rows, Group Info links, thread places and output
 * hashes. Statements that recur are prepared once and cached; the others are prepared on each
 * call. storeMessage and removeMessage do not open a transaction of their own, so a caller
 * brackets them with begin and commit; replaceLinks runs its own.
 */
#include "archive/archive_database.h"

#include "archive/search_tokenizer.h"
#include "common/log.h"
#include "platform/registry/sqlite_statement.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace brindle {

namespace {

// Raised whenever the tables change; an older file is made anew.
constexpr int kSchemaVersion = 2;

// A message's full-text row uses messages.id as its rowid, which storeMessage sets and
// removeMessage relies on. Group names are unique without regard to case. The UNINDEXED link
// columns are stored but not searched.
const char kSchema[] = R"(
CREATE TABLE groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE);
CREATE TABLE messages(
    id INTEGER PRIMARY KEY,
    group_id INTEGER NOT NULL,
    number INTEGER NOT NULL,
    file TEXT NOT NULL,
    size INTEGER NOT NULL,
    modified INTEGER NOT NULL,
    date INTEGER NOT NULL DEFAULT 0,
    date_text TEXT NOT NULL DEFAULT '',
    sender TEXT NOT NULL DEFAULT '',
    subject TEXT NOT NULL DEFAULT '',
    message_id TEXT NOT NULL DEFAULT '',
    refs TEXT NOT NULL DEFAULT '',
    thread INTEGER NOT NULL DEFAULT 0,
    parent INTEGER NOT NULL DEFAULT 0,
    depth INTEGER NOT NULL DEFAULT 0,
    problem TEXT NOT NULL DEFAULT '',
    UNIQUE(group_id, number));
CREATE TABLE outputs(path TEXT PRIMARY KEY, hash BLOB NOT NULL);
CREATE VIRTUAL TABLE message_text USING fts5(subject, sender, body, tokenize='brindle_words');
CREATE VIRTUAL TABLE link_text USING fts5(title, description, group_name UNINDEXED, address UNINDEXED,
                                          poster UNINDEXED, date UNINDEXED, folder UNINDEXED, tokenize='brindle_words');
)";

// Falls back to the address when there is no name.
QString senderOf(const MailSummary &summary)
{
    return summary.senderName.isEmpty() ? summary.senderAddress : summary.senderName;
}

} // namespace

QString archiveWorkFolderName()
{
    return QStringLiteral(".brindle");
}

// "/a/b/" gives "/a/b/.brindle/search.sqlite3": cleaning first drops the trailing slash.
QString searchDatabasePath(const QString &root)
{
    return QDir::cleanPath(root) + QLatin1Char('/') + archiveWorkFolderName() + QStringLiteral("/search.sqlite3");
}

ArchiveDatabase::ArchiveDatabase(sqlite3 *db)
    : m_db(db)
{
}

ArchiveDatabase::~ArchiveDatabase()
{
    // The cached statements are finalized before the connection is closed.
    m_statements.clear();
    sqlite3_close_v2(m_db);
}

// The cache is keyed by the pointer, not the text, so callers pass string literals. The reset
// happens before each hand-out, so a caller always gets a statement ready to bind and step.
SqliteStatement &ArchiveDatabase::statement(const char *sql)
{
    std::unique_ptr<SqliteStatement> &prepared = m_statements[sql];
    if (!prepared)
        prepared = std::make_unique<SqliteStatement>(m_db, sql);
    prepared->reset();
    return *prepared;
}

std::unique_ptr<ArchiveDatabase> ArchiveDatabase::open(const QString &path, Access access, QString *error)
{
    // Writes the reason only when the caller asked for one, and returns null.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return nullptr;
    };
    const bool readOnly = access == Access::ReadOnly;
    // Read-only access must not create a file, so a missing index is refused up front.
    if (readOnly && !QFile::exists(path))
        return fail(QStringLiteral("there is no search index at %1").arg(path));
    sqlite3 *db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // NOMUTEX leaves SQLite's per-connection locking off, so this connection must not be used from
    // two threads at once.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // The message is read before closing; SQLite may hand back a handle even when the open
        // fails, so it is closed here.
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        return fail(QStringLiteral("cannot open %1: %2").arg(path, why));
    }
    // From here on, an early return closes the connection through the destructor.
    std::unique_ptr<ArchiveDatabase> database(new ArchiveDatabase(db));
    // Waits up to 10 seconds for a lock held by another connection instead of failing at once.
    sqlite3_busy_timeout(db, 10000);
    // A negative cache size counts kibibytes, so -16000 is about 16 MB.
    sqliteExec(db, "PRAGMA cache_size=-16000"); // 16 MB: the full-text index merges its segments in memory
    QString why;
    // Registered before the schema, because the full-text tables name the brindle_words tokenizer.
    if (!registerSearchTokenizer(db, &why))
        return fail(why);
    if (!database->createSchema(&why))
        return fail(QStringLiteral("%1: %2").arg(path, why));
    return database;
}

// A fresh file gets the tables; a file of another version is emptied and gets them
// anew (read only, that is an error).
bool ArchiveDatabase::createSchema(QString *error)
{
    // A fresh file reports version 0.
    qint64 found = 0;
    {
        // Finished before the tables are dropped: a running statement keeps them locked.
        SqliteStatement version(m_db, "PRAGMA user_version");
        if (version.step() != SQLITE_ROW) {
            *error = QStringLiteral("not a search index (%1)").arg(lastError());
            return false;
        }
        found = version.integer(0);
    }
    // The matching version needs nothing more.
    if (found == kSchemaVersion)
        return true;
    // A read-only file whose version differs, including an existing file at 0, cannot be rebuilt.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        *error = QStringLiteral("the search index is from another version; run brindle-cli index");
        return false;
    }
    // WAL is set before the tables are made; the journal mode stays with the file.
    sqliteExec(m_db, "PRAGMA journal_mode=WAL");
    // Only a file that already had tables of another version needs them dropped; a fresh file at 0
    // skips this.
    if (found != 0) {
        log(QStringLiteral("Search index of another version (%1): made anew").arg(found));
        for (const char *table : {"DROP TABLE IF EXISTS link_text", "DROP TABLE IF EXISTS message_text", "DROP TABLE IF EXISTS messages",
                                  "DROP TABLE IF EXISTS groups", "DROP TABLE IF EXISTS outputs"})
            sqliteExec(m_db, table);
    }
    // The version is set in the same transaction as the tables, so a failure rolls both back and
    // the next open tries again.
    const QByteArray setVersion = "PRAGMA user_version=" + QByteArray::number(kSchemaVersion);
    if (sqliteExec(m_db, "BEGIN") != SQLITE_OK || sqliteExec(m_db, kSchema) != SQLITE_OK
        || sqliteExec(m_db, setVersion.constData()) != SQLITE_OK || sqliteExec(m_db, "COMMIT") != SQLITE_OK) {
        *error = QStringLiteral("cannot make the search index: %1").arg(lastError());
        sqliteExec(m_db, "ROLLBACK");
        return false;
    }
    return true;
}

QString ArchiveDatabase::lastError() const
{
    return sqliteError(m_db);
}

bool ArchiveDatabase::begin()
{
    // NORMAL syncs less often inside the write transactions that begin opens.
    sqliteExec(m_db, "PRAGMA synchronous=NORMAL");
    // IMMEDIATE takes the write lock at once, so any busy wait happens here rather than partway
    // through the writes.
    return sqliteExec(m_db, "BEGIN IMMEDIATE") == SQLITE_OK;
}

bool ArchiveDatabase::commit()
{
    return sqliteExec(m_db, "COMMIT") == SQLITE_OK;
}

void ArchiveDatabase::rollback()
{
    sqliteExec(m_db, "ROLLBACK");
}

qint64 ArchiveDatabase::groupId(const QString &name, bool create)
{
    // The name column's NOCASE collation makes the lookup ignore case, so "Foo" finds a stored
    // "foo".
    SqliteStatement find(m_db, "SELECT id FROM groups WHERE name = ?1");
    find.bind(1, name);
    if (find.step() == SQLITE_ROW)
        return find.integer(0);
    // 0 stands for no group, both when none is found and when the insert fails.
    if (!create)
        return 0;
    SqliteStatement add(m_db, "INSERT INTO groups(name) VALUES(?1)");
    add.bind(1, name);
    return add.run() ? sqlite3_last_insert_rowid(m_db) : 0;
}

// Maps each message number to its row id, file, size and modified time, for the caller to compare
// with the files on disk.
QHash<int, CatalogEntry> ArchiveDatabase::catalog(qint64 group)
{
    QHash<int, CatalogEntry> entries;
    SqliteStatement select(m_db, "SELECT number, id, file, size, modified FROM messages WHERE group_id = ?1");
    select.bind(1, group);
    while (select.step() == SQLITE_ROW)
        entries.insert(int(select.integer(0)), {select.integer(1), select.text(2), select.integer(3), select.integer(4)});
    return entries;
}

bool ArchiveDatabase::storeMessage(qint64 group, int number, qint64 replacedId, const StoredFile &file,
                                   const ArchivedMessage *message, const QString &problem)
{
    // The old row and its text row go first, so the UNIQUE(group_id, number) rule lets the new row
    // in.
    if (replacedId != 0 && !removeMessage(replacedId))
        return false;
    const MailSummary empty;
    // Without a parsed message, the row keeps the file, the number and the problem, and the other
    // fields stay empty; no text row is written.
    const MailSummary &summary = message ? message->summary : empty;
    SqliteStatement &insert = statement(
        "INSERT INTO messages(group_id, number, file, size, modified, date, date_text, sender, subject, "
        "message_id, refs, problem) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    insert.bind(1, group).bind(2, number).bind(3, file.path).bind(4, file.size).bind(5, file.modified);
    insert.bind(6, summary.date).bind(7, message ? message->dateText : QString()).bind(8, senderOf(summary));
    // References are stored joined by blanks; threadInputs splits them back the same way.
    insert.bind(9, summary.subject).bind(10, summary.messageId).bind(11, summary.references.join(QLatin1Char(' ')));
    insert.bind(12, problem);
    if (!insert.run())
        return false;
    if (!message)
        return true;
    SqliteStatement &text = statement("INSERT INTO message_text(rowid, subject, sender, body) VALUES(?1, ?2, ?3, ?4)");
    // The rowid comes from the messages insert just made, which ties this text row to messages.id.
    text.bind(1, sqlite3_last_insert_rowid(m_db)).bind(2, summary.subject);
    // Name and address go into one column, so a search finds the sender by either.
    text.bind(3, summary.senderName + QLatin1Char(' ') + summary.senderAddress).bind(4, summary.body);
    return text.run();
}

bool ArchiveDatabase::replaceLinks(const QString &group, const QList<InfoLink> &links)
{
    if (!begin())
        return false;
    // All of the group's links go first, so an empty list simply clears them. The group is matched
    // exactly, without NOCASE.
    SqliteStatement &remove = statement("DELETE FROM link_text WHERE group_name = ?1");
    bool ok = remove.bind(1, group).run();
    for (const InfoLink &link : links) {
        // Stops at the first failed statement, and the whole replacement is then rolled back.
        if (!ok)
            break;
        SqliteStatement &insert = statement("INSERT INTO link_text(title, description, group_name, address, poster, date, folder) "
                                            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        insert.bind(1, link.title).bind(2, link.description).bind(3, group).bind(4, link.address);
        insert.bind(5, link.poster).bind(6, link.date).bind(7, link.folder);
        ok = insert.run();
    }
    if (!ok) {
        rollback();
        return false;
    }
    return commit();
}

bool ArchiveDatabase::removeMessage(qint64 id)
{
    // The text row goes first, while its rowid still names a live message.
    SqliteStatement &text = statement("DELETE FROM message_text WHERE rowid = ?1");
    if (!text.bind(1, id).run())
        return false;
    SqliteStatement &row = statement("DELETE FROM messages WHERE id = ?1");
    return row.bind(1, id).run();
}

// Also fills stored with each message's current thread, parent and depth, so storeThreadPlaces can
// skip the places that did not change.
QList<ThreadInput> ArchiveDatabase::threadInputs(qint64 group, QHash<int, ThreadPlace> &stored)
{
    QList<ThreadInput> inputs;
    SqliteStatement select(m_db, "SELECT number, date, message_id, refs, subject, thread, parent, depth "
                                 "FROM messages WHERE group_id = ?1");
    select.bind(1, group);
    while (select.step() == SQLITE_ROW) {
        const int number = int(select.integer(0));
        inputs.append({number, select.integer(1), select.text(2), select.text(3).split(QLatin1Char(' '), Qt::SkipEmptyParts),
                       select.text(4)});
        stored.insert(number, {int(select.integer(5)), int(select.integer(6)), int(select.integer(7))});
    }
    return inputs;
}

bool ArchiveDatabase::storeThreadPlaces(qint64 group, const QHash<int, ThreadPlace> &places,
                                        const QHash<int, ThreadPlace> &stored)
{
    SqliteStatement update(m_db, "UPDATE messages SET thread = ?3, parent = ?4, depth = ?5 WHERE group_id = ?1 AND number = ?2");
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        const ThreadPlace old = stored.value(it.key());
        // Only changed places are written, so a group whose threads stay the same costs no
        // updates.
        if (old.thread == it->thread && old.parent == it->parent && old.depth == it->depth)
            continue;
        // Reset before each rebinding, since the statement is reused across messages.
        update.reset();
        update.bind(1, group).bind(2, it.key()).bind(3, it->thread).bind(4, it->parent).bind(5, it->depth);
        if (!update.run())
            return false;
    }
    return true;
}

// Visits the rows in number order and reuses one row value for each. It returns false when
// stepping ended in an error rather than at the end.
bool ArchiveDatabase::visitMessages(qint64 group, const std::function<void(const MessageRow &)> &visit)
{
    SqliteStatement select(m_db, "SELECT number, file, date, date_text, sender, subject, thread, parent, depth, problem "
                                 "FROM messages WHERE group_id = ?1 ORDER BY number");
    select.bind(1, group);
    MessageRow row;
    while (select.step() == SQLITE_ROW) {
        row = {int(select.integer(0)), select.text(1), select.integer(2), select.text(3), select.text(4),
               select.text(5), int(select.integer(6)), int(select.integer(7)), int(select.integer(8)), select.text(9)};
        visit(row);
    }
    return select.code() == SQLITE_DONE;
}

// The range is inclusive at both ends. Messages stored without a text row are absent from the
// result.
QHash<int, QString> ArchiveDatabase::bodies(qint64 group, int first, int last)
{
    QHash<int, QString> texts;
    SqliteStatement select(m_db, "SELECT m.number, t.body FROM messages m JOIN message_text t ON t.rowid = m.id "
                                 "WHERE m.group_id = ?1 AND m.number BETWEEN ?2 AND ?3");
    select.bind(1, group).bind(2, first).bind(3, last);
    while (select.step() == SQLITE_ROW)
        texts.insert(int(select.integer(0)), select.text(1));
    return texts;
}

QByteArray ArchiveDatabase::outputHash(const QString &path)
{
    SqliteStatement &select = statement("SELECT hash FROM outputs WHERE path = ?1");
    select.bind(1, path);
    // An unknown path gives an empty array.
    return select.step() == SQLITE_ROW ? select.blob(0) : QByteArray();
}

bool ArchiveDatabase::storeOutputHash(const QString &path, const QByteArray &hash)
{
    // The path is the primary key, so a second store for a path replaces its hash.
    SqliteStatement &upsert = statement("INSERT OR REPLACE INTO outputs(path, hash) VALUES(?1, ?2)");
    upsert.bind(1, path).bindBlob(2, hash);
    return upsert.run();
}

} // namespace brindle
