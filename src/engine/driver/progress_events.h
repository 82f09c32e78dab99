#pragma once

#include "common/download_status.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace brindle {

// The counters a section shows in its groups' rows.
enum class RowCounterKind : std::uint8_t {
    First,           // messages: the first message of the walk
    Last,            // messages: the last message of the walk
    Current,         // messages: the message being fetched
    Saved,           // messages: the files saved
    DirsFound,       // files, attachments, photos: the folders or albums read
    FilesFound,      // the files listed
    FilesDownloaded, // the files stored
    AlreadyArchived, // messages and files passed because the archive holds them already
    LinksFound,      // Group Info: each kind's items found and saved
    LinksSaved,
    PollsFound,
    PollsSaved,
    EventsFound,
    EventsSaved,
    TablesFound,
    TablesSaved,
    MembersFound,
    MembersSaved,
};

// The counter's caption, as columns and tables head it ("Dirs Found", "Files D/L").
QString counterCaption(RowCounterKind kind);

// One counter of a group's row, e.g. {RowCounterKind::Saved, 12}; a value of -1 says
// the worker does not know it yet.
struct RowCounter {
    RowCounterKind kind = RowCounterKind::Saved;
    qint64 value = 0;
};
using RowCounters = QList<RowCounter>;

// What a run reports to whoever watches it (the progress window, brindle-cli).
// The worker calls every event in the main thread and waits until it has run.
class ProgressEvents {
public:
    virtual ~ProgressEvents() = default;

    // Group status label and group bar position.
    virtual void groupText(const QString &text, int position) = 0;
    // Item status label and item bar position.
    virtual void itemText(const QString &text, int position) = 0;
    virtual void groupRange(int minimum, int maximum) = 0;
    virtual void itemRange(int minimum, int maximum) = 0;
    // Item bar range 0 to 0.
    virtual void itemReset() = 0;
    // The group's row: status, the section's counters; the row image follows RowImage(status).
    virtual void groupRow(int groupIndex, DownloadStatus status, const RowCounters &counters) = 0;
    // Something of the group was not stored: one line naming it and the reason
    // ("Manuals/S-38.pdf could not be stored: HTTP 404"), to be kept in sight.
    virtual void itemFailed(int groupIndex, const QString &line) = 0;
    // The run has ended (always called once per started run, whatever happened).
    virtual void runEnded() = 0;
};

// The image of a group's row.
enum class RowImage : std::uint8_t { Waiting, Done, Failed, Working };
inline constexpr std::size_t kRowImageCount = 4;

// Image of a group row for a status; no value means the row keeps its image.
std::optional<RowImage> rowImage(DownloadStatus status);

} // namespace brindle
