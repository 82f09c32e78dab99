#pragma once

#include "mail_content.h"

#include <QByteArray>

#include <optional>

typedef struct _GMimeObject GMimeObject;
typedef struct _GMimePart GMimePart;
typedef struct _GMimeMessagePart GMimeMessagePart;

namespace brindle::tessel {

// Reads a mail file (RFC 5322 with MIME) into MailContent with GMime. Needs a live
// MimeLibraryUse.
//
// The body is the first text/plain and the first text/html part that is not an
// attachment (so both sides of multipart/alternative); further plain text parts
// without a file name (list footers) are appended to the plain body. Every other
// leaf part, and every attached message, becomes an attachment.
class MailReader {
public:
    // nullopt when the bytes are not a mail: no header block with at least one of
    // the headers every mail carries (From, To, Subject, Date, Message-ID...).
    static std::optional<MailContent> read(const QByteArray &source);

private:
    explicit MailReader(MailContent &content);

    void readPart(GMimeObject *object);
    void readLeaf(GMimePart *part);
    void addAttachment(GMimePart *part);
    void addMessageAttachment(GMimeMessagePart *part);
    QString fallbackName(const QString &mimeType) const;

    MailContent &m_content;
};

} // namespace brindle::tessel
