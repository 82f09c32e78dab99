/*
 * Converts one mail file on disk into an Outlook message file. The chain runs guard, read, parse,
 * build and then write, and the first failing step returns a result whose status names the step.
 * Reading checks existence, type and size before loading anything. Writing goes through QSaveFile,
 * so the output path receives either the whole new file or nothing.
 */
#include "converter.h"

#include "mail_reader.h"
#include "message_file_writer.h"
#include "outlook_message.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace brindle::tessel {

namespace {

ConversionResult failure(ConversionStatus status, const QString &message)
{
    return {status, message};
}

std::optional<QByteArray> readMailFile(const QString &path, ConversionResult &result)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        result = failure(ConversionStatus::UnreadableInput, QStringLiteral("cannot read %1: no such file").arg(path));
        return std::nullopt;
    }
    if (!info.isFile()) {
        result = failure(ConversionStatus::UnreadableInput, QStringLiteral("cannot read %1: not a regular file").arg(path));
        return std::nullopt;
    }
    // The limit is checked before reading, so an oversized file is never loaded; the message gives
    // the limit in MiB (256).
    if (info.size() > maxMailFileSize) {
        result = failure(ConversionStatus::UnreadableInput,
                         QStringLiteral("cannot read %1: larger than %2 MiB").arg(path).arg(maxMailFileSize >> 20));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result = failure(ConversionStatus::UnreadableInput, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll can return partial data on a read error, so the error state is checked after it and
    // not just the size.
    if (file.error() != QFileDevice::NoError) {
        result = failure(ConversionStatus::UnreadableInput, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return bytes;
}

ConversionResult writeMessageFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(ConversionStatus::UnwritableOutput, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // A short write or a failed commit leaves the temporary file uncommitted, so QSaveFile
    // discards it and the target keeps its old content.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failure(ConversionStatus::UnwritableOutput, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

bool sameFile(const QString &first, const QString &second)
{
    const QString canonical = QFileInfo(first).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist yet, so a new output never counts
    // as the input, while symlinks and relative spellings that resolve to the input do.
    return !canonical.isEmpty() && canonical == QFileInfo(second).canonicalFilePath();
}

} // namespace

ConversionResult convertMailFile(const QString &mailPath, const QString &messagePath)
{
    // The check comes before any read or write, so an existing mail file is never overwritten by
    // its own conversion.
    if (sameFile(mailPath, messagePath))
        return failure(ConversionStatus::BadArguments,
                       QStringLiteral("the message file %1 is the mail file itself").arg(messagePath));
    // The result stays Converted unless readMailFile fails and fills it in.
    ConversionResult result;
    const std::optional<QByteArray> source = readMailFile(mailPath, result);
    if (!source)
        return result;
    // MailReader yields nothing when there is no header block; that case maps to the NotMail exit
    // code.
    const std::optional<MailContent> mail = MailReader::read(*source);
    if (!mail)
        return failure(ConversionStatus::NotMail, QStringLiteral("%1 is not a mail file: no mail headers").arg(mailPath));
    QString error;
    const std::optional<QByteArray> messageFile = MessageFileWriter::write(OutlookMessage::fromMail(*mail), &error);
    if (!messageFile)
        return failure(ConversionStatus::Failed, QStringLiteral("cannot build %1: %2").arg(messagePath, error));
    // The result of the write is returned as is: on success it is the default Converted with an
    // empty message.
    return writeMessageFile(messagePath, *messageFile);
}

} // namespace brindle::tessel
