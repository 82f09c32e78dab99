/*
 * Builds the archive locations and zero-padded names of a group's message files, writes a message
 * file in one step through QSaveFile, and runs the external converter on a stored mail file. The
 * functions keep no state between calls; the only link between them is that converterProgram
 * supplies the converter's default path.
 */
#include "engine/messages/message_files.h"

#include "common/app_folders.h"
#include "common/log.h"
#include "common/text_utils.h"
#include "settings/store/archive_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace brindle {

QString messageFolder(const QString &root, const QString &group, bool oldFormat)
{
    const QString folderName = safePathName(trim(group));
    if (root.isEmpty() || folderName.isEmpty() || folderName == QStringLiteral("."))
        return {};
    return archiveFolder(root, Section::Messages, folderName, oldFormat);
}

QString messageFileName(const QString &prefix, int number, bool mail)
{
    // The width of 7 is a minimum, so a larger number keeps all its digits; for example prefix
    // "m", 42 and html give "m0000042.html".
    return prefix + QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0'))
        + (mail ? QStringLiteral(".eml") : QStringLiteral(".html"));
}

bool writeMessageFile(const QString &path, const QString &text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        // cancelWriting drops the temporary file so that a short write can never replace the
        // target; any previous file of that name stays as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString converterProgram()
{
    return programFolder() + QStringLiteral("tessel");
}

bool convertMailToMessage(const QString &mailFile, const QString &messageFile, const QString &converter)
{
    if (!QFileInfo(converter).isExecutable()) {
        log(QStringLiteral("Message converter not found: ") + converter + QStringLiteral(" - kept ") + mailFile);
        return false;
    }
    QProcess process;
    // The converter's error output goes on to this program's error output, and its standard output
    // is discarded.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(converter, {mailFile, messageFile});
    if (!process.waitForStarted()) {
        log(QStringLiteral("Message converter could not start: ") + converter);
        return false;
    }
    // There is no time limit: a converter that never ends blocks the calling thread. A crash gives
    // CrashExit and so counts as a failure below.
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        log(QStringLiteral("Message converter failed on ") + mailFile);
        return false;
    }
    return true;
}

} // namespace brindle
