#pragma once

#include "platform/http/transfer_rule.h"

#include <QByteArray>
#include <QString>

namespace brindle {

// The requests a pool item makes: a file into the archive, the headers of a file, a
// page into memory. Every request stands alone (a fresh client each time), so one
// object serves every item thread at once.
class FileTransfer {
public:
    struct Request {
        QString url;
        QString referrer;
        qint64 timeoutMs = 0;
    };
    struct Answer {
        bool ok = false;
        int statusCode = 0;  // the final answer's HTTP status; 0 when none came
        int errorCode = 0;   // 0, the HTTP status outside 200 to 299, or an errno value
        TransferFault fault = TransferFault::None; // which part of the transfer rule failed
        QByteArray rawHeaders;
        QString text;        // page(): the body as text
    };

    virtual ~FileTransfer() = default;

    // Every answer follows the transfer rule (platform/http/transfer_rule.h).
    // GET into localPath; the file is replaced only once the whole body has arrived.
    virtual Answer toFile(const Request &request, const QString &localPath) = 0;
    // The answer's headers alone, whatever its status (ok unless no answer came).
    virtual Answer headers(const Request &request) = 0;
    // GET into memory.
    virtual Answer page(const Request &request) = 0;
};

// The transfers through HttpClient: the browser's cookies, the proxy of the environment,
// and the hosts a run's transfers may reach.
class HttpFileTransfer final : public FileTransfer {
public:
    explicit HttpFileTransfer(TransferHosts hosts = {}) : m_hosts(std::move(hosts)) {}

    Answer toFile(const Request &request, const QString &localPath) override;
    Answer headers(const Request &request) override;
    Answer page(const Request &request) override;

private:
    TransferHosts m_hosts;
};

// Whether a failed answer can be mended by signing in again.
inline bool asksForSignIn(const FileTransfer::Answer &answer)
{
    return answer.fault == TransferFault::SignInPage;
}

} // namespace brindle
