#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace brindle {

// What copying a folder tree came to.
struct FolderCopyResult {
    bool ok = true;         // every file and folder was copied
    int filesCopied = 0;
    QStringList problems;   // one sentence per file or folder that was not copied
};

// The most one copy moves: far above any configuration, so only a source that is not
// one (a whole home, files that never end) reaches it.
inline constexpr qint64 kLargestFolderCopy = qint64(4) * 1024 * 1024 * 1024;

struct FolderCopyOptions {
    // Names at the top of the source that are not copied.
    QStringList leftOutAtTop;
    // Called with the path below the source of every file before it is copied.
    std::function<void(const QString &relativePath)> onFile;
    // Asked between files; true ends the copy (reported as a problem).
    std::function<bool()> stopRequested;
    // Bytes the copy may move in all; the file that would pass it ends the copy
    // (reported as a problem) and is not written.
    qint64 largestTotalBytes = kLargestFolderCopy;
};

// Copies the tree of the source folder onto the target folder:
//   - a source that does not exist copies nothing and succeeds; a target that is the
//     source itself needs no copy; a source on a pseudo file system or in /dev
//     (pseudoFileSystemReason) copies nothing and is reported;
//   - the target is created with every missing parent;
//   - every file (hidden ones included) is copied, replacing a file of the same name;
//     every sub folder is copied onto the same-named sub folder of the target;
//   - symbolic links, names that cannot be one file name (a "\" or a control
//     character in it, too long), anything that is not a file or a folder, and a sub
//     folder on a pseudo file system (one mounted inside the source) are not copied
//     and are reported; nothing is ever followed out of the source or written
//     outside the target;
//   - the copy stops, reported, before its bytes would pass largestTotalBytes;
//   - a target inside the source is left out of the walk, so a copy never copies
//     itself.
// A file or folder that cannot be copied is reported and the copy goes on with the
// rest. Every file is written through AtomicFile: a file that fails keeps the
// target's earlier file of that name as it was.
FolderCopyResult copyFolderTree(const QString &source, const QString &target, const FolderCopyOptions &options = {});

} // namespace brindle
