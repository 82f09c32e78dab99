/*
 * Implements a two-level item model: an optional root item for the account and one child row per
 * group, held in a plain list. Indexes are told apart by their internal id alone (root 0, group
 * 1), so index, parent, rowCount and data need no pointers into the data. reset and clear replace
 * everything inside a model reset. setChecked and setFavourite, called directly or through
 * setData, update one row and report the changed role together with the icon role.
 */
#include "session/group_tree_model.h"

namespace brindle {

void GroupTreeModel::reset(const QString &userName, const QList<Group> &groups)
{
    beginResetModel();
    m_hasRoot = true;
    m_rootText = QLatin1Char('<') + userName + QLatin1Char('>');
    m_groups = groups;
    // One group is never suggested. With two or more, row 0 is suggested.
    m_suggested = groups.size() > 1;
    endResetModel();
    // Emitted after endResetModel, so the view already knows the new rows when it selects.
    if (m_suggested)
        emit selectionSuggested(groupIndex(0));
}

void GroupTreeModel::clear()
{
    beginResetModel();
    m_hasRoot = false;
    m_rootText.clear();
    m_groups.clear();
    m_suggested = false;
    endResetModel();
}

QStringList GroupTreeModel::itemTexts() const
{
    QStringList texts;
    if (!m_hasRoot)
        return texts;
    texts.append(m_rootText);
    for (const Group &g : m_groups)
        texts.append(g.name);
    return texts;
}

void GroupTreeModel::setChecked(int row, bool checked)
{
    // row is not range-checked; callers pass 0 to groupCount()-1.
    m_groups[row].checked = checked;
    changed(row, Qt::CheckStateRole);
}

void GroupTreeModel::setFavourite(int row, bool favourite)
{
    m_groups[row].favourite = favourite;
    changed(row, FavouriteRole);
}

void GroupTreeModel::changed(int row, int role)
{
    const QModelIndex item = groupIndex(row);
    // IconRole is reported as well, because a favourite change switches the icon between 1 and 3.
    emit dataChanged(item, item, {role, IconRole});
}

QModelIndex GroupTreeModel::rootIndex() const
{
    return m_hasRoot ? createIndex(0, 0, kRootId) : QModelIndex();
}

QModelIndex GroupTreeModel::groupIndex(int row) const
{
    if (row < 0 || row >= groupCount())
        return {};
    return createIndex(row, 0, kGroupId);
}

bool GroupTreeModel::isGroup(const QModelIndex &index) const
{
    return index.isValid() && index.internalId() == kGroupId;
}

QModelIndex GroupTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0)
        return {};
    // The top level holds only row 0, the root, and only while a root exists.
    if (!parent.isValid())
        return row == 0 ? rootIndex() : QModelIndex();
    if (parent.internalId() == kRootId)
        return groupIndex(row);
    return {};
}

QModelIndex GroupTreeModel::parent(const QModelIndex &child) const
{
    // Groups hang under the root, and the root itself has no parent.
    return isGroup(child) ? rootIndex() : QModelIndex();
}

int GroupTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_hasRoot ? 1 : 0;
    if (parent.internalId() == kRootId)
        return groupCount();
    return 0;
}

int GroupTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant GroupTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (!isGroup(index)) {
        if (role == Qt::DisplayRole)
            return m_rootText;
        if (role == IconRole)
            return kAccountIcon;
        return {};
    }
    const Group &g = m_groups.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return g.name;
    case Qt::CheckStateRole:
        // For example, a group with checked false shows an empty check box. Its icon is 3 when it
        // is a favourite, 1 otherwise.
        return g.checked ? Qt::Checked : Qt::Unchecked;
    case FavouriteRole:
        return g.favourite;
    case IconRole:
        return g.favourite ? kFavouriteIcon : kGroupIcon;
    default:
        return {};
    }
}

bool GroupTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!isGroup(index))
        return false;
    if (role == Qt::CheckStateRole) {
        // Only Qt::Checked counts as checked, so Qt::PartiallyChecked clears the mark.
        setChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == FavouriteRole) {
        setFavourite(index.row(), value.toBool());
        return true;
    }
    return false;
}

Qt::ItemFlags GroupTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags common = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only groups get a check box; the root can be selected but not checked.
    return isGroup(index) ? common | Qt::ItemIsUserCheckable : common;
}

} // namespace brindle
