/*
 * Reads mail from mbox files and Maildir folders into MailboxMessage values. readMbox loads the
 * whole file and lets GMime's mbox parser find where each "From " line starts. It then cuts out
 * the bytes between consecutive offsets and cleans each entry with entryMessage. readMaildir reads
 * each file of new/ and then cur/, keeping a problem per file instead of failing. markerOffsets
 * and numberHeaderOf need GMime to be live, and readMbox ensures that with a MimeLibraryUse.
 */
#include "import/mailbox_reader.h"

#include "import/import_target.h"
#include "platform/mime/glib_handles.h"
#include "platform/mime/mime_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gmime/gmime.h>

namespace brindle {

namespace {

// The offsets of the "From " lines that start the messages.
QList<qint64> markerOffsets(const QByteArray &box)
{
    GObjectHandle<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(box.constData(), size_t(box.size())));
    GObjectHandle<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MBOX);
    QList<qint64> offsets;
    while (!g_mime_parser_eos(parser.get())) {
        GObjectHandle<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), mailParserOptions()));
        // A failed parse stops the walk, so messages after a damaged one are not returned.
        if (!message)
            break;
        // The offset read after construct_message belongs to the message that was just parsed.
        offsets.append(g_mime_parser_get_mbox_marker_offset(parser.get()));
    }
    return offsets;
}

QByteArray entryMessage(const QByteArray &entry)
{
    const qsizetype lineEnd = entry.indexOf('\n');
    // This drops the "From " line itself; an entry with no line end at all yields no message.
    QByteArray message = lineEnd < 0 ? QByteArray() : entry.mid(lineEnd + 1);
    // Only the one empty line that ends an entry is removed: "body\n\n" keeps "body\n", and
    // "body\r\n\r\n" keeps "body\r\n".
    if (message.endsWith("\r\n\r\n"))
        message.chop(2);
    else if (message.endsWith("\n\n"))
        message.chop(1);
    static const QRegularExpression quoted(QStringLiteral("(?m)^>(>*From )"));
    // Latin-1 keeps every byte as one character, whatever the message's charset.
    QString text = QString::fromLatin1(message);
    // A line made of one or more ">" followed by "From " loses one ">", so ">>From x" becomes
    // ">From x".
    text.replace(quoted, QStringLiteral("\\1"));
    return text.toLatin1();
}

} // namespace

std::optional<QList<MailboxMessage>> readMbox(const QString &path, QString *problem)
{
    QByteArray box;
    if (!readSourceFile(path, &box, problem))
        return std::nullopt;
    MimeLibraryUse mime;
    const QList<qint64> offsets = markerOffsets(box);
    if (offsets.isEmpty()) {
        *problem = QStringLiteral("no message found in the mbox file");
        return std::nullopt;
    }
    QList<MailboxMessage> messages;
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        // The last message runs to the end of the file.
        const qint64 end = i + 1 < offsets.size() ? offsets.at(i + 1) : box.size();
        messages.append({entryMessage(box.mid(offsets.at(i), end - offsets.at(i))),
                         QStringLiteral("%1, message %2").arg(path).arg(i + 1), {}});
    }
    return messages;
}

QList<MailboxMessage> readMaildir(const QString &path)
{
    QList<MailboxMessage> messages;
    for (const char *folder : {"new", "cur"}) {
        const QDir dir(QDir(path).filePath(QLatin1String(folder)));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            MailboxMessage message{{}, dir.filePath(name), {}};
            if (QFileInfo(message.source).isSymLink())
                message.problem = QStringLiteral("a symbolic link; not followed");
            else
                readSourceFile(message.source, &message.bytes, &message.problem);
            messages.append(message);
        }
    }
    return messages;
}

bool isMaildir(const QString &path)
{
    const QDir dir(path);
    return QFileInfo(dir.filePath(QStringLiteral("cur"))).isDir() || QFileInfo(dir.filePath(QStringLiteral("new"))).isDir();
}

bool isMbox(const QString &path)
{
    QFile file(path);
    // The && chain stops at the first failed test, so a missing or unreadable path returns false
    // before anything is read.
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && file.read(5) == "From ";
}

std::optional<int> numberHeaderOf(const QByteArray &mail)
{
    GObjectHandle<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(mail.constData(), size_t(mail.size())));
    GObjectHandle<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GObjectHandle<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), mailParserOptions()));
    const char *value = message ? g_mime_object_get_header(GMIME_OBJECT(message.get()), "X-Yahoo-Message-Num") : nullptr;
    bool ok = false;
    const int number = value ? QByteArray(value).trimmed().toInt(&ok) : 0;
    // Zero, negative numbers and text that is not a number all give nullopt.
    return ok && number > 0 ? std::optional<int>(number) : std::nullopt;
}

} // namespace brindle
