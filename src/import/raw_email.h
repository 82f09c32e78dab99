#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace brindle {

// The mail text another archiver saved as "rawEmail" turned back into a mail's bytes:
// HTML character references resolved; every line end CR LF (stray carriage returns
// dropped); in a 7-bit message (nothing but ASCII besides them) the U+FFFD
// replacement characters dropped, since they stand for bytes that were lost. Other
// text is written as UTF-8.
QByteArray mailFromRawEmail(const QString &rawEmail);

// The mail with the addresses the service shortened ("fred@...") in its header made
// valid and unique: in From, Sender, Reply-To, X-Sender and Return-Path the poster's
// ID names the domain ("fred@fjones.yahoo.invalid"), in other address fields
// "redacted.yahoo.invalid" does. Each changed field is followed by
// "X-Original-<field>:" with its text as it was. posterId empty: "unknown".
QByteArray withValidAddresses(const QByteArray &mail, const QString &posterId);

// The mail with a Date field made from seconds since 1970 when its header has none
// (the archive's lists and threads go by the date); as it is otherwise.
QByteArray withDate(const QByteArray &mail, std::optional<qint64> postDate);

} // namespace brindle
