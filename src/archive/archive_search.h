#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace brindle {

class ArchiveDatabase;

// Matches are counted up to this many; a query that matches more says so.
inline constexpr int kCountedMatches = 5000;

// One message a search found.
struct SearchHit {
    QString group;
    int number = 0;
    QString dateText;
    QString sender;
    QString subject;
    QString file; // relative to the archive root
};

// One link of a group's Group Info that a search found.
struct LinkHit {
    QString group;
    QString title;
    QString address;
    QString description;
    QString poster;
    QString date;
    QString folder; // the link folders above it, joined by "/"
};

struct SearchResults {
    QList<SearchHit> hits; // best matches first
    int total = 0;         // every match, also those beyond the limit, counted up to kCountedMatches
    bool moreThanCounted = false; // more than kCountedMatches messages match
    QString error;         // a query that could not be run; empty otherwise
};

// Full-text search over an archive's messages (subject, sender, body text), on the
// search database that the index keeps beside the archive. Opens it read only, so
// it may run while the index is updated. One object per thread.
class ArchiveSearch {
public:
    // nullptr, with the reason in error, when the archive has no search database yet.
    static std::unique_ptr<ArchiveSearch> open(const QString &root, QString *error);
    ~ArchiveSearch();

    // Messages that hold every word of the query ("quoted words" as a phrase, a
    // word ending in "*" as a prefix), in one group (without regard to case) or in
    // all when group is empty; at most limit hits (0: all). The best matches come
    // first; when a query matches thousands of messages, the newest.
    SearchResults find(const QString &query, const QString &group = QString(), int limit = 100) const;
    // Links of the groups' Group Info whose title or description hold every word of
    // the query, best first; at most limit (0: all). error receives a failure.
    QList<LinkHit> findLinks(const QString &query, const QString &group, int limit, QString *error) const;

private:
    explicit ArchiveSearch(std::unique_ptr<ArchiveDatabase> database);
    std::unique_ptr<ArchiveDatabase> m_database;
};

// The query as an FTS5 expression: every word and phrase quoted, so nothing the user
// types is read as an operator; a trailing "*" stays a prefix search. Empty when
// the query holds no word.
QString searchExpression(const QString &query);

} // namespace brindle
