#pragma once

#include "viewer/picture.h"

#include <QIcon>
#include <QWidget>

class QStyle;

namespace brindle::viewer {

// The icon of a file's type: the desktop theme's, else the style's file or folder icon.
QIcon typeIcon(const Picture &picture, const QStyle *style);

// Shows one picture scaled down to fit (never enlarged), centred; a file that is not
// a readable picture (a PDF, an archive, a damaged picture) by its type's icon, its
// name and its type.
class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget *parent = nullptr);

    void setPicture(Picture picture);
    const Picture &picture() const { return m_picture; }

    // The text shown below the type's icon instead of a picture: the file's name and
    // its type; empty while a picture is shown.
    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect imageRect() const;

    Picture m_picture;
};

} // namespace brindle::viewer
