#pragma once

#include <QStringList>

namespace brindle {

class GroupTreeModel;

// Which groups a run takes, as the start dialog offers them.
enum class GroupChoice {
    CurrentGroup,      // "Download only current group"
    AllGroups,         // "Download all groups"
    AllChecked,        // "Download all checked groups"
    FromCurrentGroup,  // "Download all groups starting from the current group"
    AllFavourites,     // "Download all favourite groups"
    CheckedFavourites, // "Download all checked  favourite groups"
};

// The trimmed names of the groups the choice takes, in tree order. currentItem is
// the current group as a position among the tree's items (0 the root, 1 the first
// group), -1 when there is none. A tree without groups gives none.
QStringList collectGroups(GroupChoice choice, const GroupTreeModel &tree, int currentItem);

} // namespace brindle
