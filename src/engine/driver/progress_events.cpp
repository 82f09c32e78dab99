/*
 * Gives each row counter kind its column caption and maps a download status to the image of its
 * group row. Both are plain switches with an empty or missing result for values they do not list.
 */
#include "engine/driver/progress_events.h"

namespace brindle {

QString counterCaption(RowCounterKind kind)
{
    // The captions are display text and can differ from the enum names ("Files D/L", "Archived");
    // a value outside the enum falls through to the empty text after the switch.
    switch (kind) {
    case RowCounterKind::First:
        return QStringLiteral("First");
    case RowCounterKind::Last:
        return QStringLiteral("Last");
    case RowCounterKind::Current:
        return QStringLiteral("Current");
    case RowCounterKind::Saved:
        return QStringLiteral("Saved");
    case RowCounterKind::DirsFound:
        return QStringLiteral("Dirs Found");
    case RowCounterKind::FilesFound:
        return QStringLiteral("Files Found");
    case RowCounterKind::FilesDownloaded:
        return QStringLiteral("Files D/L");
    case RowCounterKind::AlreadyArchived:
        return QStringLiteral("Archived");
    case RowCounterKind::LinksFound: return QStringLiteral("Links Found");
    case RowCounterKind::LinksSaved: return QStringLiteral("Links Saved");
    case RowCounterKind::PollsFound: return QStringLiteral("Polls Found");
    case RowCounterKind::PollsSaved: return QStringLiteral("Polls Saved");
    case RowCounterKind::EventsFound: return QStringLiteral("Events Found");
    case RowCounterKind::EventsSaved: return QStringLiteral("Events Saved");
    case RowCounterKind::TablesFound: return QStringLiteral("Tables Found");
    case RowCounterKind::TablesSaved: return QStringLiteral("Tables Saved");
    case RowCounterKind::MembersFound: return QStringLiteral("Members Found");
    case RowCounterKind::MembersSaved: return QStringLiteral("Members Saved");
    }
    return {};
}

std::optional<RowImage> rowImage(DownloadStatus status)
{
    // Starting and Downloading share the Working image. Completed, Ok and WithoutDups count as
    // Done, and the stop and failure statuses show Failed.
    switch (status) {
    case DownloadStatus::Waiting:
        return RowImage::Waiting;
    case DownloadStatus::Starting:
    case DownloadStatus::Downloading:
        return RowImage::Working;
    case DownloadStatus::Completed:
    case DownloadStatus::Ok:
    case DownloadStatus::WithoutDups:
        return RowImage::Done;
    case DownloadStatus::Stopped:
    case DownloadStatus::Blocked:
    case DownloadStatus::NotAvailable:
    case DownloadStatus::Error:
    case DownloadStatus::NetworkError:
    case DownloadStatus::Skipped:
        return RowImage::Failed;
    // Timeout and WrongPassword give no image, so a row that reaches them keeps the image it had.
    case DownloadStatus::Timeout:
    case DownloadStatus::WrongPassword:
        break;
    }
    return std::nullopt;
}

} // namespace brindle
