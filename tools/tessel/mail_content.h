#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace brindle::tessel {

// What a mail file says, decoded: every text is Unicode, every attachment its raw bytes.

struct Mailbox {
    QString name;    // display name, may be empty
    QString address; // user@host; empty for a bare group name
};

enum class RecipientKind { To = 1, Cc = 2, Bcc = 3 }; // values as the message file stores them

struct Recipient {
    RecipientKind kind = RecipientKind::To;
    Mailbox mailbox;
};

struct Attachment {
    QString fileName;
    QString mimeType;
    QString contentId; // without angle brackets
    bool inlinePart = false;
    QByteArray data;
};

struct MailContent {
    QString subject;
    Mailbox sender;
    QList<Recipient> recipients;
    QDateTime date; // invalid when the mail has no readable Date header
    QString messageId;
    QString inReplyTo;
    QString references;
    QString plainBody; // line ends CRLF
    QString htmlBody;
    bool hasPlainBody = false;
    bool hasHtmlBody = false;
    QList<Attachment> attachments;
    QString transportHeaders; // the header block as it stands in the file
};

} // namespace brindle::tessel
