#pragma once

#include <QString>

#include <optional>

namespace brindle {

// The path with every symbolic link of its existing part resolved; the part that does
// not exist yet is kept as written below it. Made absolute and clean first. Two paths
// name the same place when their real locations are equal.
QString realLocation(const QString &path);

// Why nothing of the program's may be read from or written to path: it lies on a
// pseudo file system of the kernel (proc, sysfs, devpts, cgroup, debugfs, ...), whose
// files are views of the running system and may never end, or at or below /dev (its
// devtmpfs reports itself as tmpfs, which is otherwise an ordinary file system).
// A path that does not exist yet is judged by the nearest folder above it that does,
// the one it would be made in. nullopt on an ordinary file system, and when the file
// system cannot be asked (the read or write that follows then says why it fails).
std::optional<QString> pseudoFileSystemReason(const QString &path);

} // namespace brindle
