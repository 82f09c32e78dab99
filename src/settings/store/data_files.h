#pragma once

#include "common/section.h"
#include "platform/files/safe_path.h"

#include <QString>

namespace brindle {

// Files in the program's data folder (dataFolder(): appDataFolder() + "Brindle2/Data/").

// The record of a group's downloads in a section: dataFolder() + section folder + "/" +
// user + "/" + group + ".ini", both names cleaned as portable file names; without a
// user name, dataFolder() + section folder + "/" + group + ".ini". Refused for Group
// Info, which keeps no record file, and for names that cannot be file names.
SafePath sectionRecordFile(Section section, const QString &userName, const QString &group);

// dataFolder() + "GrabbedGroups.ini" and + "GrabbedURLs.ini".
QString grabbedGroupsFile();
QString grabbedUrlsFile();

} // namespace brindle
