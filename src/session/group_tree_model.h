#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

namespace brindle {

// The account's groups as the main window's tree shows them: one root item
// ("<" + user name + ">", no check box) and a child per group with a check box
// (download this group) and a favourite mark. The view maps IconRole to pictures:
// 0 the account, 1 a group, 3 a favourite group.
class GroupTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        FavouriteRole = Qt::UserRole + 1, // bool
        IconRole,                         // int
    };
    static constexpr int kAccountIcon = 0;
    static constexpr int kGroupIcon = 1;
    static constexpr int kFavouriteIcon = 3;

    struct Group {
        QString name;
        bool checked = true;
        bool favourite = false;
    };

    using QAbstractItemModel::QAbstractItemModel;

    // Replaces every item: the root for the user and the groups in the given order.
    // With more than one group the first is suggested for selection.
    void reset(const QString &userName, const QList<Group> &groups);
    void clear();

    bool isEmpty() const { return !m_hasRoot; }
    int groupCount() const { return int(m_groups.size()); }
    // Texts of every item, the root first.
    QStringList itemTexts() const;
    const Group &group(int row) const { return m_groups.at(row); }
    void setChecked(int row, bool checked);
    void setFavourite(int row, bool favourite);

    QModelIndex rootIndex() const;
    QModelIndex groupIndex(int row) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The item suggested by the last reset; invalid when none.
    QModelIndex suggestedSelection() const { return m_suggested ? groupIndex(0) : QModelIndex(); }

signals:
    // The item the view should select after a reset.
    void selectionSuggested(const QModelIndex &index);

private:
    // Internal id of the root item; groups carry their parent's id + 1.
    static constexpr quintptr kRootId = 0;
    static constexpr quintptr kGroupId = 1;

    bool isGroup(const QModelIndex &index) const;
    void changed(int row, int role);

    bool m_hasRoot = false;
    QString m_rootText;
    QList<Group> m_groups;
    bool m_suggested = false;
};

} // namespace brindle
