/*
 * Builds the two candidate paths for the help file from the program folder. findHelpPage returns
 * the first one that exists as a regular file, as a local file URL.
 */
#include "ui/help_page.h"

#include <QDir>
#include <QFileInfo>

namespace brindle {

QStringList helpPageCandidates(const QString &programFolder)
{
    const QDir folder(programFolder);
    const QString name = QString::fromLatin1(kHelpFileName);
    // cleanPath resolves the "..": a program folder of "/opt/x/bin" gives
    // "/opt/x/share/brindle/brindlehelp.html".
    return {QDir::cleanPath(folder.filePath(name)),
            QDir::cleanPath(folder.filePath(QStringLiteral("../share/brindle/") + name))};
}

QUrl findHelpPage(const QString &programFolder)
{
    for (const QString &candidate : helpPageCandidates(programFolder))
        if (QFileInfo(candidate).isFile())
            return QUrl::fromLocalFile(candidate);
    // Returns an empty URL when neither candidate is a file.
    return {};
}

} // namespace brindle
