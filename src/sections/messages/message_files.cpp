/*
 * Free functions that place, name and write a group's message files, and that turn a saved mail
 * file into a converted message with an outside program. messageFolder and messageFileName build
 * the path that writeMessageFile writes to. convertMailToMessage then runs the converter on that
 * file.
 */
#include "sections/messages/message_files.h"

#include "common/app_folders.h"
#include "common/text_utils.h"
#include "platform/files/atomic_file.h"
#include "platform/processes/processes.h"
#include "settings/store/archive_layout.h"

#include <QFileInfo>

namespace brindle {

SafePath messageFolder(const QString &root, const QString &group, bool oldFormat)
{
    return archiveFolder(root, Section::Messages, trim(group), oldFormat);
}

QString messageFileName(const QString &prefix, int number, bool mail)
{
    // The number is padded, never cut: 42 gives "0000042", while 12345678 keeps all eight digits.
    return prefix + QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0'))
        + (mail ? QStringLiteral(".eml") : QStringLiteral(".html"));
}

bool writeMessageFile(const SafePath &path, const QString &text, QString *error)
{
    // The folders are made first, and when that fails no write is tried.
    return path.makeFolders(false, error) && AtomicFile::writeAll(path.path(), text.toUtf8(), FileAccess::Shared, error);
}

QString converterProgram()
{
    return programFolder() + QStringLiteral("tessel");
}

bool convertMailToMessage(const QString &mailFile, const QString &messageFile, QString *error,
                          const std::function<bool()> &stopRequested, const QString &converter)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Checked before starting, so a missing converter gets its own reason and the run is never
    // tried.
    if (!QFileInfo(converter).isExecutable())
        return fail(QStringLiteral("the message converter %1 is missing; kept %2").arg(converter, mailFile));
    const ProcessRun run = runAndWait(converter, {mailFile, messageFile}, kConverterLimit, stopRequested);
    if (!run.succeeded())
        return fail(QStringLiteral("the message converter %1 on %2: %3").arg(converter, mailFile, run.describe()));
    return true;
}

} // namespace brindle
