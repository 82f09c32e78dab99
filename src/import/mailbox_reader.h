#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace brindle {

// One message of a mailbox as its bytes, and where it came from (for the report).
struct MailboxMessage {
    QByteArray bytes;
    QString source;  // "box.mbox, message 3" or the Maildir file's path
    QString problem; // why the file could not be read; empty when it was
};

// The messages of an mbox file, in order. GMime finds the "From " lines that
// separate them; each message is the text between, without the empty line that
// ends an entry, ">From " quoting undone (mboxrd: one ">" less on every line that
// starts with ">"s and "From "). nullopt, with the reason in problem, when the file
// cannot be read or holds no message.
std::optional<QList<MailboxMessage>> readMbox(const QString &path, QString *problem);

// The messages of a Maildir folder (new/ and cur/, names in order; tmp/ holds
// unfinished deliveries and is left alone). A file that cannot be read comes with
// its problem and no bytes.
QList<MailboxMessage> readMaildir(const QString &path);

// True when the folder has the cur/ or new/ folder of a Maildir.
bool isMaildir(const QString &path);
// True when the file starts as an mbox does, with a "From " line.
bool isMbox(const QString &path);

// The number a message carries in its X-Yahoo-Message-Num header; nullopt when it
// has none (or no mail header at all). Needs a live MimeLibraryUse.
std::optional<int> numberHeaderOf(const QByteArray &mail);

} // namespace brindle
