#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brindle {

class Registry;
struct RegistryValue;

// A registry export file ("REGEDIT4") of one key and everything below it.
struct RegFileExport {
    QByteArray text;
    // Keys and values left out because their names hold a line break, which no
    // line of the file can carry; each entry says which.
    QStringList leftOut;
};

// Writes key (a path below HKEY_CURRENT_USER, e.g. "Software\Brindle2") with all its
// subkeys, depth first in the registry's enumeration order, as the text of a
// registry export file:
//   - the first line "REGEDIT4"; every line ends in CR LF; the file ends with an
//     empty line;
//   - before the first value of a key, and for a key without values, an empty line
//     and "[HKEY_CURRENT_USER\" + path + "]";
//   - one line per value whose data is not empty: "name"= (with "\" and the double
//     quote escaped by "\") or @= for the default value, then "text" for a string,
//     dword:xxxxxxxx for a DWORD, hex:.. for binary data and hex(n):.. for any other
//     type n (in decimal), bytes as two lower-case hex digits separated by ",";
//   - a byte list wraps before its line would reach 77 characters: the line ends
//     with the byte's text and "\", the next one starts with two blanks.
// A string holding a line break is written as hex(1): with its raw bytes, so it
// reads back unchanged. Text is written in UTF-8.
RegFileExport exportRegistryKey(const Registry &registry, const QString &key);

// The line(s) of one value, each ended by CR LF; empty for empty data.
QByteArray regFileValueLines(const QString &name, const RegistryValue &value);

} // namespace brindle
