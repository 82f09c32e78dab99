#pragma once

#include "platform/files/safe_path.h"

#include <QString>

namespace brindle {

// How each generation of photo pages turns the names it lists into the archive's
// folders and files. Each site cleans with its own table first; what is left is then
// proven by the path guard (SafePath), which refuses what could leave the group's
// photo folder or is no file name at all (the caller ends the photo Error then).

// A name's extension as the archive reads it: from its last "." on, the dot included;
// empty when it has no dot, or when a "/", "\" or ":" follows that dot.
QString photoNameExtension(const QString &name);

// Each generation's own table; every occurrence is replaced.
// Current: "&amp;" -> "&", "&quot;" -> '"', "<" -> "%3C", ":" -> "_", "/" -> "_",
// ">" -> "%3E", "*" -> "%2A", "?" -> "%3F".
QString fixCurrentPhotoName(const QString &name);
// Oldest: "<" -> "%3C", ":" -> "_", "\" -> "_", ">" -> "%3E", "*" -> "%2A", "?" -> "%3F",
// '"' -> "%22".
QString fixOldestPhotoName(const QString &name);
// Second: "&amp;" -> "&", "&quot;" -> '"', "<" -> "%3C", ":" -> "_", "\" -> "_",
// ">" -> "%3E", "*" -> "%2A", "?" -> "%3F".
QString fixBrowsePhotoName(const QString &name);

// The name part of a record key: the text after the last "\" or ":", with the first
// occurrence of its extension taken out ("TempFileName.txt" gives "TempFileName").
QString recordName(const QString &listedName);

// Current pages. The file name of a picture: the picture address's last part when it
// has an extension, else the listed name; ".jpg" added when the extension is blank or
// a lone ".".
QString currentPhotoFileName(const QString &pictureAddress, const QString &listedName);
// photoFolder + the album's folders (each "/" of the album name opens a folder inside
// the one before; "/" itself is the photo folder) + the file name.
SafePath currentPhotoPath(const SafePath &photoFolder, const QString &albumName, const QString &fileName);

// Oldest pages. photoFolder + the folder path (URL-decoded; its levels joined by "_"
// into one folder) + the picture's file name (URL-decoded).
SafePath oldestPhotoPath(const SafePath &photoFolder, const QString &folderPath, const QString &fileName);

// Second pages. The listed name with the picture's extension added (a listed "a.jpg"
// becomes "a.jpg.jpg"), or the picture's name when nothing is listed.
QString browsePhotoFileName(const QString &listedName, const QString &pictureName);
// photoFolder + the album name (URL-decoded, its "/" made "_") + the file name (URL-decoded).
SafePath browsePhotoPath(const SafePath &photoFolder, const QString &albumName, const QString &fileName);

} // namespace brindle
