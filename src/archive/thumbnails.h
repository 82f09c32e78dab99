#pragma once

#include "archive/archive_scan.h"

#include <QString>

namespace brindle {

class OutputWriter;

// Longest side of a thumbnail, in pixels.
inline constexpr int kThumbnailSize = 160;

// Whether the file's name says it is a picture the program can read.
bool isPictureFile(const QString &path);

// The thumbnail's file name for a photo: a digest of its path, size and time, so a
// replaced photo gets a new thumbnail and an unchanged one keeps its own.
QString thumbnailName(const StoredFile &photo);

// Makes the thumbnail of the photo (root + photo.path) as folder/name below the
// root, unless it exists already. False, with the reason in problem, when the
// picture cannot be read or the thumbnail cannot be written.
bool makeThumbnail(const QString &root, const StoredFile &photo, const QStringList &folder, OutputWriter &writer,
                   QString *problem);

} // namespace brindle
