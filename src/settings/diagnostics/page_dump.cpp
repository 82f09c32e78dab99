#include "settings/diagnostics/page_dump.h"

#include "common/app_folders.h"
#include "common/log.h"
#include "common/text_utils.h"
#include "platform/files/atomic_file.h"
#include "platform/files/safe_path.h"

#include <QFileInfo>

namespace brindle {

namespace {

// Writes the lines, each ended by CRLF, to debugFolder() + the names. The debug
// folder and its group folders are the user's alone, and so are the copies: they
// hold members' pages.
void dump(const QStringList &names, const QStringList &lines)
{
    const SafePath target = SafePath::below(debugFolder(), names);
    QString error;
    if (!makeFolderPath(debugFolder(), FolderAccess::Private, &error)
        || !makeFolderPath(QFileInfo(target.path()).path(), FolderAccess::Private, &error)) {
        log(QStringLiteral("Page copy not written: ") + error);
        return;
    }
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    if (!AtomicFile::writeAll(target.path(), text.toUtf8(), FileAccess::Private, &error))
        log(QStringLiteral("Page copy not written: ") + error);
}

} // namespace

bool isPlainDumpName(const QString &name)
{
    return nameProblem(name).isEmpty() && cleanName(name, NameCleaning::Portable) == name;
}

void dumpPage(bool debugFlag, const QString &group, const QString &text, const QString &fileName)
{
    if (!debugFlag || !isPlainDumpName(group) || !isPlainDumpName(fileName))
        return;
    dump({group, fileName}, splitLines(text));
}

void dumpText(bool debugDownloads, const QString &fileName, const QString &text)
{
    if (!debugDownloads || !isPlainDumpName(fileName))
        return;
    dump({fileName}, splitLines(text));
}

void dumpLines(bool debugDownloads, const QString &fileName, const QStringList &lines)
{
    if (!debugDownloads || !isPlainDumpName(fileName))
        return;
    dump({fileName}, lines);
}

} // namespace brindle
