/*
 * Turns names into paths that stay below a root. below() cleans the root, cleans and checks each
 * name with cleanName and nameProblem, joins them and refuses the result when
 * leavesRootThroughLink finds a link leading out. child() repeats this from the current path and
 * then rechecks from the original root, which it carries along. A refused SafePath keeps its root
 * and reason but has an empty path, which is what isValid() tests.
 */
#include "platform/files/safe_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace brindle {

namespace {

constexpr qsizetype kLongestName = 255; // bytes, as the file systems count them

// C0, DEL and the C1 controls (U+0080 to U+009F), which a page can hold as well.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// The slash keeps "/a/bc" from counting as inside "/a/b"; for the root "/" it is not added, since
// "//" would match nothing.
bool isInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
}

// A name in which every run of dots is all there is ("." , "..", "...").
bool onlyDots(const QString &name)
{
    // True for ".", ".." and "...", false for "a.".
    return !name.isEmpty() && name.count(QLatin1Char('.')) == name.size();
}

// ".." as one of the names of a path written with "/" or "\".
bool hasParentStep(const QString &text)
{
    QString unified = text;
    // A backslash counts as a separator too, so "a\..\b" is found as well as "a/../b".
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList steps = unified.split(QLatin1Char('/'));
    return steps.contains(QStringLiteral(".."));
}

QString cleanRoot(const QString &root)
{
    // An empty or relative root gives an empty string, which every caller refuses.
    if (root.isEmpty() || !QDir::isAbsolutePath(root))
        return {};
    return QDir::cleanPath(root);
}

} // namespace

QString cleanName(const QString &name, NameCleaning cleaning)
{
    if (cleaning == NameCleaning::AsGiven)
        return name;
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name)
        clean += isControl(c) || refused.contains(c) ? QLatin1Char('_') : c;
    // Runs after the characters were replaced; pairs are taken from the left, so "a..b" gives
    // "a_b" and "..." gives "_.".
    clean.replace(QLatin1String(".."), QLatin1String("_"));
    // Every ".." is gone by now, so only "." can still be dots alone.
    if (onlyDots(clean))
        clean = QStringLiteral("_");
    return clean;
}

QString nameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("an empty name");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("\"%1\" is not a name").arg(name);
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QStringLiteral("a path separator in the name");
        if (isControl(c))
            return QStringLiteral("a control character in the name");
    }
    // Compared only when escapes changed the name: "%2e%2e" decodes to ".." and "a%2f..%2fb" to
    // "a/../b", both refused.
    const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
    if (decoded != name && (decoded == QLatin1String(".") || decoded == QLatin1String("..") || hasParentStep(decoded)))
        return QStringLiteral("\"..\" in percent escapes");
    // Counted in encoded bytes, so 128 characters of two UTF-8 bytes each (256 bytes) are too
    // long.
    if (QFile::encodeName(name).size() > kLongestName)
        return QStringLiteral("a name longer than %1 bytes").arg(kLongestName);
    return {};
}

bool leavesRootThroughLink(const QString &root, const QString &path)
{
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (realRoot.isEmpty() || !isInside(path, root))
        return false; // a root that does not exist yet holds no links
    QString current = root;
    // The names after the root are looked at one at a time, each added to current.
    const QStringList names = path.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        current += QLatin1Char('/') + name;
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            // Once a name does not exist, nothing below it can be a link.
            if (!info.exists())
                return false;
            continue;
        }
        // canonicalFilePath follows the whole chain of links; a link that ends elsewhere inside
        // the real root is allowed.
        const QString target = info.canonicalFilePath();
        if (target.isEmpty() || !isInside(target, realRoot))
            return true; // dangling links count as leaving: nothing may be made through them
    }
    return false;
}

SafePath SafePath::refused(const QString &root, const QString &reason)
{
    SafePath p;
    p.m_root = root;
    p.m_error = reason;
    return p;
}

SafePath SafePath::below(const QString &root, const QStringList &names, NameCleaning cleaning)
{
    const QString base = cleanRoot(root);
    if (base.isEmpty())
        return refused(root, QStringLiteral("not an absolute folder: \"%1\"").arg(root));
    QString path = base;
    for (const QString &raw : names) {
        const QString name = cleanName(raw, cleaning);
        const QString problem = nameProblem(name);
        if (!problem.isEmpty())
            return refused(base, QStringLiteral("refused name \"%1\": %2").arg(raw, problem));
        // Keeps "//" from appearing when the root is "/".
        path += (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name;
    }
    if (leavesRootThroughLink(base, path))
        return refused(base, QStringLiteral("a symbolic link leads out of %1: %2").arg(base, path));
    SafePath p;
    p.m_root = base;
    p.m_path = path;
    return p;
}

SafePath SafePath::belowRelative(const QString &root, const QString &relativePath, NameCleaning cleaning)
{
    if (relativePath.startsWith(QLatin1Char('/')))
        return refused(cleanRoot(root), QStringLiteral("refused name \"%1\": an absolute path").arg(relativePath));
    // Empty names are skipped, so "a//b" gives ["a", "b"]; a ".." is still refused by nameProblem.
    return below(root, relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts), cleaning);
}

SafePath SafePath::child(const QStringList &names, NameCleaning cleaning) const
{
    if (!isValid())
        return *this;
    SafePath p = below(m_path, names, cleaning);
    // The reason is kept, but the refused path is tied to the original root.
    if (!p.isValid())
        return refused(m_root, p.m_error);
    // below() judged links only from this path down; this walks the whole way from the original
    // root, the folders above this path included.
    if (leavesRootThroughLink(m_root, p.m_path))
        return refused(m_root, QStringLiteral("a symbolic link leads out of %1: %2").arg(m_root, p.m_path));
    p.m_root = m_root;
    return p;
}

bool SafePath::hasAncestor(const QString &folder) const
{
    // folder is cleaned first, so "/a/b/" matches a path below "/a/b".
    return isValid() && !folder.isEmpty() && isInside(m_path, QDir::cleanPath(folder));
}

bool SafePath::makeFolders(bool asFolder, QString *error) const
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!isValid())
        return fail(m_error);
    // Without asFolder the last name is a file, so only its parent folder is made.
    const QString folder = asFolder ? m_path : QFileInfo(m_path).path();
    QString reason;
    if (!makeFolderPath(folder, FolderAccess::Shared, &reason))
        return fail(reason);
    // Checked after making the folders, so the ones just made are looked at too; makeFolderPath
    // uses stat, which follows links.
    if (leavesRootThroughLink(m_root, folder))
        return fail(QStringLiteral("a symbolic link leads out of %1: %2").arg(m_root, folder));
    return true;
}

bool makeFolderPath(const QString &folder, FolderAccess access, QString *error)
{
    const QString clean = QDir::cleanPath(folder);
    QString current;
    // Walks from "/" down one name at a time: "/a/b" tries "/a", then "/a/b".
    for (const QString &name : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + name;
        const QByteArray encoded = QFile::encodeName(current);
        struct stat info {};
        // stat follows links, so a link to a folder counts as a folder.
        if (::stat(encoded.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            if (error)
                *error = QStringLiteral("cannot make the folder %1: %2 is not a folder").arg(clean, current);
            return false;
        }
        const mode_t mode = access == FolderAccess::Private ? 0700 : 0777;
        // EEXIST is accepted, since another process may make the folder between stat and mkdir;
        // the umask still narrows the mode.
        if (::mkdir(encoded.constData(), mode) != 0 && errno != EEXIST) {
            if (error)
                *error = QStringLiteral("cannot make the folder %1: %2").arg(current, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    // A private folder made by an earlier version may still be open to others.
    if (access == FolderAccess::Private && ::chmod(QFile::encodeName(clean).constData(), 0700) != 0) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1 private: %2").arg(clean, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace brindle
