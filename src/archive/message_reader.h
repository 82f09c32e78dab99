#pragma once

#include "archive/mail_message.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace brindle {

// How a message is stored in the archive.
enum class StoredMessageKind {
    Mail,           // ".eml": the message source
    PageWithSource, // ".html" of the "?source=1" page: the source in its "source user" cell
    Page,           // ".html" of the message page: headers and text as the service showed them
};

// What the archive's lists, threads and search know of one stored message.
struct ArchivedMessage {
    StoredMessageKind kind = StoredMessageKind::Mail;
    MailSummary summary;
    QString dateText; // the date in the sender's own time, "2004-01-05 10:23"; empty when unknown
};

// Longest body text kept for the pages and the search, in characters.
inline constexpr qsizetype kBodyLimit = 256 * 1024;

// Reads one message file's bytes; fileName tells the format by its extension.
// nullopt, with the reason in problem, when the file is not a readable message.
// Needs a live MimeLibraryUse.
std::optional<ArchivedMessage> readArchivedMessage(const QByteArray &bytes, const QString &fileName, QString *problem);

// The raw message a stored file holds: a mail file as it is, the source cell of a
// "?source=1" page as text. nullopt, with the reason in problem, when the file
// holds no raw message (a page without its source, which sets withoutSource, or a
// damaged file).
std::optional<QByteArray> rawMessageOf(const QByteArray &bytes, const QString &fileName, QString *problem,
                                       bool *withoutSource = nullptr);

// The text of a "source user" cell (its inner HTML) as the raw message it shows:
// "<br>" ends a line (CR LF), the markup's own line breaks are not part of it,
// character references are resolved.
QString sourceCellText(const QString &cellHtml);

} // namespace brindle
