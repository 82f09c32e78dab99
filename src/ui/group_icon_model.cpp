/*
 * Passes every role through unchanged except the decoration role. For that role it builds an icon
 * from the number GroupTreeModel gives under IconRole, using the application style's standard
 * icons.
 */
#include "ui/group_icon_model.h"

#include "session/group_tree_model.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace brindle {

QVariant GroupIconModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DecorationRole)
        return QIdentityProxyModel::data(index, role);
    QStyle *style = QApplication::style();
    // Any number other than the account or favourite icon falls to the folder icon.
    switch (QIdentityProxyModel::data(index, GroupTreeModel::IconRole).toInt()) {
    case GroupTreeModel::kAccountIcon:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    case GroupTreeModel::kFavouriteIcon:
        return style->standardIcon(QStyle::SP_DialogYesButton);
    default:
        return style->standardIcon(QStyle::SP_DirIcon);
    }
}

} // namespace brindle
