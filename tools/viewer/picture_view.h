#pragma once

#include "viewer/picture.h"

#include <QWidget>

namespace brindle::viewer {

// Shows one picture scaled down to fit (never enlarged), centred; for a path that
// is not a readable picture it says so instead.
class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget *parent = nullptr);

    void setPicture(Picture picture);
    const Picture &picture() const { return m_picture; }

    // The text shown instead of a picture; empty while a picture is shown.
    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect imageRect() const;

    Picture m_picture;
};

} // namespace brindle::viewer
