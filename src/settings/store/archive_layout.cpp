/*
 * Builds a group's section folder below root as a SafePath, with oldFormat putting the group
 * folder first and the section folder second.
 */
#include "settings/store/archive_layout.h"

#include "settings/store/program_settings.h"

namespace brindle {

SafePath archiveFolder(const QString &root, Section section, const QString &group, bool oldFormat)
{
    const QString sectionFolder = sectionFolderName(section);
    const QString groupFolder = cleanName(group, NameCleaning::Portable);
    return SafePath::below(root, oldFormat ? QStringList{groupFolder, sectionFolder} : QStringList{sectionFolder, groupFolder});
}

SafePath archiveFolder(const QString &root, Section section, const QString &group)
{
    // Reads the OldFormat switch on every call.
    return archiveFolder(root, section, group, isOldFormat());
}

} // namespace brindle
