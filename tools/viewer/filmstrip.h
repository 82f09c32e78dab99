#pragma once

#include "viewer/picture.h"

#include <QListWidget>

namespace brindle::viewer {

// The row of the last pictures received, newest on the left, as thumbnails.
// Only the thumbnails are kept, never the pictures themselves.
class Filmstrip : public QListWidget {
    Q_OBJECT

public:
    static constexpr int capacity = 12;
    static constexpr QSize thumbnailSize{96, 72};

    explicit Filmstrip(QWidget *parent = nullptr);

    // Puts the picture first and selects it; the oldest beyond capacity goes.
    void addPicture(const Picture &picture);

    // Selects the neighbour offset places to the right (older) or left (newer).
    void step(int offset);

    QString pathAt(int row) const;
    bool isReadableAt(int row) const;

signals:
    // The user selected another thumbnail.
    void pictureChosen(const QString &path);

private:
    QIcon thumbnail(const Picture &picture) const;
};

} // namespace brindle::viewer
