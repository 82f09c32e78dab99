#pragma once

#include "common/section.h"

#include <QString>

namespace brindle {

// Files in the program's data folder (dataFolder(): appDataFolder() + "Brindle2/Data/").

// The record of a group's downloads in the Files, Attachments or Photos section:
// dataFolder() + section folder + "/" + user + "/" + group + ".ini". Empty for
// Messages, which keeps no record file. Both names go through safePathName().
QString sectionRecordFile(Section section, const QString &userName, const QString &group);

// dataFolder() + "GrabbedGroups.ini" and + "GrabbedURLs.ini".
QString grabbedGroupsFile();
QString grabbedUrlsFile();

} // namespace brindle
