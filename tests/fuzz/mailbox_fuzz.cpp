// The mailbox readers of the import (the first byte picks one): an mbox file gives its
// messages or the reason it cannot, never more messages than it has "From " lines; a
// Maildir gives every file of cur/ and new/ once, with its bytes as they are.
#include "fuzz/fuzz_support.h"
#include "import/mailbox_reader.h"
#include "platform/mime/mime_library.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace brindle;

namespace {

qsizetype fromLines(const QByteArray &box)
{
    qsizetype count = box.startsWith("From ") ? 1 : 0;
    return count + box.count("\nFrom ");
}

void readMboxOf(const QByteArray &box)
{
    const QString path = fuzz::scratchFolder() + QStringLiteral("/box.mbox");
    fuzz::writeFile(path, box);
    QString problem;
    const std::optional<QList<MailboxMessage>> messages = readMbox(path, &problem);
    fuzz::require(messages.has_value() != !problem.isEmpty(), "messages, or the reason there are none", problem);
    if (messages) {
        fuzz::require(messages->size() <= fromLines(box), "no message more than the file's \"From \" lines");
        for (const MailboxMessage &message : *messages)
            numberHeaderOf(message.bytes);
    }
    QFile::remove(path);
}

void readMaildirOf(const QByteArray &input)
{
    QDir folder(fuzz::scratchFolder() + QStringLiteral("/md"));
    folder.removeRecursively();
    for (const char *sub : {"cur", "new", "tmp"})
        folder.mkpath(QLatin1String(sub));
    // Up to four messages, cut at NUL bytes; the odd ones are new, the even ones read.
    const QList<QByteArray> files = input.split('\0').mid(0, 4);
    QList<QByteArray> written;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString place = i % 2 == 0 ? QStringLiteral("cur/%1:2,S") : QStringLiteral("new/%1");
        fuzz::writeFile(folder.filePath(place.arg(1000 + i)), files.at(i));
        written.append(files.at(i));
    }
    fuzz::writeFile(folder.filePath(QStringLiteral("tmp/unfinished")), input);
    QList<QByteArray> read;
    for (const MailboxMessage &message : readMaildir(folder.path())) {
        fuzz::require(message.problem.isEmpty(), "every message file is read", message.problem);
        read.append(message.bytes);
    }
    std::sort(written.begin(), written.end());
    std::sort(read.begin(), read.end());
    fuzz::require(read == written, "each message once, with its bytes as they are, and nothing of tmp/");
    folder.removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MimeLibraryUse mime;
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    if (data[0] % 2 == 0)
        readMboxOf(rest);
    else
        readMaildirOf(rest);
    return 0;
}
