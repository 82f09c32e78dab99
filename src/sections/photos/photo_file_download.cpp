#include "sections/photos/photo_file_download.h"

#include "platform/files/atomic_file.h"
#include "platform/http/http_stream.h"
#include "pool/item_fetch.h"

#include <QFileInfo>

#include <cstring>

namespace brindle {

namespace {

PhotoFileDownload::Result failed(int statusCode, const QString &problem)
{
    return {DownloadStatus::Error, statusCode, problem};
}

QString systemText(int error)
{
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("no answer");
}

} // namespace

PhotoFileDownload::Result StreamPhotoFileDownload::download(const QString &address, const QString &localPath)
{
    if (QFileInfo::exists(localPath) && isFileLocked(localPath))
        return {DownloadStatus::Ok, 0, QString()};
    HttpStream stream(QString::fromLatin1(kAgent), kTimeoutMs);
    if (!stream.open(address))
        return failed(0, QStringLiteral("%1 could not be opened: %2").arg(address, systemText(stream.errorCode())));
    const int status = stream.statusCode();
    // An error page is no picture: whatever it says stays out of the archive.
    if (status < 200 || status > 299)
        return failed(status, QStringLiteral("%1 answered %2").arg(address).arg(status));
    AtomicFile file(localPath);
    if (!file.open())
        return failed(status, file.errorString());
    // Blocks are read one by one and gathered before they go to the file, so the disk
    // sees large writes.
    QByteArray gathered;
    gathered.reserve(kWriteSize);
    char block[kBlockSize];
    for (;;) {
        const qint64 read = stream.read(block, kBlockSize);
        if (read < 0)
            return failed(status, QStringLiteral("%1 broke off: %2").arg(address, systemText(stream.errorCode())));
        gathered.append(block, read);
        if ((read == 0 || gathered.size() >= kWriteSize) && !gathered.isEmpty()) {
            if (!file.write(gathered))
                return failed(status, file.errorString());
            gathered.clear();
        }
        if (read == 0)
            break;
    }
    if (!file.commit())
        return failed(status, file.errorString());
    return {DownloadStatus::Ok, status, QString()};
}

} // namespace brindle
