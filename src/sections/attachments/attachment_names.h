#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

// The Attachments section's cleaning tables for names taken from its pages. Each
// replaces every occurrence, in the order given; what they leave is then checked by
// the path guard (SafePath) before anything is made on disk.

// "&amp;" -> "&", "&quot;" -> '"' (both without regard to case), "<" -> "%3C",
// ":" -> "_", "/" -> "_", ">" -> "%3E", "*" -> "%2A", "?" -> "%3F".
QString fixAttachName(const QString &name);

// The item's last cleaning of a file name: the name without its extension trimmed,
// every ".." -> "_", "|" -> "!", each of "^", "*", ">", "<", "?", '"', "/", "\" -> "_",
// one trailing "." removed; then the extension again.
QString properAttachName(const QString &name);

// The item's last cleaning of a folder name: every ".." -> "_", "|" -> "!", each of
// "^", "*", ">", "<", "?", '"', "/" -> "_"; blanks at its end removed.
QString properAttachFolderName(const QString &name);

// The folder names below the group's folder for a folder as the start page names it:
// "/" separates folders; character references decoded; each name cleaned by
// fixAttachName and properAttachFolderName; empty names dropped ("/" gives none).
QStringList attachFolderNames(const QString &folderName);

// The record key of an attachment: id + "-" + the name as listed without its last
// extension.
QString attachRecordKey(const QString &id, const QString &listedName);

// Whether a name has an extension: a "." with at least one character after it.
bool nameHasExtension(const QString &name);

} // namespace brindle
