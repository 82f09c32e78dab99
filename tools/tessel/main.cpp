// tessel: turns a mail file into an Outlook message file. Brindle runs it as
// `tessel <in.eml> <out.msg>` to store messages in the ".msg" format.

#include "converter.h"
#include "platform/mime/mime_library.h"

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

// Printed only for a lone --help or -h. The exit codes listed here reach the shell as the numeric
// ConversionStatus values that report returns.
const char *const usageText =
    "Usage: tessel MAIL-FILE MESSAGE-FILE\n"
    "\n"
    "Converts a mail file (.eml: Internet mail with MIME) into an Outlook message\n"
    "file (.msg) with its subject, sender, recipients, date, plain and HTML body,\n"
    "attachments and original headers. The message file is written beside its\n"
    "final name and renamed onto it only when complete: on any failure an existing\n"
    "file of that name is left as it was.\n"
    "\n"
    "Exit codes:\n"
    "  0  converted\n"
    "  1  the message file could not be built\n"
    "  2  wrong arguments: not exactly two, or the message file is the mail file\n"
    "  3  the mail file cannot be read: missing, not a regular file, unreadable,\n"
    "     or larger than 256 MiB\n"
    "  4  the mail file is not a mail: it has no mail headers\n"
    "  5  the message file cannot be written\n";

// Writes one "tessel: ..." line to stderr in the local 8-bit encoding and returns the status's
// numeric value as the exit code.
int report(brindle::tessel::ConversionStatus status, const QString &message)
{
    std::fprintf(stderr, "tessel: %s\n", message.toLocal8Bit().constData());
    return int(status);
}

} // namespace

int main(int argc, char *argv[])
{
    using brindle::tessel::ConversionStatus;
    // Arguments are decoded with the platform's file name encoding, so non-ASCII paths survive.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));

    // Help is recognised only as the sole argument; next to a second argument, "--help" is taken
    // as a path.
    if (arguments.size() == 1 && (arguments[0] == QLatin1String("--help") || arguments[0] == QLatin1String("-h"))) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (arguments.size() != 2)
        return report(ConversionStatus::BadArguments,
                      QStringLiteral("expected the mail file and the message file to write (see tessel --help)"));

    // Keeps the MIME library initialised for the whole conversion.
    brindle::MimeLibraryUse mime;
    try {
        const auto result = brindle::tessel::convertMailFile(arguments[0], arguments[1]);
        if (result.status != ConversionStatus::Converted)
            return report(result.status, result.message);
        return 0;
    } catch (const std::exception &error) {
        // Any standard exception that escapes the conversion is reported as Failed instead of
        // ending the process.
        return report(ConversionStatus::Failed, QStringLiteral("conversion failed: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}
