// The archive's reader of stored messages (the first byte picks the file kind: mail,
// or a message page with or without its source cell): a summary or a reason, never both.
#include "archive/mail_message.h"
#include "archive/message_reader.h"
#include "fuzz/fuzz_support.h"
#include "platform/mime/mime_library.h"

using namespace brindle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MimeLibraryUse mime;
    if (size == 0)
        return 0;
    const QByteArray raw = fuzz::bytes(data + 1, size - 1);
    const QString fileName = data[0] % 2 == 0 ? QStringLiteral("0000001.eml") : QStringLiteral("0000001.html");
    QString problem;
    const std::optional<ArchivedMessage> message = readArchivedMessage(raw, fileName, &problem);
    fuzz::require(message.has_value() != !problem.isEmpty(), "a message is read, or the reason is given", problem);
    if (message)
        fuzz::require(message->summary.body.size() <= kBodyLimit, "the body is cut at the limit", fileName);
    bool withoutSource = false;
    rawMessageOf(raw, fileName, &problem, &withoutSource);
    readEnvelope(raw);
    mailProblem(raw);
    return 0;
}
