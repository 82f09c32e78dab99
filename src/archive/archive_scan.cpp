/*
 * Finds an archive's groups in two layouts, root/SECTION/GROUP and root/GROUP/SECTION, and merges
 * the folders that share a group name, compared case-insensitively, into one GroupFolders with a
 * list of folders per section. Hidden names, names that nameProblem rejects, and section folders
 * that are symbolic links are skipped. sectionFiles and messageFiles later list the files below
 * those root-relative folders through SafePath. messageFiles keeps one file per message number,
 * chosen with messageNumberOf and preferred.
 */
#include "archive/archive_scan.h"

#include "platform/files/folder_listing.h"
#include "platform/files/safe_path.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace brindle {

namespace {

constexpr Section kSections[] = {Section::Messages, Section::Files, Section::Photos, Section::Attachments, Section::Info};

// The sub-folders of folder that a name from the archive may stand for.
QStringList subfolders(const QString &folder)
{
    QStringList names;
    for (const FolderEntry &entry : listFolder(folder)) {
        if (entry.kind == FolderEntry::Kind::Folder && !entry.name.startsWith(QLatin1Char('.')) && nameProblem(entry.name).isEmpty())
            names.append(entry.name);
    }
    return names;
}

// True when at least one plain file has a name that messageNumberOf accepts.
bool holdsMessageFiles(const QString &folder)
{
    const QList<FolderEntry> entries = listFolder(folder);
    return std::any_of(entries.cbegin(), entries.cend(), [](const FolderEntry &entry) {
        return entry.kind == FolderEntry::Kind::File && messageNumberOf(entry.name);
    });
}

// root/GROUP/Messages holds message files itself; a folder whose Messages folder
// holds only folders is rather an archive of the usual layout one level down.
bool looksLikeOldLayoutGroup(const QString &folder)
{
    const QString messages = folder + QLatin1Char('/') + sectionFolderName(Section::Messages);
    // A folder with no Messages folder at all, say only Files, still counts as a group of this
    // layout.
    return !QFileInfo(messages).isDir() || holdsMessageFiles(messages);
}

bool isSectionName(const QString &name)
{
    return sectionFolderNames().contains(name);
}

// Recursion stops at 64 levels, but files at that level are still listed. Paths become relative to
// root: with root "/a" and folder "/a/Files/G", the prefix is "Files/G/".
void listFiles(const QString &root, const QString &folder, int depth, QList<StoredFile> &out)
{
    constexpr int kDeepest = 64;
    const QString prefix = folder.mid(root.size() + 1) + QLatin1Char('/');
    for (const FolderEntry &entry : listFolder(folder)) {
        if (entry.name.startsWith(QLatin1Char('.')) || !nameProblem(entry.name).isEmpty())
            continue;
        if (entry.kind == FolderEntry::Kind::Folder && depth < kDeepest)
            listFiles(root, folder + QLatin1Char('/') + entry.name, depth + 1, out);
        else if (entry.kind == FolderEntry::Kind::File)
            out.append({prefix + entry.name, entry.size, entry.modified});
    }
}

bool isMailFile(const QString &path)
{
    return path.endsWith(QLatin1String(".eml"), Qt::CaseInsensitive);
}

// Which of two files of one number stands for the message.
bool preferred(const StoredFile &a, const StoredFile &b)
{
    if (isMailFile(a.path) != isMailFile(b.path))
        return isMailFile(a.path);
    return a.modified > b.modified;
}

} // namespace

QStringList sectionFolderNames()
{
    QStringList names;
    for (Section section : kSections)
        names.append(sectionFolderName(section));
    return names;
}

std::optional<ArchiveScan> ArchiveScan::read(const QString &rootFolder, QString *error)
{
    // error is optional; a null pointer only loses the reason.
    auto fail = [error](const QString &why) -> std::optional<ArchiveScan> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QFileInfo info(rootFolder);
    if (!info.exists())
        return fail(QStringLiteral("%1 does not exist").arg(rootFolder));
    if (!info.isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(rootFolder));
    ArchiveScan scan;
    // A cleaned absolute root keeps the relative paths cut with root.size() consistent with what
    // the indexer later passes back.
    scan.m_root = QDir::cleanPath(info.absoluteFilePath());
    for (Section section : kSections) {
        const SafePath folder = SafePath::below(scan.m_root, {sectionFolderName(section)});
        if (!folder.isValid() || !QFileInfo(folder.path()).isDir() || QFileInfo(folder.path()).isSymLink())
            continue;
        for (const QString &group : subfolders(folder.path()))
            scan.addGroup(group, section, sectionFolderName(section) + QLatin1Char('/') + group);
    }
    // Second pass, for the older layout. A top-level folder named like a section was already
    // handled as a section folder above.
    for (const QString &group : subfolders(scan.m_root)) {
        if (isSectionName(group) || !looksLikeOldLayoutGroup(scan.m_root + QLatin1Char('/') + group))
            continue;
        for (Section section : kSections) {
            const SafePath folder = SafePath::below(scan.m_root, {group, sectionFolderName(section)});
            if (folder.isValid() && QFileInfo(folder.path()).isDir() && !QFileInfo(folder.path()).isSymLink())
                scan.addGroup(group, section, group + QLatin1Char('/') + sectionFolderName(section));
        }
    }
    if (scan.m_groups.isEmpty())
        return fail(QStringLiteral("%1 is not an archive: it holds no Messages, Files, Photos, Attachments or Info folder "
                                   "of a group (neither %1/Messages/GROUP nor %1/GROUP/Messages)")
                        .arg(scan.m_root));
    // Groups are sorted case-insensitively by name, which sets the order in which they are indexed
    // and listed.
    std::sort(scan.m_groups.begin(), scan.m_groups.end(), [](const GroupFolders &a, const GroupFolders &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return scan;
}

// Matching is case-insensitive and keeps the first spelling seen. The first pass runs over the
// section folders, so a name from root/SECTION/GROUP wins over one from root/GROUP/SECTION.
void ArchiveScan::addGroup(const QString &name, Section section, const QString &folder)
{
    auto it = std::find_if(m_groups.begin(), m_groups.end(),
                           [&name](const GroupFolders &g) { return g.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (it == m_groups.end()) {
        m_groups.append({name, {}});
        it = m_groups.end() - 1;
    }
    it->folders[section].append(folder);
}

const GroupFolders *ArchiveScan::group(const QString &name) const
{
    // Only the requested name is trimmed; stored names are compared as they are.
    for (const GroupFolders &g : m_groups) {
        if (g.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &g;
    }
    return nullptr;
}

QList<StoredFile> sectionFiles(const QString &root, const GroupFolders &group, Section section)
{
    QList<StoredFile> files;
    for (const QString &folder : group.folders.value(section)) {
        // Folders are relative to root, and any that SafePath rejects are skipped silently.
        const SafePath path = SafePath::belowRelative(root, folder);
        if (path.isValid())
            listFiles(root, path.path(), 0, files);
    }
    return files;
}

std::optional<int> messageNumberOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return std::nullopt;
    const QStringView extension = QStringView(fileName).mid(dot + 1);
    if (extension.compare(QLatin1String("eml"), Qt::CaseInsensitive) != 0
        && extension.compare(QLatin1String("html"), Qt::CaseInsensitive) != 0
        && extension.compare(QLatin1String("htm"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    qsizetype start = dot;
    while (start > 0 && fileName.at(start - 1) >= QLatin1Char('0') && fileName.at(start - 1) <= QLatin1Char('9'))
        --start;
    // The digits end the name; a date prefix before them ends with "_".
    if (start == dot || dot - start > 9 || (start > 0 && fileName.at(start - 1) != QLatin1Char('_')))
        return std::nullopt;
    const int number = QStringView(fileName).mid(start, dot - start).toInt();
    return number > 0 ? std::optional<int>(number) : std::nullopt;
}

QList<MessageFile> messageFiles(const QString &root, const GroupFolders &group)
{
    QList<MessageFile> files;
    for (const QString &folder : group.folders.value(Section::Messages)) {
        const SafePath path = SafePath::belowRelative(root, folder);
        if (!path.isValid())
            continue;
        // Only the top level of each Messages folder is listed; subfolders are not searched.
        for (const FolderEntry &entry : listFolder(path.path())) {
            if (entry.kind != FolderEntry::Kind::File || entry.name.startsWith(QLatin1Char('.')))
                continue;
            const std::optional<int> number = messageNumberOf(entry.name);
            if (number && nameProblem(entry.name).isEmpty())
                files.append({*number, {folder + QLatin1Char('/') + entry.name, entry.size, entry.modified}});
        }
    }
    // Both layouts can supply a file for the same number. Sorting by number with preferred as the
    // tie-break puts the chosen file first, and std::unique keeps that first one of each run.
    std::sort(files.begin(), files.end(), [](const MessageFile &a, const MessageFile &b) {
        return a.number != b.number ? a.number < b.number : preferred(a.file, b.file);
    });
    files.erase(std::unique(files.begin(), files.end(), [](const MessageFile &a, const MessageFile &b) { return a.number == b.number; }),
                files.end());
    return files;
}

} // namespace brindle
