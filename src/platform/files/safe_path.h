#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

// How a name is cleaned before the guard looks at it. Each section cleans the names
// it takes from pages by its own table first; the guard's rules apply to every name.
enum class NameCleaning {
    AsGiven,  // the caller has already cleaned the name
    Portable, // the characters other file systems refuse (\ / : * ? " < > |) and
              // control characters (C0, DEL, C1) become "_", and so does every ".."; a name of dots
              // alone becomes "_"
};

// The one way the program turns names from outside (pages, the service, the user)
// into paths. A SafePath is root + names, each name exactly one file or folder name,
// proven to stay below root:
//   - a name may not be empty, "." or "..", also not once percent escapes are decoded;
//   - it may not hold "/" or "\" (a name is never a path of its own), a NUL or any
//     other control character, or percent escapes that decode to one of these;
//   - it may be at most 255 bytes long in the file system's encoding;
//   - no folder on the way may be a symbolic link that leads out of root.
// A refused path has no path() and says why in error(), naming the offending name.
class SafePath {
public:
    // An invalid path ("no path").
    SafePath() = default;

    // root (an absolute folder) followed by the names, in order.
    static SafePath below(const QString &root, const QStringList &names,
                          NameCleaning cleaning = NameCleaning::AsGiven);
    // root followed by a relative path whose names are separated by "/".
    static SafePath belowRelative(const QString &root, const QString &relativePath,
                                  NameCleaning cleaning = NameCleaning::AsGiven);

    // This path followed by more names, under the same root and rules.
    SafePath child(const QStringList &names, NameCleaning cleaning = NameCleaning::AsGiven) const;
    SafePath child(const QString &name, NameCleaning cleaning = NameCleaning::AsGiven) const
    {
        return child(QStringList{name}, cleaning);
    }

    bool isValid() const { return !m_path.isEmpty(); }
    // The absolute, clean path without a trailing "/"; empty when refused.
    const QString &path() const { return m_path; }
    const QString &root() const { return m_root; }
    // Why the path was refused; empty for a valid path.
    const QString &error() const { return m_error; }

    // True when folder (cleaned) is this path or one of the folders above it.
    bool hasAncestor(const QString &folder) const;

    // Creates the missing folders of this path (all of it when asFolder, else all but
    // the last name). False, with the reason in error, when a folder cannot be made or
    // a symbolic link on the way leads out of root.
    bool makeFolders(bool asFolder, QString *error = nullptr) const;

private:
    static SafePath refused(const QString &root, const QString &reason);

    QString m_root;
    QString m_path;
    QString m_error;
};

// The name cleaned by the rule (see NameCleaning).
QString cleanName(const QString &name, NameCleaning cleaning);

// Why name cannot be one file or folder name of the archive; empty when it can.
QString nameProblem(const QString &name);

// Who may enter the folders makeFolderPath() creates: everybody the umask allows, or
// the user alone (0700; the debug folder with its page copies).
enum class FolderAccess { Shared, Private };

// Creates folder and every missing folder above it; a Private folder is made the
// user's alone even when it existed. False, with the folder and the system's reason in
// error, when one cannot be made.
bool makeFolderPath(const QString &folder, FolderAccess access = FolderAccess::Shared, QString *error = nullptr);

// True when a symbolic link on the way from root to path (both absolute and clean)
// leads out of root. Only the parts that exist are looked at.
bool leavesRootThroughLink(const QString &root, const QString &path);

} // namespace brindle
