#pragma once

#include "platform/files/safe_path.h"

#include <QString>

#include <chrono>
#include <functional>

namespace brindle {

// Where and how a group's messages are stored in the archive.

// The group's message folder below the archive root: root + "Messages/" + group, or
// root + group + "/Messages" in the old layout. The group name is cleaned as a
// portable folder name; refused when nothing usable is left of it.
SafePath messageFolder(const QString &root, const QString &group, bool oldFormat);

// prefix + the number padded with zeros to 7 digits + ".eml" (mail) or ".html".
QString messageFileName(const QString &prefix, int number, bool mail);

// Writes the text's bytes (UTF-8, line ends as they are) in one step, making the
// missing folders: the file is replaced only when every byte is on the disk, so an
// interrupted run or a full disk never leaves a truncated message nor spoils an
// earlier copy. False, with the path and the system's reason in error, on failure.
bool writeMessageFile(const SafePath &path, const QString &text, QString *error);

// The message converter: `tessel` in the program's folder.
QString converterProgram();

// Longest a conversion may take before the converter counts as hung.
inline constexpr std::chrono::seconds kConverterLimit{120};

// Runs the converter with the mail file and the message file to write (two arguments,
// no shell) and waits for it, at most kConverterLimit, ending it early when
// stopRequested says so. False, with the reason in error, when the converter is
// missing, cannot start, fails or does not finish; the mail file stays in every case.
bool convertMailToMessage(const QString &mailFile, const QString &messageFile, QString *error,
                          const std::function<bool()> &stopRequested = {},
                          const QString &converter = converterProgram());

} // namespace brindle
