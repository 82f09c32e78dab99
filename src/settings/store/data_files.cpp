#include "settings/store/data_files.h"

#include "common/app_folders.h"

namespace brindle {

SafePath sectionRecordFile(Section section, const QString &userName, const QString &group)
{
    if (section == Section::Info)
        return {};
    QStringList names = {sectionFolderName(section)};
    // Without a logged-in user (a run without login) the record lies in the section's folder itself.
    if (!userName.isEmpty())
        names.append(cleanName(userName, NameCleaning::Portable));
    names.append(cleanName(group, NameCleaning::Portable) + QStringLiteral(".ini"));
    return SafePath::below(dataFolder(), names);
}

QString grabbedGroupsFile()
{
    return dataFolder() + QStringLiteral("GrabbedGroups.ini");
}

QString grabbedUrlsFile()
{
    return dataFolder() + QStringLiteral("GrabbedURLs.ini");
}

} // namespace brindle
