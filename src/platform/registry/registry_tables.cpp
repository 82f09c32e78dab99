/*
 * Maps registry keys and values onto two tables: reg_key, a tree linked through parent ids, and
 * reg_value, whose rows belong to a key id. Each call prepares its own SqliteStatement. Lookups go
 * through the folded column, so "Software" and "SOFTWARE" find the same row, while the name column
 * keeps the spelling of the first insert. Key paths are resolved one part at a time from the root,
 * id 1, whose parent is NULL.
 */
#include "platform/registry/registry_tables.h"

#include "platform/registry/sqlite_statement.h"

#include <sqlite3.h>

namespace brindle {

static QString folded(const QString &name)
{
    // The folded form is both stored and looked up, so both must come from this one function.
    return name.toCaseFolded();
}

bool RegistryTables::createSchema(sqlite3 *db)
{
    // UNIQUE on (parent, folded) and on (key, folded) makes names unique without regard to case,
    // and the ON CONFLICT clauses in makeKey and writeValue rely on it. The root row is inserted
    // with the fixed id 1 and OR IGNORE, so running the schema again on an existing file adds
    // nothing.
    static const char schema[] =
        "CREATE TABLE IF NOT EXISTS reg_key("
        " id INTEGER PRIMARY KEY,"
        " parent INTEGER REFERENCES reg_key(id),"
        " name TEXT NOT NULL,"
        " folded TEXT NOT NULL,"
        " UNIQUE(parent, folded));"
        "CREATE TABLE IF NOT EXISTS reg_value("
        " id INTEGER PRIMARY KEY,"
        " key INTEGER NOT NULL REFERENCES reg_key(id),"
        " name TEXT NOT NULL,"
        " folded TEXT NOT NULL,"
        " type INTEGER NOT NULL,"
        " data BLOB NOT NULL,"
        " UNIQUE(key, folded));"
        "INSERT OR IGNORE INTO reg_key(id, parent, name, folded)"
        " VALUES(1, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user');";
    return sqliteExec(db, schema) == SQLITE_OK;
}

bool RegistryTables::hasSchema(sqlite3 *db)
{
    // Preparing fails when a table or column is missing, and the root row must also exist. LIMIT 0
    // lets the value query run without reading a row, so its run() only checks that it executes.
    SqliteStatement keys(db, "SELECT id, parent, name, folded FROM reg_key WHERE id = 1");
    SqliteStatement values(db, "SELECT id, key, name, folded, type, data FROM reg_value LIMIT 0");
    return keys.isPrepared() && values.isPrepared() && keys.step() == SQLITE_ROW && values.run();
}

std::optional<qint64> RegistryTables::childKey(qint64 parent, const QString &name) const
{
    // parent = ? never matches the root's NULL parent, so the root is never found as a child.
    SqliteStatement find(m_db, "SELECT id FROM reg_key WHERE parent = ? AND folded = ?");
    find.bind(1, parent).bind(2, folded(name));
    if (find.step() != SQLITE_ROW)
        return std::nullopt;
    return find.integer(0);
}

std::optional<qint64> RegistryTables::findKey(const QStringList &parts) const
{
    // An empty list of parts resolves to the root itself.
    std::optional<qint64> key = kRootKey;
    for (const QString &part : parts) {
        key = childKey(*key, part);
        if (!key)
            return std::nullopt;
    }
    return key;
}

std::optional<qint64> RegistryTables::makeKey(const QStringList &parts)
{
    std::optional<qint64> key = kRootKey;
    for (const QString &part : parts) {
        // DO NOTHING on a clash keeps the existing row and its first spelling, and the id is then
        // looked up whether the row is new or old. For example, making ["software", "Brindle2"]
        // when "Software" exists reuses that key and creates only "Brindle2" below it.
        SqliteStatement insert(m_db, "INSERT INTO reg_key(parent, name, folded) VALUES(?, ?, ?)"
                                     " ON CONFLICT(parent, folded) DO NOTHING");
        insert.bind(1, *key).bind(2, part).bind(3, folded(part));
        // A failure here leaves keys already made for earlier parts in place; the caller's
        // transaction decides whether they stay.
        if (!insert.run())
            return std::nullopt;
        key = childKey(*key, part);
        if (!key)
            return std::nullopt;
    }
    return key;
}

std::optional<RegistryValue> RegistryTables::readValue(qint64 key, const QString &name) const
{
    SqliteStatement read(m_db, "SELECT type, data FROM reg_value WHERE key = ? AND folded = ?");
    read.bind(1, key).bind(2, folded(name));
    if (read.step() != SQLITE_ROW)
        return std::nullopt;
    return RegistryValue{RegistryType(read.integer(0)), read.blob(1)};
}

bool RegistryTables::writeValue(qint64 key, const QString &name, const RegistryValue &value)
{
    SqliteStatement write(m_db, "INSERT INTO reg_value(key, name, folded, type, data) VALUES(?, ?, ?, ?, ?)"
                                " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
    write.bind(1, key).bind(2, name).bind(3, folded(name)).bind(4, qint64(value.type)).bindBlob(5, value.data);
    return write.run();
}

bool RegistryTables::deleteValue(qint64 key, const QString &name)
{
    SqliteStatement remove(m_db, "DELETE FROM reg_value WHERE key = ? AND folded = ?");
    remove.bind(1, key).bind(2, folded(name));
    // Deleting a missing value still runs to SQLITE_DONE, so it returns true.
    return remove.run();
}

bool RegistryTables::clearValues(qint64 key)
{
    SqliteStatement remove(m_db, "DELETE FROM reg_value WHERE key = ?");
    remove.bind(1, key);
    return remove.run();
}

bool RegistryTables::deleteKey(qint64 key)
{
    // The recursive part collects the given id and then, level by level through parent, every key
    // below it.
    static const char below[] =
        "WITH RECURSIVE tree(id) AS (SELECT ?"
        " UNION ALL SELECT reg_key.id FROM reg_key JOIN tree ON reg_key.parent = tree.id) ";
    // Values are deleted first: with foreign keys enforced, deleting keys that values still refer
    // to would fail.
    SqliteStatement values(m_db, (QByteArray(below) + "DELETE FROM reg_value WHERE key IN tree").constData());
    values.bind(1, key);
    SqliteStatement keys(m_db, (QByteArray(below) + "DELETE FROM reg_key WHERE id IN tree").constData());
    keys.bind(1, key);
    // When deleting the values fails, the keys are not touched. A failure after that point is left
    // to the caller's transaction.
    return values.run() && keys.run();
}

// Binds the key to the statement's only parameter and collects column 0 of every row; used by both
// name lists.
static QStringList names(sqlite3 *db, const char *sql, qint64 key)
{
    SqliteStatement list(db, sql);
    list.bind(1, key);
    QStringList names;
    while (list.step() == SQLITE_ROW)
        names.append(list.text(0));
    return names;
}

QStringList RegistryTables::valueNames(qint64 key) const
{
    return names(m_db, "SELECT name FROM reg_value WHERE key = ? ORDER BY id", key);
}

QStringList RegistryTables::keyNames(qint64 key) const
{
    return names(m_db, "SELECT name FROM reg_key WHERE parent = ? ORDER BY id", key);
}

} // namespace brindle
