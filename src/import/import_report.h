#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace brindle {

// What an import brings in, counted apart.
enum class ImportKind : std::uint8_t {
    Messages,
    MessageAttachments, // detached attachments stitched back into their messages
    Files,
    Photos,
    Attachments,        // the Attachments section's files
    // Group Info: counted by the files written (about.json, links.json and
    // links.html, polls.json, calendar.ics, each table's CSV, members.csv) and the
    // source files that could not be read.
    About,
    Links,
    Polls,
    Calendar,
    Databases,
    Members,
};

// What became of one item of the source.
enum class ImportOutcome : std::uint8_t {
    Imported,  // written into the archive
    Unchanged, // the archive already holds the same bytes
    Conflict,  // the archive holds other bytes under that name; they were kept
    Damaged,   // the source item could not be read (or a part of it is missing)
    Failed,    // the archive file could not be written
};

struct ImportCounts {
    int imported = 0;
    int unchanged = 0;
    int conflicting = 0;
    int damaged = 0;
    int failed = 0;
};

// The tally of an import: counts per kind, and one note per item that was not
// imported cleanly, naming the source path and the reason.
class ImportReport {
public:
    void count(ImportKind kind, ImportOutcome outcome);
    // Counts and notes an item that did not go in cleanly.
    void note(ImportKind kind, ImportOutcome outcome, const QString &sourcePath, const QString &reason);
    // Counts the outcome of writing an item; one that did not go in cleanly (a
    // conflict, a failed write) is noted with the source path and the problem.
    void record(ImportKind kind, ImportOutcome outcome, const QString &sourcePath, const QString &problem);
    // A problem that is no item of its own (a folder that cannot be listed, the index).
    void problem(const QString &text) { m_notes.append(text); }

    const QMap<ImportKind, ImportCounts> &counts() const { return m_counts; }
    const QStringList &notes() const { return m_notes; }
    // True when nothing was damaged, conflicting or failed.
    bool clean() const;
    // One line per kind that had items: "messages: 3 imported, 1 unchanged, 0 conflicting, 1 damaged".
    QStringList summary() const;

    QString group;     // the archive's group the import went into
    int highestMessage = 0;

private:
    QMap<ImportKind, ImportCounts> m_counts;
    QStringList m_notes;
};

QString importKindName(ImportKind kind);

} // namespace brindle
