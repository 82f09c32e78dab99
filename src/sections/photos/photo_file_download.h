#pragma once

#include "common/download_status.h"

#include <QString>

namespace brindle {

// How the two older photo pools fetch a picture: straight from the network through
// the streaming client, as the pages' own browser agent, block by block into the file.
class PhotoFileDownload {
public:
    struct Result {
        DownloadStatus status = DownloadStatus::Error; // Ok, or Error
        int statusCode = 0; // of the answer; 0 when none came (or the file was not fetched)
        QString problem;    // why it failed; empty after success
    };

    virtual ~PhotoFileDownload() = default;

    // Fetches address into localPath, whose folder exists. Ok when the whole body of an
    // answer in 200 to 299 is stored, and when the file exists and another program
    // holds it locked (it is then left alone). Any other answer, a broken transfer or a
    // file that cannot be written is Error, and an earlier file of that name stays as
    // it was.
    virtual Result download(const QString &address, const QString &localPath) = 0;
};

// The download through HttpStream with the browser agent of the older pages and one
// minute's time-out, read in blocks of 1024 bytes into an AtomicFile (written in
// larger pieces).
class StreamPhotoFileDownload final : public PhotoFileDownload {
public:
    static constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Win32)";
    static constexpr qint64 kTimeoutMs = 60000;
    static constexpr qint64 kBlockSize = 1024;
    static constexpr qsizetype kWriteSize = 256 * 1024;

    Result download(const QString &address, const QString &localPath) override;
};

} // namespace brindle
