#pragma once

#include <QByteArray>
#include <QString>

typedef struct _GMimePart GMimePart;

namespace brindle {

// A leaf part's content with its transfer encoding (base64, quoted-printable,
// uuencode) undone.
QByteArray partBytes(GMimePart *part);

// A text part's content as Unicode, converted from its declared charset. Two things
// the archive really holds are handled on the way: unencoded 8-bit text that is
// already UTF-8 whatever the header says (the archive stores a message's source as
// UTF-8 page text), and missing or unknown charsets (UTF-8 when the bytes are valid
// UTF-8, Windows-1252 otherwise).
QString partText(GMimePart *part);

// Bytes in the named charset as Unicode; invalid sequences are dropped. Falls back
// as partText() does when the charset is unknown.
QString decodeText(const QByteArray &bytes, const char *charset);

} // namespace brindle
