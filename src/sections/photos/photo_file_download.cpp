/*
 * Downloads one picture into a local file. The streaming download opens the address and refuses
 * answers outside 2xx. It copies the body block by block into an AtomicFile, which is committed
 * only after the transfer rule accepts the answer, and reports each fault with its HTTP status or
 * errno. The renewing download repeats the inner download through the session renewal when the
 * answer was a sign-in page. downloadFailure turns such a result into a failed item.
 */
#include "sections/photos/photo_file_download.h"

#include "platform/files/atomic_file.h"
#include "platform/http/http_stream.h"
#include "pool/item_fetch.h"
#include "pool/session_renewal.h"

#include <QFileInfo>

namespace brindle {

namespace {

PhotoFileDownload::Result failed(TransferFault fault, int statusCode, int errorCode, const QString &address)
{
    // The user's text names the HTTP status for an HttpStatus fault and the errno otherwise. The
    // status code is kept in the result either way.
    const int code = fault == TransferFault::HttpStatus ? statusCode : errorCode;
    return {DownloadStatus::Error, statusCode, fault, errorCode,
            QStringLiteral("%1: %2").arg(address, transferFaultText(fault, code))};
}

// Why the stream gave no (more) body: a refused address of the way, or the network.
PhotoFileDownload::Result streamFailure(const HttpStream &stream, const QString &address)
{
    // A stream that reports no fault of its own is counted as a Network fault, so this failure
    // path never returns fault None.
    const TransferFault fault = stream.fault() != TransferFault::None ? stream.fault() : TransferFault::Network;
    return failed(fault, stream.statusCode(), stream.errorCode(), address);
}

} // namespace

ItemResult downloadFailure(const QString &subject, const PhotoFileDownload::Result &download)
{
    // This uses the same choice of code as failed(). The last argument is true only for a
    // LocalFile fault whose errno meansArchiveUnwritable accepts.
    const int code = download.fault == TransferFault::HttpStatus ? download.statusCode : download.errorCode;
    ItemResult result = ItemResult::failed(DownloadStatus::Error, subject, transferFaultText(download.fault, code),
                                           download.fault == TransferFault::LocalFile
                                               && meansArchiveUnwritable(download.errorCode));
    result.errorCode = code;
    return result;
}

PhotoFileDownload::Result StreamPhotoFileDownload::download(const QString &address, const QString &localPath)
{
    // A locked existing file counts as done without any request, and its result carries status
    // code 0.
    if (QFileInfo::exists(localPath) && isFileLocked(localPath))
        return {DownloadStatus::Ok, 0, TransferFault::None, 0, QString()};
    HttpStream stream(QString::fromLatin1(kAgent), kTimeoutMs);
    // The hosts are set before open, so they apply from the first request.
    stream.setHosts(m_hosts);
    if (!stream.open(address))
        return streamFailure(stream, address);
    const int status = stream.statusCode();
    // An error page is no picture: whatever it says stays out of the archive.
    if (status < 200 || status > 299)
        return failed(TransferFault::HttpStatus, status, 0, address);
    // The file is opened only after a 2xx status, so an error answer never reaches the disk.
    AtomicFile file(localPath);
    if (!file.open())
        return failed(TransferFault::LocalFile, status, file.error(), address);
    // Blocks are read one by one and gathered before they go to the file, so the disk
    // sees large writes. The first of them are kept for the transfer rule.
    AnswerFacts facts;
    QByteArray gathered;
    gathered.reserve(kWriteSize);
    char block[kBlockSize];
    for (;;) {
        const qint64 read = stream.read(block, kBlockSize);
        if (read < 0)
            return streamFailure(stream, address);
        // Only the first kHeadBytes of the body are kept for judgeAnswer, even when they span
        // several blocks.
        if (facts.head.size() < kHeadBytes)
            facts.head.append(block, std::min<qint64>(read, kHeadBytes - facts.head.size()));
        facts.bodyBytes += read;
        gathered.append(block, read);
        // A read of 0 ends the body, and whatever is gathered is written before the loop stops.
        // With 1024-byte blocks and 256 KiB writes, a full write comes every 256 blocks.
        if ((read == 0 || gathered.size() >= kWriteSize) && !gathered.isEmpty()) {
            if (!file.write(gathered))
                return failed(TransferFault::LocalFile, status, file.error(), address);
            gathered.clear();
        }
        if (read == 0)
            break;
    }
    // The status is read again for the rule, but the result still reports the status seen at open.
    facts.status = stream.statusCode();
    facts.rawHeaders = stream.rawHeaders();
    const TransferFault judged = judgeAnswer(facts, {true, QFileInfo(localPath).fileName()});
    if (judged != TransferFault::None)
        return failed(judged, status, 0, address);
    // Every return before commit leaves the target file as it was, so a rejected or cut-off answer
    // keeps any earlier file.
    if (!file.commit())
        return failed(TransferFault::LocalFile, status, file.error(), address);
    return {DownloadStatus::Ok, status, TransferFault::None, 0, QString()};
}

PhotoFileDownload::Result RenewingPhotoFileDownload::download(const QString &address, const QString &localPath)
{
    // The predicate treats a SignInPage fault as the request for a renewal; how often to repeat is
    // left to repeatOnSignIn.
    return m_renewal.repeatOnSignIn<Result>([&] { return m_download.download(address, localPath); },
                                            [](const Result &r) { return r.fault == TransferFault::SignInPage; });
}

} // namespace brindle
