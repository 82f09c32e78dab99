#include "archive/archive_scan.h"

#include "platform/files/safe_path.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace brindle {

namespace {

constexpr Section kSections[] = {Section::Messages, Section::Files, Section::Photos, Section::Attachments};

// The sub-folders of folder that a name from the archive may stand for.
QStringList subfolders(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.startsWith(QLatin1Char('.')) && nameProblem(name).isEmpty())
            names.append(name);
    }
    return names;
}

bool holdsMessageFiles(const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        if (messageNumberOf(it.fileName()))
            return true;
    }
    return false;
}

// root/GROUP/Messages holds message files itself; a folder whose Messages folder
// holds only folders is rather an archive of the usual layout one level down.
bool looksLikeOldLayoutGroup(const QString &folder)
{
    const QString messages = folder + QLatin1Char('/') + sectionFolderName(Section::Messages);
    return !QFileInfo(messages).isDir() || holdsMessageFiles(messages);
}

bool isSectionName(const QString &name)
{
    return sectionFolderNames().contains(name);
}

QString relativeTo(const QString &root, const QString &path)
{
    return path.mid(root.size() + 1);
}

void listFiles(const QString &root, const QString &folder, int depth, QList<StoredFile> &out)
{
    constexpr int kDeepest = 64;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        if (name.startsWith(QLatin1Char('.')) || !nameProblem(name).isEmpty())
            continue;
        if (info.isDir()) {
            if (depth < kDeepest)
                listFiles(root, info.filePath(), depth + 1, out);
        } else {
            out.append({relativeTo(root, info.filePath()), info.size(), info.lastModified().toMSecsSinceEpoch()});
        }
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
    scan.m_root = QDir::cleanPath(info.absoluteFilePath());
    for (Section section : kSections) {
        const SafePath folder = SafePath::below(scan.m_root, {sectionFolderName(section)});
        if (!folder.isValid() || !QFileInfo(folder.path()).isDir() || QFileInfo(folder.path()).isSymLink())
            continue;
        for (const QString &group : subfolders(folder.path()))
            scan.addGroup(group, section, sectionFolderName(section) + QLatin1Char('/') + group);
    }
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
        return fail(QStringLiteral("%1 is not an archive: it holds no Messages, Files, Photos or Attachments folder "
                                   "of a group (neither %1/Messages/GROUP nor %1/GROUP/Messages)")
                        .arg(scan.m_root));
    std::sort(scan.m_groups.begin(), scan.m_groups.end(), [](const GroupFolders &a, const GroupFolders &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return scan;
}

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
        const SafePath path = SafePath::belowRelative(root, folder);
        if (path.isValid())
            listFiles(root, path.path(), 0, files);
    }
    return files;
}

std::optional<int> messageNumberOf(const QString &fileName)
{
    static const QRegularExpression name(QStringLiteral("^(?:.*_)?(\\d{1,9})\\.(?:eml|html?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = name.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const int number = match.captured(1).toInt();
    return number > 0 ? std::optional<int>(number) : std::nullopt;
}

QList<MessageFile> messageFiles(const QString &root, const GroupFolders &group)
{
    QMap<int, StoredFile> byNumber;
    for (const QString &folder : group.folders.value(Section::Messages)) {
        const SafePath path = SafePath::belowRelative(root, folder);
        if (!path.isValid())
            continue;
        QDirIterator it(path.path(), QDir::Files | QDir::NoSymLinks);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            const std::optional<int> number = messageNumberOf(info.fileName());
            if (!number || info.fileName().startsWith(QLatin1Char('.')) || !nameProblem(info.fileName()).isEmpty())
                continue;
            const StoredFile file{relativeTo(root, info.filePath()), info.size(), info.lastModified().toMSecsSinceEpoch()};
            auto existing = byNumber.find(*number);
            if (existing == byNumber.end())
                byNumber.insert(*number, file);
            else if (preferred(file, *existing))
                *existing = file;
        }
    }
    QList<MessageFile> files;
    files.reserve(byNumber.size());
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it)
        files.append({it.key(), it.value()});
    return files;
}

} // namespace brindle
