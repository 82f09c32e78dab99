#pragma once

#include <QList>
#include <QModelIndex>
#include <QStringList>

class QTreeView;

namespace brindle {

class GroupTreeModel;

// The operations on the main window's group tree. The tree's items are counted in
// the order the view shows them: item 0 is the root ("<" + user + ">"), the groups
// follow from item 1. Operations on groups skip every item whose text holds "<".
class GroupTreeActions {
public:
    // view shows tree, directly or through an identity proxy.
    GroupTreeActions(GroupTreeModel &tree, QTreeView &view);

    int itemCount() const;
    QString itemText(int item) const;
    // The view's index of an item, and the item of a view index (-1 when none).
    QModelIndex viewIndex(int item) const;
    int itemOf(const QModelIndex &viewIndex) const;
    // The focused item (the view's current item); -1 when there is none.
    int focusedItem() const;
    // The group row of an item; -1 for the root or no item.
    static int groupRow(int item) { return item >= 1 ? item - 1 : -1; }

    void checkAll(bool on);
    void invertChecks();
    void checkFavourites(bool on);
    void checkSelected(bool on);
    // The focused group becomes a favourite (or stops being one).
    void markFocusedFavourite(bool on);
    // Checks (or clears) every group whose trimmed name starts with the trimmed text,
    // without regard to case; returns how many.
    int checkStartingWith(const QString &text, bool on);

    // Selects, scrolls to and focuses the first item (the root included) whose text
    // holds the text, without regard to case; false when none does.
    bool find(const QString &text);
    // The same from the item after the focused one, without wrapping around; the
    // focused item is unselected. False, with nothing changed, when none follows.
    bool findNext(const QString &text);

    // Adds a group below the root for every line that is not blank, unchecked and
    // not a favourite, each selected and scrolled to; returns the rows added.
    QList<int> addGroups(const QStringList &lines);

private:
    bool isGroup(int row) const;
    void focus(int item, bool clearSelection);

    GroupTreeModel &m_tree;
    QTreeView &m_view;
};

} // namespace brindle
