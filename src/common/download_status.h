#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace brindle {

// Status of a download item, of a group row in the progress window, and the
// result of most fetch operations. Stored as one byte.
enum class DownloadStatus : std::uint8_t {
    Waiting = 0,
    Starting = 1,
    Downloading = 2,
    Completed = 3,
    Stopped = 4,
    Blocked = 5,
    NotAvailable = 6,
    Error = 7,
    Ok = 8,
    NetworkError = 9,
    Skipped = 10,
    Timeout = 11,
    WithoutDups = 12,
    WrongPassword = 13,
};
inline constexpr std::size_t kDownloadStatusCount = std::size_t(DownloadStatus::WrongPassword) + 1;

// Display text of a status value; values outside 0..13 give an empty text.
QString statusText(int status);
inline QString statusText(DownloadStatus status)
{
    return statusText(int(status));
}

} // namespace brindle
