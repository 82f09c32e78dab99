/*
 * Keeps a horizontal row of at most capacity thumbnails with the newest at row 0. Each item
 * carries its picture's path and readability in two data roles, so only the icon is kept.
 * addPicture inserts with signals blocked, so adding never emits pictureChosen. Only a change of
 * selection by the user or by step() does, and pathAt turns the row back into a path.
 */
#include "viewer/filmstrip.h"

#include "viewer/picture_view.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace brindle::viewer {

namespace {

// Roles from Qt::UserRole upward are free for application data; these two must stay distinct from
// each other.
constexpr int pathRole = Qt::UserRole;
constexpr int readableRole = Qt::UserRole + 1;

} // namespace

Filmstrip::Filmstrip(QWidget *parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setIconSize(thumbnailSize);
    setGridSize(thumbnailSize + QSize(24, 28));
    setTextElideMode(Qt::ElideMiddle);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window handles the arrow keys, whatever has the focus.
    setFocusPolicy(Qt::NoFocus);
    // One grid row (100 px high for the 96x72 icons), plus a horizontal scroll bar and the frame
    // on both sides, plus 4 px to spare.
    setFixedHeight(gridSize().height() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * frameWidth() + 4);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list is emptied or nothing is current, and there is no path to
        // emit then.
        if (row >= 0)
            emit pictureChosen(pathAt(row));
    });
}

void Filmstrip::addPicture(const Picture &picture)
{
    auto *item = new QListWidgetItem(thumbnail(picture), QFileInfo(picture.path).fileName());
    item->setData(pathRole, picture.path);
    item->setData(readableRole, picture.isReadable());
    // Escaped, so a name that looks like markup is shown as it is.
    const QString tip = picture.isReadable() ? picture.path : picture.path + QLatin1Char('\n') + picture.type.comment();
    item->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(tip.toHtmlEscaped()));
    // Blocks currentRowChanged for the insert, the trim and the selection below, so the picture
    // the window is already showing is not loaded again through pictureChosen.
    const QSignalBlocker blocker(this);
    insertItem(0, item);
    // The oldest items sit at the end. takeItem hands the item back, so it must be deleted here.
    // Example: with 12 items, a 13th goes in at row 0 and row 12 is deleted.
    while (count() > capacity)
        delete takeItem(count() - 1);
    setCurrentRow(0);
    scrollToItem(item);
}

void Filmstrip::step(int offset)
{
    if (count() == 0)
        return;
    // Clamped to both ends, so Left on the newest stays there. With no current row (-1), a step of
    // 1 selects row 0.
    setCurrentRow(std::clamp(currentRow() + offset, 0, count() - 1));
}

QString Filmstrip::pathAt(int row) const
{
    const QListWidgetItem *entry = item(row);
    return entry ? entry->data(pathRole).toString() : QString();
}

bool Filmstrip::isReadableAt(int row) const
{
    const QListWidgetItem *entry = item(row);
    return entry && entry->data(readableRole).toBool();
}

QIcon Filmstrip::thumbnail(const Picture &picture) const
{
    // A file that cannot be shown as a picture gets the same type icon that PictureView draws.
    if (!picture.isReadable())
        return typeIcon(picture, style());
    return QIcon(QPixmap::fromImage(picture.image.scaled(thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace brindle::viewer
