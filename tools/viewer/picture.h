#pragma once

#include <QImage>
#include <QMimeType>
#include <QSize>
#include <QString>

namespace brindle::viewer {

// One picture as the viewer holds it: the decoded image, or why there is none. The
// file's type is known either way, so what is not a picture is shown by its type.
struct Picture {
    QString path;
    QImage image;
    QString problem;
    QMimeType type;

    bool isReadable() const { return !image.isNull(); }
};

// Reads the picture at path, decoding one larger than bound at a size that fits
// in bound, so memory stays bounded whatever the file holds. Anything that is not
// a readable picture (missing, a folder or device, damaged, not a picture) gives a
// Picture without image and with the reason in problem.
Picture loadPicture(const QString &path, const QSize &bound);

} // namespace brindle::viewer
