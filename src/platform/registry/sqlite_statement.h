#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace brindle {

// One prepared SQLite statement, finalized when it goes out of scope.
// Bind indexes start at 1, column indexes at 0, as in SQLite.
class SqliteStatement {
public:
    SqliteStatement(sqlite3 *db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool isPrepared() const { return m_stmt != nullptr; }
    // The result code of preparing, or of the last step().
    int code() const { return m_code; }

    SqliteStatement &bind(int index, qint64 number);
    SqliteStatement &bind(int index, const QString &text);
    SqliteStatement &bindBlob(int index, const QByteArray &bytes);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Makes the statement ready to run again, with no values bound.
    void reset();
    // Steps until done; true when no error occurred.
    bool run();

    qint64 integer(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_code = 0;
};

// Runs SQL text without results; returns the SQLite result code.
int sqliteExec(sqlite3 *db, const char *sql);

// The connection's last error message, for the log.
QString sqliteError(sqlite3 *db);

} // namespace brindle
