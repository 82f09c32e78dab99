/*
 * Translates between item numbers (0 is the root, n is group row n - 1) and the view's indexes,
 * going through a QAbstractProxyModel when the view shows one. Checks, favourites and additions
 * are made through GroupTreeModel's setters, so the view follows the model. Every per-group change
 * first passes isGroup, which drops rows out of range and names holding '<'. The searches move the
 * view's current index and selection through focus.
 */
#include "ui/group_tree_actions.h"

#include "common/text_utils.h"
#include "session/group_tree_model.h"

#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QTreeView>

namespace brindle {

GroupTreeActions::GroupTreeActions(GroupTreeModel &tree, QTreeView &view)
    : m_tree(tree)
    , m_view(view)
{
}

int GroupTreeActions::itemCount() const
{
    // An empty tree has 0 items; otherwise the count is the root plus the groups, so 5 groups give
    // 6 items.
    return m_tree.isEmpty() ? 0 : m_tree.groupCount() + 1;
}

QString GroupTreeActions::itemText(int item) const
{
    // value() returns an empty string for an item out of range, so the searches simply find no
    // match there.
    return m_tree.itemTexts().value(item);
}

QModelIndex GroupTreeActions::viewIndex(int item) const
{
    // Item 0 maps to the root index and item n to the index of group n - 1.
    const QModelIndex source = item == 0 ? m_tree.rootIndex() : m_tree.groupIndex(item - 1);
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(m_view.model()))
        return proxy->mapFromSource(source);
    return source;
}

int GroupTreeActions::itemOf(const QModelIndex &index) const
{
    QModelIndex source = index;
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(m_view.model()))
        source = proxy->mapToSource(index);
    if (!source.isValid())
        return -1;
    // A source index without a valid parent is the root and gives item 0. A child at row r gives
    // item r + 1.
    return source.parent().isValid() ? source.row() + 1 : 0;
}

int GroupTreeActions::focusedItem() const
{
    return itemOf(m_view.currentIndex());
}

bool GroupTreeActions::isGroup(int row) const
{
    // A row counts as a group when it is within range and its name holds no '<'.
    return row >= 0 && row < m_tree.groupCount() && !m_tree.group(row).name.contains(QLatin1Char('<'));
}

void GroupTreeActions::checkAll(bool on)
{
    for (int row = 0; row < m_tree.groupCount(); ++row) {
        if (isGroup(row))
            m_tree.setChecked(row, on);
    }
}

void GroupTreeActions::invertChecks()
{
    for (int row = 0; row < m_tree.groupCount(); ++row) {
        if (isGroup(row))
            m_tree.setChecked(row, !m_tree.group(row).checked);
    }
}

void GroupTreeActions::checkFavourites(bool on)
{
    for (int row = 0; row < m_tree.groupCount(); ++row) {
        if (isGroup(row) && m_tree.group(row).favourite)
            m_tree.setChecked(row, on);
    }
}

void GroupTreeActions::checkSelected(bool on)
{
    // Repainting is switched off for the whole loop and switched back on after it.
    m_view.setUpdatesEnabled(false);
    // selectedIndexes lists one index per selected column, so a row can come up more than once and
    // is set again to the same value. The root maps through groupRow to -1 and is skipped.
    for (const QModelIndex &index : m_view.selectionModel()->selectedIndexes()) {
        const int row = groupRow(itemOf(index));
        if (isGroup(row))
            m_tree.setChecked(row, on);
    }
    m_view.setUpdatesEnabled(true);
}

void GroupTreeActions::markFocusedFavourite(bool on)
{
    const int row = groupRow(focusedItem());
    // The setter is called only when the flag actually changes.
    if (isGroup(row) && m_tree.group(row).favourite != on)
        m_tree.setFavourite(row, on);
}

int GroupTreeActions::checkStartingWith(const QString &text, bool on)
{
    const QString start = trim(text);
    int count = 0;
    for (int row = 0; row < m_tree.groupCount(); ++row) {
        // Both sides are trimmed and compared without regard to case. An empty or blank text
        // matches every group.
        if (isGroup(row) && trim(m_tree.group(row).name).startsWith(start, Qt::CaseInsensitive)) {
            m_tree.setChecked(row, on);
            ++count;
        }
    }
    return count;
}

void GroupTreeActions::focus(int item, bool clearSelection)
{
    const QModelIndex index = viewIndex(item);
    m_view.scrollTo(index);
    // ClearAndSelect replaces the selection, while Select adds the item to the selection already
    // there.
    m_view.selectionModel()->setCurrentIndex(
        index, clearSelection ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
    m_view.setFocus();
}

bool GroupTreeActions::find(const QString &text)
{
    for (int item = 0; item < itemCount(); ++item) {
        // Unlike the per-group operations, this search includes the root and names holding '<'.
        if (itemText(item).contains(text, Qt::CaseInsensitive)) {
            focus(item, true);
            return true;
        }
    }
    return false;
}

bool GroupTreeActions::findNext(const QString &text)
{
    const int focused = focusedItem();
    if (focused < 0)
        return false;
    // The search stops at the last item and does not wrap around to the start.
    for (int item = focused + 1; item < itemCount(); ++item) {
        if (itemText(item).contains(text, Qt::CaseInsensitive)) {
            // Only the previously focused item is deselected; any other selected items stay
            // selected.
            m_view.selectionModel()->select(viewIndex(focused), QItemSelectionModel::Deselect);
            focus(item, false);
            return true;
        }
    }
    return false;
}

QList<int> GroupTreeActions::addGroups(const QStringList &lines)
{
    QList<int> added;
    // The entries are joined with newlines and split again, so one entry holding several lines
    // gives several names.
    const QStringList names = splitLines(trim(lines.join(QLatin1Char('\n'))));
    // Without a root there is nothing to add groups under, so nothing is added.
    if (itemCount() == 0)
        return added;
    for (const QString &line : names) {
        const QString name = trim(line);
        if (name.isEmpty())
            continue;
        const int row = m_tree.appendGroup({name, false, false});
        // A negative row means the model did not add the group, so it is left out of the result.
        if (row < 0)
            continue;
        added.append(row);
        // The group at row r is item r + 1. Using Select keeps the groups added earlier selected
        // too.
        focus(row + 1, false);
    }
    return added;
}

} // namespace brindle
