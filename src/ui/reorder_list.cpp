/*
 * Turns a tree widget into a flat list whose rows the user reorders by dragging them inside the
 * view. addRow gives rows no drop flag, so a drop can only fall between rows. dropEvent takes the
 * dragged row from the current item and the target from the row under the pointer. It moves the
 * row itself through moveRow, which callers may also use directly.
 */
#include "ui/reorder_list.h"

#include <QDropEvent>

namespace brindle {

ReorderList::ReorderList(QWidget *parent)
    : QTreeWidget(parent)
{
    // Rows have no children, so no expand markers are drawn in front of them.
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Drags are accepted only from this same view.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setAllColumnsShowFocus(true);
}

void ReorderList::addRow(const QStringList &texts)
{
    auto *item = new QTreeWidgetItem(texts);
    // Rows land between rows, never on one.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    addTopLevelItem(item);
}

void ReorderList::moveRow(int from, int target, Place place)
{
    const int count = topLevelItemCount();
    if (from == target || from < 0 || from >= count || target < 0 || target >= count)
        return;
    QTreeWidgetItem *item = takeTopLevelItem(from);
    // The row is taken out before it is inserted, so every later index drops by one. Example with
    // rows 0 to 4: from 1 to target 3 Above gives position 2, just before the old row 3, and Below
    // gives 3. From 3 to target 1 Above gives 1.
    int position = from < target ? target - 1 : target;
    if (place == Place::Below)
        ++position;
    insertTopLevelItem(position, item);
    setCurrentItem(item);
}

void ReorderList::dropEvent(QDropEvent *event)
{
    const QTreeWidgetItem *dragged = currentItem();
    const int from = dragged ? indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(dragged)) : -1;
    QTreeWidgetItem *over = itemAt(event->position().toPoint());
    // Drops from other widgets, or with no current row to move, are refused.
    if (event->source() != this || from < 0) {
        event->ignore();
        return;
    }
    // A drop on the empty area below the rows moves the row to the end.
    if (!over) {
        moveRow(from, topLevelItemCount() - 1, Place::Below);
    } else {
        const int target = indexOfTopLevelItem(over);
        // Any indicator other than AboveItem counts as Below.
        moveRow(from, target, dropIndicatorPosition() == QAbstractItemView::AboveItem ? Place::Above : Place::Below);
    }
    // The row is moved already; the view must not remove the source as after a move.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

} // namespace brindle
