#pragma once

#include "common/section.h"

#include <QList>
#include <QString>

namespace brindle {

// The named values directly below "Software\Brindle2" and its "Profiles",
// "GrabbedGroups" and "GrabbedURLs" keys.

// The program's version as recorded in StartValue.
QString programVersionText(); // the program's version, e.g. "4.3"
// Writes StartValue when it differs from the program's version; true when it wrote.
bool updateStartValue();

// Credentials are stored scrambled, as binary values, so a scrambled form holding
// a zero byte reads back whole. A string value (one character per scrambled byte)
// is read as well. Texts are scrambled in their UTF-8 form.

// UMask: the user name, scrambled with kUserNameScrambleKey.
bool storeUserName(const QString &userName);
QString readUserName();
// Persistence: the password, scrambled with kPasswordScrambleKey. Nothing is written
// while NoPass holds true.
bool storePassword(const QString &password);
QString readPassword();

// NoPass, OldFormat: switches the program only reads; missing counts as false.
bool isNoPass();
bool isOldFormat();

// UseCache: the "Use cached My Groups" choice; missing counts as false.
bool readUseCache();
bool writeUseCache(bool useCache);

// DLMode: the section shown in the main window, stored as 0 Files, 1 Photos,
// 2 Messages, 3 Attachments; a missing or other number gives Files.
Section sectionFromDlMode(int dlMode);
int dlModeFromSection(Section section);
Section readDlMode();
bool writeDlMode(Section section);
// Whether the main window's next run archives every section ("DLAllSections"); off
// when it was never stored.
bool readAllSectionsMode();
bool writeAllSectionsMode(bool on);

// FilesDLDir, PhotoDLDir, MessageDLDir: the archive folder last chosen for the
// section. Attachments keeps none: its name is empty, reads give "" and writes
// do nothing.
QString downloadFolderSettingName(Section section);
QString readDownloadFolder(Section section);
bool writeDownloadFolder(Section section, const QString &folder);

// Login profiles: the values of "Profiles", value name = user name, data = the
// password scrambled with kUserNameScrambleKey.
struct LoginProfile {
    QString userName;
    QString password;
    bool operator==(const LoginProfile &) const = default;
};
QList<LoginProfile> readLoginProfiles();
// Replaces every stored profile with these, in order, in one transaction; of
// several profiles with one user name the last one's password is kept.
bool saveLoginProfiles(const QList<LoginProfile> &profiles);

// Names of other groups and web addresses found in downloaded messages: values
// with empty data in "GrabbedGroups" and "GrabbedURLs".
bool addGrabbedGroup(const QString &groupName);
bool addGrabbedUrl(const QString &url);

} // namespace brindle
