#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace brindle {

struct MailEnvelope;

enum class MailboxFormat {
    Mbox,    // one file, "mboxrd": every line that starts with ">*From " gets one more ">"
    Maildir, // a folder with tmp/, new/ and cur/, one file per message
};

struct MailboxExport {
    QString root;            // the archive
    QString group;
    MailboxFormat format = MailboxFormat::Mbox;
    QString target;          // the mbox file or the Maildir folder
    bool skipDamaged = false; // leave out unreadable message files instead of writing nothing
};

struct ExportReport {
    bool ok = false;
    QString error;          // why nothing was written
    QString target;         // the mailbox written
    int written = 0;        // messages in the mailbox
    QStringList leftOut;    // messages left out, each with the reason
};

// Writes a group's messages, in number order, as a standard mailbox: from the mail
// files as they are, and from message pages that hold the message source. Pages
// saved without the source hold no message to export and are left out (named in
// the report). A damaged message file stops the export before anything is written,
// unless skipDamaged is set. The mailbox appears whole or not at all: an mbox file is
// replaced in one step; Maildir messages are put into cur/ only once all are written.
ExportReport exportMailbox(const MailboxExport &request);

// One mboxrd entry: the "From " line (sender address and date from the envelope,
// "MAILER-DAEMON" and the epoch when unknown), the message with LF line ends and
// ">From " quoting, and the empty line that ends the entry.
QByteArray mboxEntry(const QByteArray &raw, const MailEnvelope &envelope);

// The message with LF line ends, as Maildir files hold it.
QByteArray withLineFeeds(const QByteArray &raw);

} // namespace brindle
