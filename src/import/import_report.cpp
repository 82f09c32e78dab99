/*
 * Tallies an import per kind of item. count raises one of five counters. note also keeps a line
 * "path: reason". record chooses between them, noting every outcome other than Imported and
 * Unchanged. clean and summary read the tallies afterwards, and summary walks the QMap, so its
 * lines come in the enum's order.
 */
#include "import/import_report.h"

namespace brindle {

QString importKindName(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Messages: return QStringLiteral("messages");
    case ImportKind::MessageAttachments: return QStringLiteral("message attachments");
    case ImportKind::Files: return QStringLiteral("files");
    case ImportKind::Photos: return QStringLiteral("photos");
    case ImportKind::Attachments: return QStringLiteral("attachments");
    case ImportKind::About: return QStringLiteral("about");
    case ImportKind::Links: return QStringLiteral("links");
    case ImportKind::Polls: return QStringLiteral("polls");
    case ImportKind::Calendar: return QStringLiteral("calendar");
    case ImportKind::Databases: return QStringLiteral("database tables");
    case ImportKind::Members: return QStringLiteral("members");
    }
    // This is reached only for a value outside the enum, which yields an empty name.
    return {};
}

void ImportReport::count(ImportKind kind, ImportOutcome outcome)
{
    // operator[] creates zeroed counts the first time a kind is seen, so only kinds that were
    // counted appear in counts() and summary().
    ImportCounts &counts = m_counts[kind];
    switch (outcome) {
    case ImportOutcome::Imported: ++counts.imported; break;
    case ImportOutcome::Unchanged: ++counts.unchanged; break;
    case ImportOutcome::Conflict: ++counts.conflicting; break;
    case ImportOutcome::Damaged: ++counts.damaged; break;
    case ImportOutcome::Failed: ++counts.failed; break;
    }
}

void ImportReport::note(ImportKind kind, ImportOutcome outcome, const QString &sourcePath, const QString &reason)
{
    count(kind, outcome);
    m_notes.append(sourcePath + QStringLiteral(": ") + reason);
}

void ImportReport::record(ImportKind kind, ImportOutcome outcome, const QString &sourcePath, const QString &problem)
{
    if (outcome == ImportOutcome::Imported || outcome == ImportOutcome::Unchanged)
        count(kind, outcome);
    else
        note(kind, outcome, sourcePath, problem);
}

bool ImportReport::clean() const
{
    for (const ImportCounts &counts : m_counts) {
        // Notes added through problem() do not make a report unclean; only counted outcomes do.
        if (counts.conflicting > 0 || counts.damaged > 0 || counts.failed > 0)
            return false;
    }
    return true;
}

QStringList ImportReport::summary() const
{
    QStringList lines;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
        const ImportCounts &c = it.value();
        QString line = QStringLiteral("%1: %2 imported, %3 unchanged, %4 conflicting, %5 damaged")
                           .arg(importKindName(it.key()))
                           .arg(c.imported)
                           .arg(c.unchanged)
                           .arg(c.conflicting)
                           .arg(c.damaged);
        // The failed count is left out of the line when it is zero, so the usual line has four
        // figures, as in "files: 2 imported, 0 unchanged, 0 conflicting, 0 damaged".
        if (c.failed > 0)
            line += QStringLiteral(", %1 not written").arg(c.failed);
        lines.append(line);
    }
    return lines;
}

} // namespace brindle
