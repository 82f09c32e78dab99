#pragma once

#include "common/section.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace brindle {

// A file the archive holds, as a directory listing shows it.
struct StoredFile {
    QString path;        // relative to the archive root, names separated by "/"
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since 1970
};

// The folders that hold one group's sections. An archive may use either layout
// (root/Messages/GROUP or root/GROUP/Messages), or both.
struct GroupFolders {
    QString name;
    QMap<Section, QStringList> folders; // relative paths, per section
};

// One stored message: its number and its file.
struct MessageFile {
    int number = 0;
    StoredFile file;
};

// What an archive folder holds, read from its folders alone.
class ArchiveScan {
public:
    // nullopt, with a message for the user in error, when root is missing, not a
    // folder, or holds no section folder of any group (then it is no archive).
    static std::optional<ArchiveScan> read(const QString &root, QString *error);

    const QString &root() const { return m_root; }
    // Groups in the order of their names (without regard to case).
    const QList<GroupFolders> &groups() const { return m_groups; }
    // The group of that name (without regard to case); nullptr when the archive has none.
    const GroupFolders *group(const QString &name) const;

private:
    void addGroup(const QString &name, Section section, const QString &folder);

    QString m_root;
    QList<GroupFolders> m_groups;
};

// Every file below the group's folders of a section, folders walked to any depth.
// Hidden entries (names starting with ".", such as the part files of unfinished
// downloads) and symbolic links are left out; so are names the path guard refuses.
QList<StoredFile> sectionFiles(const QString &root, const GroupFolders &group, Section section);

// The group's message files in number order, one per number: a mail file before a
// page, then the newest. Names are [date prefix ending in "_"] + digits + ".eml",
// ".html" or ".htm".
QList<MessageFile> messageFiles(const QString &root, const GroupFolders &group);

// The message number a file name carries; nullopt for other files.
std::optional<int> messageNumberOf(const QString &fileName);

// The section folders' names in an archive ("Messages", "Files", "Photos", "Attachments", "Info").
QStringList sectionFolderNames();

} // namespace brindle
