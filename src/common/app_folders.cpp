/*
 * Finds the program's per-user folders from the XDG and HOME environment variables, falling back
 * to the program's own folder. Every result ends in "/", so callers append names directly.
 */
#include "common/app_folders.h"

#include "common/text_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace brindle {

QString programFolder()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    // Empty when neither source gave a folder; the working directory is the last resort.
    if (dir.isEmpty())
        dir = QDir::currentPath();
    return withTrailingSlash(dir);
}

// Gives an empty text for an unset or relative variable, which sends each caller on to its next
// choice.
static QString envFolder(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    // XDG: a relative path is invalid and must be ignored.
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        return {};
    return withTrailingSlash(value);
}

QString homeFolder()
{
    const QString home = envFolder("HOME");
    return home.isEmpty() ? programFolder() : home;
}

QString appDataFolder()
{
    QString dir = envFolder("XDG_DATA_HOME");
    if (dir.isEmpty()) {
        const QString home = envFolder("HOME");
        if (!home.isEmpty())
            dir = home + QStringLiteral(".local/share/");
    }
    return dir.isEmpty() ? programFolder() : dir;
}

QString dataFolder()
{
    return appDataFolder() + QStringLiteral("Brindle2/Data/");
}

QString debugFolder()
{
    return appDataFolder() + QStringLiteral("Brindle2 Debug/");
}

QString configFolder()
{
    QString dir = envFolder("XDG_CONFIG_HOME");
    if (dir.isEmpty()) {
        const QString home = envFolder("HOME");
        if (!home.isEmpty())
            dir = home + QStringLiteral(".config/");
    }
    return dir.isEmpty() ? programFolder() : dir;
}

} // namespace brindle
