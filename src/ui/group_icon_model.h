#pragma once

#include <QIdentityProxyModel>

namespace brindle {

// The group tree with its pictures: the account, a group and a favourite group.
// It also tells when the user ticks or clears a group's check box in the view.
class GroupIconModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The view changed the check box of this item (an index of this model).
    void checkChangedByUser(const QModelIndex &index);
};

} // namespace brindle
