#pragma once

#include "common/section.h"
#include "platform/files/safe_path.h"

#include <QString>

namespace brindle {

// The folder of a group's section in the archive:
//   root/ + section folder + "/" + group   (the usual layout)
//   root/ + group + "/" + section folder   (when oldFormat is set)
// The group name is cleaned as a portable folder name; the result is refused (see
// SafePath::error) when root is not an absolute folder or the name cannot be one.
SafePath archiveFolder(const QString &root, Section section, const QString &group, bool oldFormat);
// The same with the layout chosen by the OldFormat setting.
SafePath archiveFolder(const QString &root, Section section, const QString &group);

} // namespace brindle
