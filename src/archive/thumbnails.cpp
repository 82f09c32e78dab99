/*
 * Builds JPEG thumbnails of archived pictures. isPictureFile picks pictures by their extension,
 * and thumbnailName derives a digest-based file name. makeThumbnail reads the picture below the
 * archive root, shrinks it so its longest side is at most kThumbnailSize, puts any transparency on
 * white and hands the bytes to the OutputWriter. The name changes whenever the path, size or time
 * changes, so the exists check in makeThumbnail is the only cache.
 */
#include "archive/thumbnails.h"

#include "archive/output_writer.h"
#include "platform/files/safe_path.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace brindle {

bool isPictureFile(const QString &path)
{
    static const QStringList extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                           QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp")};
    // Only the text after the last dot counts, so "a.tar.JPG" matches as "jpg"; a path with no dot
    // is never a picture.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(path.mid(dot + 1).toLower());
}

QString thumbnailName(const StoredFile &photo)
{
    // The newline separators keep the parts apart, so path "a1" with size 2 and path "a" with size
    // 12 give different keys.
    const QByteArray key = photo.path.toUtf8() + '\n' + QByteArray::number(photo.size) + '\n'
        + QByteArray::number(photo.modified);
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex()) + QStringLiteral(".jpg");
}

bool makeThumbnail(const QString &root, const StoredFile &photo, const QStringList &folder, OutputWriter &writer,
                   QString *problem)
{
    const QStringList target = folder + QStringList{thumbnailName(photo)};
    if (writer.exists(target))
        return true;
    const SafePath source = SafePath::belowRelative(root, photo.path);
    if (!source.isValid()) {
        *problem = source.error();
        return false;
    }
    QImageReader reader(source.path());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Example: a 4000x3000 photo decodes at 320x240, twice the thumbnail size, and boundedTo keeps
    // a smaller picture from being enlarged.
    if (size.isValid()) // decode at a reduced size where the format allows it
        reader.setScaledSize(size.scaled(kThumbnailSize * 2, kThumbnailSize * 2, Qt::KeepAspectRatio).boundedTo(size));
    QImage image = reader.read();
    if (image.isNull()) {
        *problem = QStringLiteral("%1: %2").arg(photo.path, reader.errorString());
        return false;
    }
    // Second, smooth step of the shrinking: a 320x240 decode becomes 160x120.
    image = image.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) { // transparent parts on white, as a page shows them
        QImage canvas(image.size(), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter(&canvas).drawImage(0, 0, image);
        image = canvas;
    }
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    if (!image.save(&bytes, "JPEG", 80)) {
        *problem = QStringLiteral("%1: the thumbnail could not be encoded").arg(photo.path);
        return false;
    }
    if (!writer.write(target, bytes.data())) {
        *problem = writer.errors().value(writer.errors().size() - 1);
        return false;
    }
    return true;
}

} // namespace brindle
