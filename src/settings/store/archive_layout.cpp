#include "settings/store/archive_layout.h"

#include "common/text_utils.h"
#include "settings/store/program_settings.h"

namespace brindle {

QString safePathName(const QString &name)
{
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    safe.replace(QLatin1String(".."), QLatin1String("_"));
    return safe;
}

QString archiveFolder(const QString &root, Section section, const QString &group, bool oldFormat)
{
    const QString sectionFolder = sectionFolderName(section) + QLatin1Char('/');
    const QString groupFolder = safePathName(group) + QLatin1Char('/');
    return withTrailingSlash(root) + (oldFormat ? groupFolder + sectionFolder : sectionFolder + groupFolder);
}

QString archiveFolder(const QString &root, Section section, const QString &group)
{
    return archiveFolder(root, section, group, isOldFormat());
}

} // namespace brindle
