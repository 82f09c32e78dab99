#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace brindle {

// Where a list of the group name manager is kept.
enum class NameSourceKind {
    GroupsFile,      // "[Grabbed Groups]": GrabbedGroups.ini, section DATA, value "y"
    UrlsFile,        // "[Grabbed URLs]": GrabbedURLs.ini, the same way
    CollectedGroups, // "[Collected Groups]": the registry key GrabbedGroups the downloads fill
    CollectedUrls,   // "[Collected URLs]": the registry key GrabbedURLs
    AccountCache,    // an account's group cache, Profiles\<account>
};

struct NameSource {
    NameSourceKind kind = NameSourceKind::GroupsFile;
    QString title;   // as the list of sources shows it
    QString account; // the account, for AccountCache

    bool operator==(const NameSource &) const = default;
};

// Why a typed name cannot be stored.
enum class NameProblem {
    None,
    Empty,     // nothing but blanks, or a text the list's store cannot hold
    Duplicate, // a listed name equals it (trimmed, without regard to case)
};

// The name lists of the group name manager: the two data files, the two registry
// keys that downloads fill with the names of other groups and addresses they find,
// and the group cache of every account. Each change is stored at once.
//
// A name added to or renamed in an account's cache gets a value with empty data,
// so it reads as not checked and not a favourite; a rename drops the old value
// with its state.
class GroupNameLists {
public:
    // The two files, the two registry keys, then one per account (the sub keys of
    // Profiles in the registry's order).
    static QList<NameSource> sources();

    // The names of the source in stored order; an unreadable file gives none.
    static QStringList names(const NameSource &source);

    // The problem of storing text next to the names; except is the index of a name
    // being renamed, left out of the comparison (-1 for none).
    static NameProblem check(const NameSource &source, const QStringList &names, const QString &text,
                             qsizetype except = -1);

    // Store the name as given. False (logged) when the store could not be written.
    static bool add(const NameSource &source, const QString &name);
    static bool rename(const NameSource &source, const QString &oldName, const QString &newName);
    static bool remove(const NameSource &source, const QString &name);

private:
    static bool isFile(const NameSource &source);
};

} // namespace brindle
