/*
 * Keeps registry keys and values in a SQLite database. Every public call takes the one mutex, so
 * calls on one Registry run one at a time. Reads use a RegistryTables view directly. Changes go
 * through transaction, which wraps the body in BEGIN IMMEDIATE and COMMIT and rolls back when the
 * body or the commit fails. Key paths are backslash-separated and become name lists through
 * keyParts.
 */
#include "platform/registry/registry.h"

#include "common/app_folders.h"
#include "common/log.h"
#include "platform/registry/registry_file.h"
#include "platform/registry/registry_tables.h"
#include "platform/registry/sqlite_statement.h"

#include <sqlite3.h>

#include <mutex>

namespace brindle {

static QStringList keyParts(const QString &key)
{
    // Empty parts are dropped, so "\A\\B\" and "A\B" both give ["A", "B"]; an empty path gives no
    // parts.
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

struct Registry::Impl {
    QString path;
    RegistryConnection connection;
    mutable std::mutex mutex;

    // A new view on each call over the shared connection; callers hold mutex while they use it.
    RegistryTables tables() const { return RegistryTables(connection.db); }

    // Runs body inside one write transaction; logs and rolls back on failure.
    template <typename Body>
    bool transaction(const char *what, Body &&body)
    {
        std::lock_guard lock(mutex);
        sqlite3 *db = connection.db;
        // IMMEDIATE takes SQLite's write lock at once, so no other connection can write between
        // the body's reads and its writes.
        bool ok = sqliteExec(db, "BEGIN IMMEDIATE") == SQLITE_OK;
        if (ok) {
            RegistryTables tables(db);
            // COMMIT runs only when body returns true; a false body or a failed commit is rolled
            // back.
            ok = body(tables) && sqliteExec(db, "COMMIT") == SQLITE_OK;
            if (!ok)
                sqliteExec(db, "ROLLBACK");
        }
        if (!ok)
            log(QStringLiteral("Registry %1 failed: %2").arg(QLatin1String(what), sqliteError(db)));
        return ok;
    }
};

QString Registry::defaultFilePath()
{
    return configFolder() + QStringLiteral("brindle/registry.sqlite3");
}

Registry::Registry(const QString &filePath) : m_m(std::make_unique<Impl>())
{
    m_m->path = filePath;
    m_m->connection = openRegistryFile(filePath);
}

Registry::~Registry()
{
    sqlite3_close(m_m->connection.db);
}

QString Registry::filePath() const
{
    return m_m->path;
}

bool Registry::isPersistent() const
{
    return m_m->connection.persistent;
}

std::optional<RegistryValue> Registry::read(const QString &key, const QString &name) const
{
    std::lock_guard lock(m_m->mutex);
    const RegistryTables tables = m_m->tables();
    const auto id = tables.findKey(keyParts(key));
    // A missing key reads as no value, just like a missing name.
    return id ? tables.readValue(*id, name) : std::nullopt;
}

bool Registry::keyExists(const QString &key) const
{
    std::lock_guard lock(m_m->mutex);
    return m_m->tables().findKey(keyParts(key)).has_value();
}

QStringList Registry::valueNames(const QString &key) const
{
    std::lock_guard lock(m_m->mutex);
    const RegistryTables tables = m_m->tables();
    const auto id = tables.findKey(keyParts(key));
    return id ? tables.valueNames(*id) : QStringList();
}

QStringList Registry::keyNames(const QString &key) const
{
    std::lock_guard lock(m_m->mutex);
    const RegistryTables tables = m_m->tables();
    const auto id = tables.findKey(keyParts(key));
    return id ? tables.keyNames(*id) : QStringList();
}

bool Registry::write(const QString &key, const QString &name, const RegistryValue &value)
{
    return m_m->transaction("write", [&](RegistryTables &tables) {
        const auto id = tables.makeKey(keyParts(key));
        return id && tables.writeValue(*id, name, value);
    });
}

bool Registry::modify(const QString &key, const QString &name, const Change &change)
{
    return m_m->transaction("write", [&](RegistryTables &tables) {
        const auto id = tables.findKey(keyParts(key));
        // change receives the current value, or nullopt when the key or value is missing.
        // Returning nullopt writes nothing and still succeeds. The read and the write share one
        // transaction, so no other write can come between them.
        const auto next = change(id ? tables.readValue(*id, name) : std::nullopt);
        if (!next)
            return true;
        // The key is created only when change asks for a write.
        const auto made = id ? id : tables.makeKey(keyParts(key));
        return made && tables.writeValue(*made, name, *next);
    });
}

bool Registry::replaceValues(const QString &key, const QList<std::pair<QString, RegistryValue>> &values)
{
    return m_m->transaction("write", [&](RegistryTables &tables) {
        const auto id = tables.makeKey(keyParts(key));
        // Clearing first removes every name that values lacks; any failed write rolls the whole
        // replacement back.
        if (!id || !tables.clearValues(*id))
            return false;
        for (const auto &[name, value] : values) {
            if (!tables.writeValue(*id, name, value))
                return false;
        }
        return true;
    });
}

bool Registry::createKey(const QString &key)
{
    return m_m->transaction("key creation", [&](RegistryTables &tables) {
        return tables.makeKey(keyParts(key)).has_value();
    });
}

bool Registry::deleteValue(const QString &key, const QString &name)
{
    return m_m->transaction("delete", [&](RegistryTables &tables) {
        const auto id = tables.findKey(keyParts(key));
        // Deleting from a key that does not exist counts as success.
        return !id || tables.deleteValue(*id, name);
    });
}

bool Registry::deleteKey(const QString &key)
{
    const QStringList parts = keyParts(key);
    // A path without parts is refused before any transaction starts.
    if (parts.isEmpty())
        return false;
    return m_m->transaction("key deletion", [&](RegistryTables &tables) {
        const auto id = tables.findKey(parts);
        return !id || tables.deleteKey(*id);
    });
}

} // namespace brindle
