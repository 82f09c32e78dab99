#include "settings/store/data_files.h"

#include "common/app_folders.h"
#include "settings/store/archive_layout.h"

namespace brindle {

QString sectionRecordFile(Section section, const QString &userName, const QString &group)
{
    if (section == Section::Messages)
        return {};
    return dataFolder() + sectionFolderName(section) + QLatin1Char('/') + safePathName(userName) + QLatin1Char('/')
           + safePathName(group) + QStringLiteral(".ini");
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
