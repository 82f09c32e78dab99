/*
 * Turns a GroupChoice into group names taken from the tree's item texts, where item 0 is the root
 * and item n is tree.group(n - 1). The current-group choice looks only at the item's text. The
 * other choices walk the items and filter each group's checked and favourite flags through takes.
 */
#include "ui/group_selection.h"

#include "common/text_utils.h"
#include "session/group_tree_model.h"

namespace brindle {

namespace {

// CurrentGroup, AllGroups and FromCurrentGroup reach the default case, which takes every group.
bool takes(GroupChoice choice, const GroupTreeModel::Group &group)
{
    switch (choice) {
    case GroupChoice::AllChecked:
        return group.checked;
    case GroupChoice::AllFavourites:
        return group.favourite;
    case GroupChoice::CheckedFavourites:
        return group.checked && group.favourite;
    default:
        return true;
    }
}

} // namespace

QStringList collectGroups(GroupChoice choice, const GroupTreeModel &tree, int currentItem)
{
    const QStringList items = tree.itemTexts();
    QStringList names;
    // A tree with only a root, or no items at all, gives no names.
    if (items.size() <= 1)
        return names;
    const bool hasCurrent = currentItem >= 0 && currentItem < items.size();
    int first = 1;
    switch (choice) {
    case GroupChoice::CurrentGroup:
        // An item whose text holds '<', such as the root at item 0, gives no name.
        if (hasCurrent && !items.at(currentItem).contains(QLatin1Char('<')))
            names.append(trim(items.at(currentItem)));
        return names;
    case GroupChoice::FromCurrentGroup:
        if (!hasCurrent)
            return names;
        // qMax moves a current root up to the first group: currentItem 0 starts at item 1, and
        // currentItem 3 starts at item 3.
        first = qMax(currentItem, 1);
        break;
    default:
        break;
    }
    for (int item = first; item < items.size(); ++item) {
        // item - 1 turns the item number into the group row whose flags are tested.
        if (takes(choice, tree.group(item - 1)))
            names.append(trim(items.at(item)));
    }
    return names;
}

} // namespace brindle
