/*
 * Lists a folder with opendir and readdir and looks at each entry with fstatat relative to the
 * open folder's descriptor, so no full path is built per entry. An entry that vanished or cannot
 * be looked at between readdir and fstatat is skipped without a word.
 */
#include "platform/files/folder_listing.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace brindle {

QList<FolderEntry> listFolder(const QString &folder)
{
    QList<FolderEntry> entries;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if ((name[0] == '.' && name[1] == '\0') || (name[0] == '.' && name[1] == '.' && name[2] == '\0'))
            continue;
        struct stat info {};
        if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        FolderEntry item;
        item.name = QFile::decodeName(name);
        item.kind = S_ISREG(info.st_mode) ? FolderEntry::Kind::File
                  : S_ISDIR(info.st_mode) ? FolderEntry::Kind::Folder
                                          : FolderEntry::Kind::Other;
        item.size = info.st_size;
        // Seconds and nanoseconds become milliseconds: 2 s and 999999999 ns give 2999.
        item.modified = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        entries.append(std::move(item));
    }
    ::closedir(dir);
    return entries;
}

} // namespace brindle
