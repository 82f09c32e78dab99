#pragma once

#include <QIdentityProxyModel>

namespace brindle {

// The group tree with its pictures: the account, a group and a favourite group.
class GroupIconModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

} // namespace brindle
