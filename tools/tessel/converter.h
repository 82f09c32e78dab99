#pragma once

#include <QString>

namespace brindle::tessel {

// How a conversion ended; the values are the program's exit codes.
enum class ConversionStatus {
    Converted = 0,
    Failed = 1,           // the message file could not be built
    BadArguments = 2,     // not two arguments, or the message file is the mail file
    UnreadableInput = 3,  // missing, not a regular file, unreadable or too large
    NotMail = 4,          // no mail header block
    UnwritableOutput = 5, // the message file cannot be created, written or put in place
};

struct ConversionResult {
    ConversionStatus status = ConversionStatus::Converted;
    QString message; // one line saying what went wrong; empty on success
};

// Mail files larger than this are refused: no archived message comes near it, and it
// keeps every size the message file stores well inside its 32-bit fields.
inline constexpr qint64 maxMailFileSize = 256LL * 1024 * 1024;

// Converts the mail file into an Outlook message file. The message file is written
// to a temporary file beside it and renamed onto it only when complete, so on any
// failure an existing file of that name is left as it was. Needs a live MimeLibraryUse.
ConversionResult convertMailFile(const QString &mailPath, const QString &messagePath);

} // namespace brindle::tessel
