/*
 * Fills and saves the group tree of the logged-in account after login. The group list comes from
 * the per-user cache or from the my-groups reader. A list read fresh replaces the cache, and each
 * group's tick and favourite flags are restored from its cached profile. Saving writes the flags
 * back to the cache row by row. putTreeAway saves before clearing the tree, and bringTreeBack
 * rebuilds it from the cache.
 */
#include "session/account_groups.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "session/group_tree_model.h"
#include "session/my_groups_reader.h"
#include "session/session_ports.h"
#include "session/session_state.h"
#include "site/retrieval/event_wait.h"

#include <algorithm>

namespace brindle {

namespace {

const QString kFetchingStatus = QStringLiteral("Getting Mygroups.Please wait...");

QString noGroupsText()
{
    return QStringLiteral("No groups found. if you think you have registered groups, please try \r\n"
                          "logout and login again.\r\n\r\n"
                          "Otherwise, please click the + button to add your group of \r\nchoice.\r\n\r\n"
                          "If you need help, please write to ")
           + AccountGroups::supportMailAddress() + QLatin1Char('.');
}

void letEventsRun()
{
    // Called between rows while the tree is saved.
    delay(std::chrono::milliseconds(0));
}

} // namespace

AccountGroups::AccountGroups(Parts parts)
    : m_parts(parts)
{
}

QString AccountGroups::supportMailAddress()
{
    QString domain = QLatin1String(hosts::MAKER_SITE);
    if (domain.startsWith(QLatin1String("www.")))
        domain = domain.mid(4);
    return QStringLiteral("support@") + domain;
}

QString AccountGroups::loginHelpAddress()
{
    return QStringLiteral("http://") + QLatin1String(hosts::MAKER_SITE) + QStringLiteral("/loginhelp.html");
}

GroupCache AccountGroups::cache() const
{
    // A new cache object is made on each call, always for the current session's user name.
    return GroupCache(m_parts.session.userName());
}

void AccountGroups::afterLogin(LoginState state, bool useCache)
{
    log(QStringLiteral("Im after the login"));
    // Login failures are reset only on success, and a failed login shows an empty result.
    if (state == LoginState::LoggedIn) {
        m_parts.session.resetLoginFailures();
        QStringList groups;
        if (useCache) {
            groups = cachedOrFetchedGroups();
        } else {
            m_parts.window.setBusyStatus(kFetchingStatus);
            groups = m_parts.reader.readMyGroups();
        }
        showLoginResult(groups);
    } else {
        showLoginResult({});
    }
    // The busy state, console and window are handled on both outcomes.
    m_parts.window.resetBusy();
    if (m_parts.console)
        m_parts.console->hideConsole();
    m_parts.window.bringToFront();
}

QStringList AccountGroups::cachedOrFetchedGroups()
{
    m_parts.window.setBusyStatus(QStringLiteral("Getting Mygroups from cache..."));
    QStringList groups = cache().load();
    // A non-empty cache is used as it is and the reader is not asked.
    if (!groups.isEmpty())
        return groups;
    m_parts.window.setBusyStatus(kFetchingStatus);
    groups = m_parts.reader.readMyGroups();
    if (!groups.isEmpty()) {
        // A fresh, non-empty list replaces the whole cache. An empty one leaves the cache
        // untouched and shows a notice, and showLoginResult then adds its own error box.
        cache().clear();
        cache().cache(groups);
    } else {
        m_parts.prompts.messageBox(noGroupsText(), MessageKind::Information, false);
    }
    return groups;
}

void AccountGroups::showLoginResult(const QStringList &groups)
{
    SessionWindow &window = m_parts.window;
    window.resetBusy();
    // The session's own state decides here, not the list passed in.
    if (m_parts.session.loginState() != LoginState::LoggedIn) {
        window.showLoggedOut();
        window.setStatusText(QStringLiteral("Login Failed"));
        m_parts.prompts.messageBox(QStringLiteral("Login Failed"), MessageKind::Error, false);
        return;
    }
    m_parts.session.setGroupCount(int(groups.size()));
    window.showLoggedIn();
    fillGroupTree(groups);
    window.setStatusText(QStringLiteral("Ready..."));
    window.setBusyStatus(QStringLiteral("Ready..."));
    if (groups.isEmpty()) {
        m_parts.prompts.messageBox(
            QStringLiteral("Unable to Get Groups. Please Click the plus (+) button and add your group name"),
            MessageKind::Error, false);
        // After the error box, the window is asked to add groups at once.
        window.addGroups();
    }
}

void AccountGroups::fillGroupTree(const QStringList &names)
{
    QStringList sorted = names;
    // The stable sort keeps names that differ only in case in the order given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const GroupCache groupCache = cache();
    GroupTreeModel &tree = m_parts.tree;
    QList<GroupTreeModel::Group> groups;
    for (const QString &name : sorted)
        groups.append({name, true, false});
    tree.reset(m_parts.session.userName(), groups);
    for (int row = 0; row < tree.groupCount(); ++row)
        applyGroupFlags(tree, row, groupCache.profile(tree.group(row).name).value_or(newGroupProfile()));
}

void AccountGroups::saveGroupTree()
{
    GroupTreeModel &tree = m_parts.tree;
    // There is nothing to save without groups, or without a user to cache them under.
    if (tree.isEmpty() || m_parts.session.userName().isEmpty())
        return;
    SessionWindow &window = m_parts.window;
    window.setBusyStatus(QStringLiteral("Saving My Groups ..."));
    window.setBusyCaption(QStringLiteral("Caching.."));
    window.openBusy(QStringLiteral("Caching.."), 100);
    for (int row = 0; row < tree.groupCount(); ++row) {
        letEventsRun();
        // Rows whose name starts with "<" are not saved; saveGroupState also skips empty names and
        // any name holding "<".
        if (!tree.group(row).name.startsWith(QLatin1Char('<')))
            saveGroupState(row);
    }
    window.resetBusy();
}

void AccountGroups::saveGroupState(int row)
{
    const GroupTreeModel::Group &group = m_parts.tree.group(row);
    if (group.name.isEmpty() || group.name.contains(QLatin1Char('<')))
        return;
    const GroupCache groupCache = cache();
    groupCache.setMark(group.name, GroupMark::Tick, group.checked);
    groupCache.setMark(group.name, GroupMark::Favourite, group.favourite);
}

void AccountGroups::forgetGroup(const QString &name)
{
    cache().forget(name);
}

void AccountGroups::putTreeAway()
{
    // The tree is saved before it is cleared, so its flags can be restored by bringTreeBack.
    saveGroupTree();
    m_parts.tree.clear();
}

void AccountGroups::bringTreeBack()
{
    fillGroupTree(cache().load());
}

void applyGroupFlags(GroupTreeModel &tree, int row, const QString &profile)
{
    // "C" in the profile sets the tick and "F" the favourite, each independently of the other.
    tree.setChecked(row, containsText(profile, QStringLiteral("C")));
    tree.setFavourite(row, containsText(profile, QStringLiteral("F")));
}

} // namespace brindle
