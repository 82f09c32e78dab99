/*
 * Loads one file into a Picture. The type comes first. The image is decoded only for an existing
 * regular file, and it is scaled down while decoding when it exceeds the bound. Every failure
 * leaves its reason in problem.
 */
#include "viewer/picture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

namespace brindle::viewer {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("brindle::viewer::Picture", text);
}

} // namespace

Picture loadPicture(const QString &path, const QSize &bound)
{
    Picture picture;
    picture.path = path;
    const QFileInfo info(path);
    // Only regular files are read: reading a pipe or a device could block the viewer.
    picture.type = QMimeDatabase().mimeTypeForFile(info, info.isFile() ? QMimeDatabase::MatchDefault
                                                                       : QMimeDatabase::MatchExtension);
    // The type is already set here, so even a missing file or a folder is shown by its type.
    if (!info.exists()) {
        picture.problem = tr("The file does not exist.");
        return picture;
    }
    if (!info.isFile()) {
        picture.problem = tr("This is not a file.");
        return picture;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // reader.size() is invalid when the format gives no size up front; the image is then read at
    // full size.
    if (size.isValid() && bound.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    picture.image = reader.read();
    if (picture.image.isNull())
        picture.problem = reader.errorString();
    return picture;
}

} // namespace brindle::viewer
