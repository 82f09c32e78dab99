#include "engine/driver/progress_events.h"

namespace brindle {

std::optional<int> rowImage(DownloadStatus status)
{
    switch (status) {
    case DownloadStatus::Waiting:
        return 0;
    case DownloadStatus::Starting:
    case DownloadStatus::Downloading:
        return 3;
    case DownloadStatus::Completed:
    case DownloadStatus::Ok:
    case DownloadStatus::WithoutDups:
        return 1;
    case DownloadStatus::Stopped:
    case DownloadStatus::Blocked:
    case DownloadStatus::NotAvailable:
    case DownloadStatus::Error:
    case DownloadStatus::NetworkError:
    case DownloadStatus::Skipped:
        return 2;
    case DownloadStatus::Timeout:
    case DownloadStatus::WrongPassword:
        break;
    }
    return std::nullopt;
}

} // namespace brindle
