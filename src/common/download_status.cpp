/*
 * Maps a status number to its display text through a table ordered like DownloadStatus.
 */
#include "common/download_status.h"

#include <array>

namespace brindle {

QString statusText(int status)
{
    static const std::array<const char *, 14> texts = {
        "Waiting", "Starting", "Downloading", "Completed", "Stopped", "Blocked", "Not Available",
        "Error", "Ok", "NetworkError", "Skipped", "Timeout", "W/O Dups", "Wrong Password",
    };
    // Guards the table index: 14 or -1, for example, gives an empty text.
    if (status < 0 || status >= int(texts.size()))
        return {};
    return QString::fromLatin1(texts[std::size_t(status)]);
}

} // namespace brindle
