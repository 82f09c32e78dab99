#pragma once

#include "platform/files/safe_path.h"
#include "site/model/group_site.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace brindle {

// The site model of a group's Files section: a tree of folder pages, each linking its
// subfolders (below the Files address, ending in "/") and its stored files (below the
// Files address or on the file store host). One per group; a link is taken at most
// once per group however many folder pages show it.
class FilesSite : public GroupSite {
public:
    FilesSite(PageAccess *worker, bool debug, const DownloadOptions *options, const QString &password,
              const QString &userName, const QString &groupName);

    // Reads a folder page ("/" or "/A/B/") into its new subfolder links and its new file
    // links (those with an extension), in page order. False when the page could not be
    // fetched; the lists are then left as they were.
    bool listFolder(const QString &folder, QStringList &subfolders, QStringList &files);

    // The folder path of a folder link ("/A/B/"); empty for any other link.
    QString relativeFolder(const QString &folderLink) const;

    // The group's Files folder in the archive; set once the group's name is settled.
    void setArchiveFolder(SafePath folder) { m_archive = std::move(folder); }
    const SafePath &archiveFolder() const { return m_archive; }

    // Where a file of a folder is stored: the archive folder, the folder's names
    // (URL-decoded, cleaned by fixFolderName and properFolderName), the file's name
    // (the address's last part, URL-decoded, cleaned by fixFileName and
    // properFileName). Refused (SafePath::error) when a name cannot be one.
    SafePath localFilePath(const QString &address, const QString &folder) const;

private:
    bool isFolderLink(const QString &link) const;

    QSet<QString> m_seenFolders;
    QSet<QString> m_seenFiles;
    SafePath m_archive;
};

} // namespace brindle
