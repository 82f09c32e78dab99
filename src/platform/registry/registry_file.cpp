/*
 * Opens the registry's SQLite file and keeps the program working when the file is bad.
 * openRegistryFile calls tryOpen, which prepares the file's folder and mode, opens the file and
 * runs configure. tryOpen sorts each failure by its SQLite code into Damaged (the contents are
 * suspect) or Failed (the file could not be reached). A damaged file is renamed by moveAside, a
 * new file is opened in its place, and salvage copies into it what the old file still yields. When
 * no usable file results, an in-memory database with the same schema is returned and marked not
 * persistent.
 */
#include "platform/registry/registry_file.h"

#include "common/log.h"
#include "platform/registry/registry_tables.h"
#include "platform/registry/sqlite_statement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle {

namespace {

// How long a connection waits on a lock held by another connection (another thread, Registry
// object or process sharing the file) before a call reports SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 10000;

enum class Outcome { Ok, Damaged, Failed };

// Codes that say nothing about the file's contents: the file is left alone.
bool isTransient(int code)
{
    // Extended result codes carry the primary code in the low byte, so for example
    // SQLITE_IOERR_READ is matched as SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
        return true;
    default:
        return false;
    }
}

// Any code not listed as transient counts as damage, which makes openRegistryFile move the file
// aside.
Outcome classify(int code)
{
    return isTransient(code) ? Outcome::Failed : Outcome::Damaged;
}

// Makes sure the folder exists and the file, new or old, is readable by its owner only.
void prepareFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the create fail when the file exists, so a new file has mode 0600 from its
    // first moment and an existing file is never truncated.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // An existing regular file with any other permission bits is narrowed to 0600. A failing stat
    // or chmod is ignored, and sqlite3_open_v2 then reports whatever is wrong.
    struct stat info {};
    if (::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0777) != 0600)
        ::chmod(native.constData(), 0600);
}

Outcome configure(sqlite3 *db, QString *why)
{
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    int rc = sqliteExec(db, "PRAGMA journal_mode=WAL");
    // A transient failure to switch to WAL is tolerated, and the file is used in its current
    // journal mode. Any other failure means the file is damaged.
    if (rc != SQLITE_OK && !isTransient(rc)) {
        *why = sqliteError(db);
        return Outcome::Damaged;
    }
    // FULL: a write is on the disk when it returns, as Registry promises; settings
    // are written seldom enough for the cost not to matter.
    sqliteExec(db, "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON");
    // The schema is only created on a writable connection. On a read-only one, the hasSchema check
    // below decides whether the file is usable.
    if (!sqlite3_db_readonly(db, "main") && !RegistryTables::createSchema(db)) {
        *why = sqliteError(db);
        return classify(sqlite3_errcode(db));
    }
    // quick_check returns a single row "ok" when the file is sound. Otherwise it returns the first
    // problem found, which becomes the reason in the log.
    SqliteStatement check(db, "PRAGMA quick_check");
    if (check.step() != SQLITE_ROW) {
        *why = sqliteError(db);
        return classify(check.code());
    }
    if (check.text(0) != QLatin1String("ok")) {
        *why = check.text(0);
        return Outcome::Damaged;
    }
    // A sound SQLite file that lacks the registry tables or the root row is treated like a damaged
    // one and moved aside.
    if (!RegistryTables::hasSchema(db)) {
        *why = QStringLiteral("not a settings store");
        return Outcome::Damaged;
    }
    return Outcome::Ok;
}

Outcome tryOpen(const QString &path, sqlite3 **db, QString *why)
{
    prepareFile(path);
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Outcome outcome = Outcome::Ok;
    if (rc != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errstr(rc));
        outcome = classify(rc);
    } else {
        outcome = configure(*db, why);
    }
    // sqlite3_open_v2 may hand back a handle even when it fails, so this close covers both failure
    // paths. Closing a null handle does nothing.
    if (outcome != Outcome::Ok) {
        sqlite3_close(*db);
        *db = nullptr;
    }
    return outcome;
}

// Renames the file and its companions; returns the new name, empty when it failed.
QString moveAside(const QString &path)
{
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    // The aside name is path + ".corrupt-<stamp>". When that name is taken, "-2", "-3" and so on
    // are appended until a free name is found.
    const QString base = path + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    // Only a failed rename of the main file counts. The -wal and -shm files follow under the same
    // new name when present, so commits not yet merged stay with the old file for salvage; their
    // rename errors are ignored.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return {};
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString from = path + QLatin1String(suffix);
        if (QFileInfo::exists(from))
            std::rename(QFile::encodeName(from).constData(), QFile::encodeName(aside + QLatin1String(suffix)).constData());
    }
    return aside;
}

// Copies every key and value that still reads from the old file; stops a table at
// its first unreadable row. Returns the number of values copied.
int salvage(const QString &oldPath, sqlite3 *db)
{
    sqlite3 *old = nullptr;
    // The old file is opened read-only, so salvage never changes it. On failure, the handle
    // sqlite3_open_v2 may still have allocated is closed.
    if (sqlite3_open_v2(QFile::encodeName(oldPath).constData(), &old, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(old);
        return 0;
    }
    // paths maps each key id to its list of names below the root, with the root mapped to an empty
    // list. Keys are read in id order, so a key is kept only when its parent was kept before it. A
    // key whose parent is missing or has a larger id is dropped, together with its values.
    QHash<qint64, QStringList> paths{{RegistryTables::kRootKey, {}}};
    QList<qint64> keyOrder;
    {
        // NOT INDEXED makes the rows come from the table itself rather than through an index.
        SqliteStatement keys(old, "SELECT id, parent, name FROM reg_key NOT INDEXED ORDER BY id");
        while (keys.step() == SQLITE_ROW) {
            const auto parent = paths.constFind(keys.integer(1));
            if (parent != paths.constEnd() && keys.integer(0) != RegistryTables::kRootKey) {
                paths.insert(keys.integer(0), *parent + QStringList{keys.text(2)});
                keyOrder.append(keys.integer(0));
            }
        }
    }
    RegistryTables tables(db);
    int copied = 0;
    // All copying is one transaction on the new file. Either everything copied is committed, or
    // after a failed commit nothing is, and the count is reported as 0.
    sqliteExec(db, "BEGIN IMMEDIATE");
    // Creating keys in the old id order keeps their enumeration order, including keys that hold no
    // values.
    for (qint64 id : keyOrder)
        tables.makeKey(paths.value(id));
    {
        SqliteStatement values(old, "SELECT key, name, type, data FROM reg_value NOT INDEXED ORDER BY id");
        while (values.step() == SQLITE_ROW) {
            const auto path = paths.constFind(values.integer(0));
            if (path == paths.constEnd())
                continue;
            // makeKey finds the key created above and returns its id in the new file, which may
            // differ from the old id.
            const auto key = tables.makeKey(*path);
            // A value whose key cannot be made, or which fails to write, is skipped and not
            // counted.
            if (key && tables.writeValue(*key, values.text(1), {RegistryType(values.integer(2)), values.blob(3)}))
                ++copied;
        }
    }
    if (sqliteExec(db, "COMMIT") != SQLITE_OK) {
        sqliteExec(db, "ROLLBACK");
        copied = 0;
    }
    sqlite3_close(old);
    return copied;
}

sqlite3 *openInMemory()
{
    sqlite3 *db = nullptr;
    // Errors are not checked on this fallback connection, and its contents are lost when the
    // program ends.
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    RegistryTables::createSchema(db);
    return db;
}

} // namespace

RegistryConnection openRegistryFile(const QString &path)
{
    sqlite3 *db = nullptr;
    QString why;
    Outcome outcome = tryOpen(path, &db, &why);
    // Only Damaged leads to moving the file. A Failed file (locked or unreachable) stays in place
    // untouched.
    if (outcome == Outcome::Damaged) {
        const QString aside = moveAside(path);
        if (aside.isEmpty()) {
            // A file that cannot be renamed is neither replaced nor opened again, so the registry
            // falls back to memory.
            outcome = Outcome::Failed;
        } else {
            notice(QStringLiteral("Settings store %1 is damaged (%2); moved it to %3 and started a new one").arg(path, why, aside));
            // This second tryOpen creates a new empty file at the same path. If that also fails,
            // nothing more is moved and the memory fallback follows.
            outcome = tryOpen(path, &db, &why);
            if (outcome == Outcome::Ok)
                log(QStringLiteral("Recovered %1 values from %2").arg(salvage(aside, db)).arg(aside));
        }
    }
    if (outcome != Outcome::Ok) {
        notice(QStringLiteral("Settings store %1 cannot be used (%2); settings are kept in memory until the program ends").arg(path, why));
        return {openInMemory(), false};
    }
    return {db, true};
}

} // namespace brindle
