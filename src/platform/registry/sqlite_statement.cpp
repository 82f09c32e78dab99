/*
 * Thin wrappers over the SQLite C API. SqliteStatement prepares one statement, binds its
 * parameters, steps it and reads columns. When preparing fails, it keeps the error code, every
 * later bind does nothing and every step returns that code. Callers can therefore chain calls and
 * check one result at the end.
 */
#include "platform/registry/sqlite_statement.h"

#include <sqlite3.h>

namespace brindle {

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql)
{
    // On failure, m_code keeps the prepare error, which step() and code() then report.
    m_code = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    if (m_code != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement &SqliteStatement::bind(int index, qint64 number)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, number);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QString &text)
{
    if (m_stmt) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because utf8 is destroyed
        // when this block ends.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

SqliteStatement &SqliteStatement::bindBlob(int index, const QByteArray &bytes)
{
    // A zero-length blob must stay a blob, not NULL: bind a valid pointer.
    static const char empty = 0;
    if (m_stmt)
        sqlite3_bind_blob(m_stmt, index, bytes.isEmpty() ? &empty : bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

int SqliteStatement::step()
{
    if (!m_stmt)
        return m_code;
    m_code = sqlite3_step(m_stmt);
    return m_code;
}

void SqliteStatement::reset()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    // Clearing the bindings sets every parameter back to NULL, so a reused statement cannot carry
    // old values.
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::run()
{
    int rc = step();
    // Rows are stepped past and discarded. Any final result other than SQLITE_DONE counts as a
    // failure, a busy timeout included.
    while (rc == SQLITE_ROW)
        rc = step();
    return rc == SQLITE_DONE;
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString SqliteStatement::text(int column) const
{
    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is that of the
    // UTF-8 text.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArray SqliteStatement::blob(int column) const
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(bytes, sqlite3_column_bytes(m_stmt, column));
}

int sqliteExec(sqlite3 *db, const char *sql)
{
    // The SQL text may hold several statements separated by semicolons. Error messages are not
    // returned here; sqliteError reads the last one.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

QString sqliteError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace brindle
