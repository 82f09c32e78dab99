#pragma once

#include "common/message_format.h"
#include "common/section.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace brindle {

// The user settings every download reads, with their defaults, kept in
// "Options.ini" of the data folder; each key of the file is named once, in the key
// table of download_options.cpp. The main window owns one instance for the program's
// life; a run copies it as it starts (SectionWorker::options()) and never shares it
// with its threads.
//
// Extension entries of includeExtensions and excludeExtensions are an upper-case
// extension without the dot, prefixed with "C:" when ticked ("C:JPG").
class DownloadOptions {
public:
    DownloadOptions();

    // dataFolder() + "Options.ini".
    static QString filePath();

    // Reads the options file (filePath() when path is empty). A missing file
    // leaves every value as it is; false when the file exists but cannot be
    // read as INI text (the values then stay as they are too).
    bool load(const QString &path = QString());
    // Clamps the values and writes the options file, creating its folder when
    // needed; false when the file could not be written (the old file stays).
    bool save(const QString &path = QString());

    // The section of the run; not stored in the file.
    Section section() const { return m_section; }
    void setSection(Section section) { m_section = section; }

    // Removes, in place and keeping order, every name that must not be downloaded.
    void filterByExtension(QStringList &names) const;

    QString saveDir;
    int threadCount = 1;
    MessageFormat messageFormat = MessageFormat::Html; // not stored in the file
    int timeOut = 60;
    bool enableDownloadDelay = false;
    int downloadDelay = 30;
    bool grabOtherGroups = true;
    bool grabOtherUrls = true;
    bool downloadAllFiles = true;
    QStringList includeExtensions;
    QStringList excludeExtensions;
    std::uint8_t fileNameFormat = 4;
    bool useMessageDateFormat = false;
    bool allowOverwrite = false;
    bool debugDownloads = false;
    QStringList ignoreEmbeddedSites;
    bool enableAutoClick = true;
    QStringList autoClickButtons;
    QString autoLoginUrl;
    QString autoLoginErrorUrl;
    QString autoLoginUserNameField = QStringLiteral("login");
    QString autoLoginPasswordField = QStringLiteral("passwd");
    QString autoLoginSavePasswordField = QStringLiteral(".persistent");
    QString autoLoginSignInName = QStringLiteral(".save");
    QString autoLoginSignInText = QStringLiteral("Sign In");
    bool enableSoundEvents = false;
    QString successWaveFile;
    QString errorWaveFile;
    bool ignoreDuplicated = true;
    bool ignoreViewer = false;
    int loginProcess = 2;
    bool reloginBeforeDownload = false;
    bool clearCacheBeforeDownload = false;
    bool lastLoginAutomated = false;
    bool extendedLoginCheck = true;
    bool enableAppLogging = false;
    bool downloadDetailMessage = false;
    bool downloadDiffSizeDuplicates = false;
    bool minTrayAfterCompletion = false;
    bool logoutAfterCompletion = false;
    bool killViewerAfterCompletion = false;
    bool enableAdvancedDelay = false;
    int advancedDelayMinutes = 10;
    int advancedDelayMessageCount = 100;
    int advancedDelayFileCount = 50;
    // Group Info: which kinds a run archives (the description always), and the
    // member list, which holds other people's data and is off until asked for.
    bool infoLinks = true;
    bool infoPolls = true;
    bool infoCalendar = true;
    bool infoDatabase = true;
    bool infoMembers = false;

private:
    void applyLimits();

    Section m_section = Section::Attachments;
};

// "~/Yahoo Groups Files/": the archive root until the user picks another.
QString defaultSaveDir();

// An extension entry is ticked when it holds "C:" anywhere (any case); its
// extension is the entry with every "C:" removed.
bool isTickedExtension(const QString &entry);
QString extensionOfEntry(const QString &entry);
QString makeExtensionEntry(const QString &extension, bool ticked);

} // namespace brindle
