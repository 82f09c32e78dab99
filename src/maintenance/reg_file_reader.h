#pragma once

#include <QByteArray>
#include <QString>

namespace brindle {

class Registry;

// What reading a registry export file into the registry came to.
struct RegFileImport {
    bool ok = false;
    QString error;         // why it stopped; empty when ok
    int valuesWritten = 0; // values written before it ended or stopped
};

// Reads the text of a registry export file into the registry, line by line:
//   - leading lines that are empty or start with ";" are skipped; the next must be
//     "REGEDIT4", else nothing is read ("Bad file format.  Missing REGEDIT4 in first
//     line.");
//   - every further line is trimmed; a line ending in "\" goes on with the next one;
//     empty lines and ";" comments are skipped;
//   - "[ROOT\path]" opens the key (created when missing). ROOT must be one of the
//     registry roots, spelled exactly; values before the first key line go to
//     HKEY_CURRENT_USER itself. Only HKEY_CURRENT_USER is kept by this program: a
//     key of another root stops the import ("Unable to open registry key %s");
//   - "name"=data or @=data writes a value of the current key; the name's "\"
//     escapes are undone. data is "text" ("\" makes the next character literal),
//     dword:hex (any case), or hex:bytes / hex(n):bytes (n decimal, the type; hex:
//     is binary): every run of one or two hex digits is a byte, anything else
//     separates them.
// A line that breaks these rules stops the import with "Syntax error in reg file %s
// at line %d" (fileName, the number of the line the entry starts on, counted from
// 1); a value that cannot be stored with "Unable to set registry data for %s" (its
// name). What was written before stays written. Names and string text are read as
// UTF-8, or as Latin-1 where they are not UTF-8 (files of older versions).
RegFileImport importRegFile(Registry &registry, const QByteArray &text, const QString &fileName);

} // namespace brindle
