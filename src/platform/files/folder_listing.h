#pragma once

#include <QList>
#include <QString>

namespace brindle {

// One entry of a folder as the file system lists it.
struct FolderEntry {
    enum class Kind { File, Folder, Other }; // Other: symbolic links, devices, sockets...
    QString name;
    Kind kind = Kind::Other;
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since 1970
};

// The entries of a folder ("." and ".." left out), each looked at without following
// a symbolic link, relative to the open folder so that large folders are listed
// quickly. Empty when the folder cannot be read. The names are not checked: give
// them to the path guard before building paths from them.
QList<FolderEntry> listFolder(const QString &folder);

} // namespace brindle
