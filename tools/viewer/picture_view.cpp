/*
 * Draws the current Picture. A readable image is fitted into the widget. Otherwise it draws an
 * icon for the file's type, with the name and the type below it. Before any picture arrives it
 * shows only a waiting text. The filmstrip uses typeIcon too, so both show the same icon.
 */
#include "viewer/picture_view.h"

#include <QFileInfo>
#include <QPainter>
#include <QStyle>

namespace brindle::viewer {

namespace {

constexpr int kIconSize = 96;

} // namespace

QIcon typeIcon(const Picture &picture, const QStyle *style)
{
    // The theme's icon for the exact type comes first, then the icon for its generic family, then
    // the style's icon.
    QIcon icon = QIcon::fromTheme(picture.type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(picture.type.genericIconName());
    if (icon.isNull())
        icon = style->standardIcon(picture.type.inherits(QStringLiteral("inode/directory")) ? QStyle::SP_DirIcon
                                                                                              : QStyle::SP_FileIcon);
    return icon;
}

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
    const QString name = QFileInfo(m_picture.path).fileName();
    // A path that ends in a separator has no file name, so the whole path is shown instead.
    return (name.isEmpty() ? m_picture.path : name) + QLatin1Char('\n') + m_picture.type.comment();
}

QRect PictureView::imageRect() const
{
    // Dividing by devicePixelRatio gives the size in the widget's logical pixels. The image is
    // only ever shrunk: 2000x1000 in an 800x600 widget is drawn at 800x400 and centred, while
    // 400x300 keeps its size.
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
    // The type's icon above the middle, the name and type below it.
    QRect iconRect(0, 0, kIconSize, kIconSize);
    // The icon's centre sits 48 px above the middle, which leaves the lower half for the text.
    iconRect.moveCenter(rect().center() - QPoint(0, kIconSize / 2));
    // An empty path is the waiting state, which shows text only and no icon.
    if (!m_picture.path.isEmpty())
        typeIcon(m_picture, style()).paint(&painter, iconRect);
    painter.setPen(palette().color(QPalette::BrightText));
    // 12 px margins at the sides and bottom, and the text starts 12 px below the icon.
    const QRect textRect(12, iconRect.bottom() + 12, width() - 24, height() - iconRect.bottom() - 24);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, message());
}

} // namespace brindle::viewer
