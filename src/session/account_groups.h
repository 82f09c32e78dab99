#pragma once

#include "common/login_state.h"
#include "session/group_cache.h"

#include <QString>
#include <QStringList>

namespace brindle {

class ConsoleHost;
class GroupTreeModel;
class MyGroupsReader;
class SessionPrompts;
class SessionState;
class SessionWindow;

// The account's group list after a login: from the cache or from the service's
// "My Groups" pages, shown in the group tree, and the tree's marks written back
// into the cache. Main thread only.
class AccountGroups {
public:
    struct Parts {
        SessionState &session;
        GroupTreeModel &tree;
        MyGroupsReader &reader;
        SessionPrompts &prompts;
        SessionWindow &window;
        ConsoleHost *console = nullptr; // none in brindle-cli
    };

    explicit AccountGroups(Parts parts);

    // After every login attempt: reads the groups (when logged in) and shows the outcome.
    void afterLogin(LoginState state, bool useCache);
    // Shows the login's outcome; when logged in, fills the tree from the names.
    void showLoginResult(const QStringList &groups);

    // Rebuilds the tree: the names sorted without regard to case, each with the marks
    // of its cached value ("C:N" when it has none).
    void fillGroupTree(const QStringList &names);
    // Writes every group's marks into the cache (nothing without a user or a tree).
    void saveGroupTree();
    void saveGroupState(int row);
    // A group deleted from the tree leaves the cache at once.
    void forgetGroup(const QString &name);

    // Around a download: the marks saved and the tree cleared before it, the tree
    // rebuilt from the cache after it.
    void putTreeAway();
    void bringTreeBack();

    GroupCache cache() const;

    // The support address the "no groups" message names.
    static QString supportMailAddress();
    // The web page on login problems that the login error box offers.
    static QString loginHelpAddress();

private:
    QStringList cachedOrFetchedGroups();

    Parts m_parts;
};

// Sets the tree item's check box and favourite mark from a profile string: checked
// when it holds "C", a favourite when it holds "F" (any case).
void applyGroupFlags(GroupTreeModel &tree, int row, const QString &profile);

} // namespace brindle
