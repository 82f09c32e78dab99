#include "viewer/picture_view.h"

#include <QPainter>

namespace brindle::viewer {

PictureView::PictureView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    setMinimumSize(160, 120);
}

void PictureView::setPicture(Picture picture)
{
    m_picture = std::move(picture);
    update();
}

QString PictureView::message() const
{
    if (m_picture.path.isEmpty())
        return tr("Waiting for pictures...");
    if (m_picture.isReadable())
        return {};
    return tr("Not a readable picture:\n%1\n%2").arg(m_picture.path, m_picture.problem);
}

QRect PictureView::imageRect() const
{
    const QSizeF natural = QSizeF(m_picture.image.size()) / m_picture.image.devicePixelRatio();
    QSize size = natural.toSize();
    if (size.width() > width() || size.height() > height())
        size = size.scaled(this->size(), Qt::KeepAspectRatio);
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(this->rect().center());
    return rect;
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_picture.isReadable()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(), m_picture.image);
        return;
    }
    painter.setPen(palette().color(QPalette::BrightText));
    painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, message());
}

} // namespace brindle::viewer
