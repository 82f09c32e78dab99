#pragma once

#include "platform/mime/mime_library.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace brindle {

// What the archive's lists and search need of one mail message, decoded: every text
// is Unicode (RFC 2047 words, quoted-printable, base64 and charsets undone).
struct MailSummary {
    QString subject;
    QString senderName;
    QString senderAddress;
    qint64 date = 0;           // seconds since 1970 (UTC); 0 when the mail has no readable Date
    int dateOffsetMinutes = 0; // the sender's UTC offset, as the Date header gives it
    QString messageId;         // without angle brackets
    QStringList references;    // ancestors' ids, oldest first; In-Reply-To last when not among them
    QString body;              // the text parts; an HTML-only mail's HTML turned to text
};

// Reads a raw RFC 5322 message. Needs a live MimeLibraryUse. nullopt, with the
// reason in problem, when the bytes are not a mail (empty, or no header block with
// one of the fields every mail carries). The body is cut at bodyLimit characters.
std::optional<MailSummary> readMail(const QByteArray &raw, QString *problem, qsizetype bodyLimit);

// The envelope of a raw message for an mbox "From " line: the sender's address and
// the date, read from the header block alone. Needs a live MimeLibraryUse.
struct MailEnvelope {
    QString senderAddress; // empty when the From field holds none
    qint64 date = 0;       // 0 when there is no readable Date
};
MailEnvelope readEnvelope(const QByteArray &raw);

// Why raw is not a mail message; empty when it looks like one: a header block that
// starts the text and holds From, Date, Subject or Message-ID.
QString mailProblem(const QByteArray &raw);

} // namespace brindle
