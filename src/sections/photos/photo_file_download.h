#pragma once

#include "common/download_status.h"
#include "platform/http/transfer_rule.h"
#include "pool/pool_kind.h"

#include <QString>

namespace brindle {

class SessionRenewal;

// How the two older photo pools fetch a picture: straight from the network through
// the streaming client, as the pages' own browser agent, block by block into the file.
class PhotoFileDownload {
public:
    struct Result {
        DownloadStatus status = DownloadStatus::Error; // Ok, or Error
        int statusCode = 0; // of the answer; 0 when none came (or the file was not fetched)
        TransferFault fault = TransferFault::None; // which part of the transfer rule failed
        int errorCode = 0;  // of a Network or LocalFile fault: the errno value
        QString problem;    // why it failed, as the user reads it; empty after success
    };

    virtual ~PhotoFileDownload() = default;

    // Fetches address into localPath, whose folder exists. Ok when an answer the
    // transfer rule takes is stored whole, and when the file exists and another
    // program holds it locked (it is then left alone). Anything else is Error, and an
    // earlier file of that name stays as it was.
    virtual Result download(const QString &address, const QString &localPath) = 0;
};

// The end of a photo item whose picture's download failed.
ItemResult downloadFailure(const QString &subject, const PhotoFileDownload::Result &download);

// The download through HttpStream with the browser agent of the older pages and one
// minute's time-out, read in blocks of 1024 bytes into an AtomicFile (written in
// larger pieces), reaching only the given hosts.
class StreamPhotoFileDownload final : public PhotoFileDownload {
public:
    static constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Win32)";
    static constexpr qint64 kTimeoutMs = 60000;
    static constexpr qint64 kBlockSize = 1024;
    static constexpr qsizetype kWriteSize = 256 * 1024;

    explicit StreamPhotoFileDownload(TransferHosts hosts = {}) : m_hosts(std::move(hosts)) {}

    Result download(const QString &address, const QString &localPath) override;

private:
    TransferHosts m_hosts;
};

// A download that signs in again once when the answer asks for a sign-in, then
// downloads again.
class RenewingPhotoFileDownload final : public PhotoFileDownload {
public:
    RenewingPhotoFileDownload(PhotoFileDownload &download, SessionRenewal &renewal)
        : m_download(download), m_renewal(renewal)
    {
    }

    Result download(const QString &address, const QString &localPath) override;

private:
    PhotoFileDownload &m_download;
    SessionRenewal &m_renewal;
};

} // namespace brindle
