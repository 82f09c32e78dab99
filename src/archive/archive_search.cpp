/*
 * Runs full-text searches on the archive's search database. searchExpression turns what the user
 * typed into an FTS5 expression of quoted terms. open wraps a read-only ArchiveDatabase, and
 * because the constructor is private it is the only way to get an ArchiveSearch. find first counts
 * the matches up to a cap, uses that count to choose between ranked and newest-first order, and
 * then reads the hits. findLinks runs one ranked query on the link_text table.
 */
#include "archive/archive_search.h"

#include "archive/archive_database.h"
#include "platform/registry/sqlite_statement.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace brindle {

namespace {

// Most matches still sorted by rank; with more, or with a capped count, find orders by rowid
// instead. E.g. 1800 matches are ranked, 2500 are not.
constexpr int kRankedMatches = 2000;

QString quoted(QString text)
{
    // Wraps text in double quotes, doubling any quote inside: a"b becomes "a""b".
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

QString searchExpression(const QString &query)
{
    // Group 1 takes a phrase between quotes, group 2 any run of non-space; an unclosed quote falls
    // to group 2, so "abc yields the word "abc, whose quote is removed below.
    static const QRegularExpression term(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    QStringList terms;
    for (auto it = term.globalMatch(query); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString text = match.hasCaptured(1) ? match.captured(1).simplified() : match.captured(2);
        // Only a bare word can be a prefix: ab* gives "ab"*, while a quoted "new york*" gives "new
        // york" with its stars chopped and no prefix.
        const bool prefix = !match.hasCaptured(1) && text.endsWith(QLatin1Char('*'));
        while (text.endsWith(QLatin1Char('*')))
            text.chop(1);
        // remove strips stray quotes from text itself; a term left blank, such as * or "", adds
        // nothing.
        if (text.remove(QLatin1Char('"')).trimmed().isEmpty())
            continue;
        terms.append(quoted(text) + (prefix ? QStringLiteral("*") : QString()));
    }
    // Terms separated by spaces, which FTS5 reads as all of them required.
    return terms.join(QLatin1Char(' '));
}

ArchiveSearch::ArchiveSearch(std::unique_ptr<ArchiveDatabase> database)
    : m_database(std::move(database))
{
}

ArchiveSearch::~ArchiveSearch() = default;

std::unique_ptr<ArchiveSearch> ArchiveSearch::open(const QString &root, QString *error)
{
    std::unique_ptr<ArchiveDatabase> database =
        ArchiveDatabase::open(searchDatabasePath(root), ArchiveDatabase::Access::ReadOnly, error);
    if (!database)
        return nullptr;
    return std::unique_ptr<ArchiveSearch>(new ArchiveSearch(std::move(database)));
}

SearchResults ArchiveSearch::find(const QString &query, const QString &group, int limit) const
{
    SearchResults results;
    const QString expression = searchExpression(query);
    if (expression.isEmpty()) {
        results.error = QStringLiteral("the query holds no word to search for");
        return results;
    }
    sqlite3 *db = m_database->handle();
    // Shared by the count and the select so both see the same matches; an empty group binds '' and
    // lets every group through.
    const char *filter = " FROM message_text JOIN messages m ON m.id = message_text.rowid JOIN groups g ON g.id = m.group_id "
                         "WHERE message_text MATCH ?1 AND (?2 = '' OR g.name = ?2)";
    // Counting stops past kCountedMatches, so a word in every message costs no more than a rare one.
    const QByteArray count = QByteArray("SELECT count(*) FROM (SELECT 1") + filter + " LIMIT " + QByteArray::number(kCountedMatches + 1) + ")";
    // The inner LIMIT lets one row past the cap through, so 5001 counted rows mean more than
    // kCountedMatches: total becomes 5000 and moreThanCounted true.
    SqliteStatement total(db, count.constData());
    total.bind(1, expression).bind(2, group.trimmed());
    if (total.step() != SQLITE_ROW) {
        results.error = QStringLiteral("the search failed: %1").arg(m_database->lastError());
        return results;
    }
    results.total = int(std::min<qint64>(total.integer(0), kCountedMatches));
    results.moreThanCounted = total.integer(0) > kCountedMatches;
    // Ranking reads every match's statistics; past a few thousand matches the
    // newest messages come first instead, which needs no sorting.
    const char *order = results.total <= kRankedMatches && !results.moreThanCounted ? " ORDER BY rank, g.name, m.number LIMIT ?3"
                                                         : " ORDER BY message_text.rowid DESC LIMIT ?3";
    const QByteArray select = QByteArray("SELECT g.name, m.number, m.date_text, m.sender, m.subject, m.file") + filter + order;
    SqliteStatement hits(db, select.constData());
    // A limit of 0 or less binds -1, which SQLite takes as no limit.
    hits.bind(1, expression).bind(2, group.trimmed()).bind(3, limit > 0 ? qint64(limit) : qint64(-1));
    while (hits.step() == SQLITE_ROW) {
        results.hits.append({hits.text(0), int(hits.integer(1)), hits.text(2), hits.text(3), hits.text(4), hits.text(5)});
    }
    // Any stop other than SQLITE_DONE is a failure; the hits read before it stay in the results
    // beside the error.
    if (hits.code() != SQLITE_DONE)
        results.error = QStringLiteral("the search failed: %1").arg(m_database->lastError());
    return results;
}

QList<LinkHit> ArchiveSearch::findLinks(const QString &query, const QString &group, int limit, QString *error) const
{
    QList<LinkHit> links;
    const QString expression = searchExpression(query);
    // Unlike find, an empty expression returns no links and leaves error untouched.
    if (expression.isEmpty())
        return links;
    SqliteStatement hits(m_database->handle(),
                         "SELECT group_name, title, address, description, poster, date, folder FROM link_text "
                         "WHERE link_text MATCH ?1 AND (?2 = '' OR group_name = ?2 COLLATE NOCASE) ORDER BY rank LIMIT ?3");
    hits.bind(1, expression).bind(2, group.trimmed()).bind(3, limit > 0 ? qint64(limit) : qint64(-1));
    while (hits.step() == SQLITE_ROW)
        links.append({hits.text(0), hits.text(1), hits.text(2), hits.text(3), hits.text(4), hits.text(5), hits.text(6)});
    if (hits.code() != SQLITE_DONE && error)
        *error = QStringLiteral("the search of links failed: %1").arg(m_database->lastError());
    return links;
}

} // namespace brindle
