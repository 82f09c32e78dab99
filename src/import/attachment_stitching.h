#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace brindle {

// An attachment the service took out of a message and saved as a file of its own.
struct DetachedAttachment {
    QString fileName;                // the attachment's name in the message
    QString fileId;                  // the service's id of the file; may be empty
    std::optional<QByteArray> bytes; // nullopt when the source lacks the file
};

// Where each attachment ended up.
struct StitchedMail {
    QByteArray mail;
    int placed = 0;   // put back into the part it came from
    int appended = 0; // no part of that name: added as a new part at the end
    int missing = 0;  // the source lacks the file: a placeholder part says so
};

// Puts detached attachments back into a mail (GMime). An attachment goes into the
// part that carries its name (when several do, the one whose Content-ID or
// X-Attachment-Id holds the file id), base64-encoded; one that matches no part is
// added at the end (the mail becoming multipart/mixed when it was not); one the
// source lacks becomes a text/plain placeholder part "NAME (missing).txt" that says
// so, with the header "X-Missing-Attachment: NAME". The result has CR LF line ends. nullopt when the
// mail does not parse. Needs a live MimeLibraryUse.
std::optional<StitchedMail> stitchAttachments(const QByteArray &mail, const QList<DetachedAttachment> &attachments);

} // namespace brindle
