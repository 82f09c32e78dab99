#pragma once

#include <QString>

namespace brindle {

// The Files section's cleaning tables for names taken from its pages. Each replaces
// every occurrence, in the order given; what they leave is then checked by the path
// guard (SafePath) before anything is made on disk.

// "&amp;" -> "&", "&quot;" -> '"' (both without regard to case), "<" -> "%3C",
// ":" -> "_", "\" -> "_", ">" -> "%3E", "*" -> "%2A", "?" -> "%3F", '"' -> "%22".
QString fixFileName(const QString &name);

// "<" -> "%3C", ":" -> "_", ">" -> "%3E", "*" -> "%2A", "?" -> "%3F", '"' -> "%22".
QString fixFolderName(const QString &name);

// The item's last cleaning of a file name: trimmed, every ".." -> "_".
QString properFileName(const QString &name);

// The item's last cleaning of a folder name: every ".." -> "_", "|" -> "!", and each of
// "^", "*", ">", "<", "?", '"' -> "_"; blanks before the next separator removed.
QString properFolderName(const QString &name);

// The record key of a file address: the part after its last "/" (or "\"), trimmed,
// not URL-decoded.
QString fileNamePart(const QString &address);

// Whether a name has an extension: a "." with at least one character after it.
bool hasExtension(const QString &name);

} // namespace brindle
