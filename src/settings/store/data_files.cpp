#include "settings/store/data_files.h"

#include "common/app_folders.h"

namespace brindle {

SafePath sectionRecordFile(Section section, const QString &userName, const QString &group)
{
    if (section == Section::Messages)
        return {};
    return SafePath::below(dataFolder(), {sectionFolderName(section), cleanName(userName, NameCleaning::Portable),
                                          cleanName(group, NameCleaning::Portable) + QStringLiteral(".ini")});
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
