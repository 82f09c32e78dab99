/*
 * Writes one archived group's messages as an mbox file or a Maildir folder. exportMailbox reads
 * the archive scan and lists the group's message files. It recovers each raw message with
 * rawMessageOf and hands it to a MailboxSink, together with the sender and date from readEnvelope.
 * Sinks make their writes visible only in commit(); any failure before that calls discard() to
 * take back what was written. A damaged file either stops the export or is noted in leftOut,
 * depending on skipDamaged.
 */
#include "archive/mailbox_export.h"

#include "archive/archive_scan.h"
#include "archive/mail_message.h"
#include "archive/message_reader.h"
#include "common/log.h"
#include "platform/files/atomic_file.h"
#include "platform/files/safe_path.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brindle {

namespace {

// Where the messages go: one mbox file or a Maildir folder. Nothing is visible
// until commit(); discard() takes back everything written so far.
class MailboxSink {
public:
    virtual ~MailboxSink() = default;
    virtual bool open(QString *error) = 0;
    virtual bool add(int number, const QByteArray &raw, const MailEnvelope &envelope, QString *error) = 0;
    virtual bool commit(QString *error) = 0;
    virtual void discard() = 0;
};

class MboxSink : public MailboxSink {
public:
    explicit MboxSink(const SafePath &target) : m_file(target.path()), m_target(target) {}

    // Refuses a folder as the target, creates missing parent folders, then opens an AtomicFile.
    // The form `|| (*error = ..., false)` sets the message and yields false in one expression.
    bool open(QString *error) override
    {
        if (QFileInfo(m_target.path()).isDir()) {
            *error = QStringLiteral("%1 is a folder; give the mbox file to write").arg(m_target.path());
            return false;
        }
        if (!m_target.makeFolders(false, error))
            return false;
        return m_file.open() || (*error = m_file.errorString(), false);
    }
    bool add(int, const QByteArray &raw, const MailEnvelope &envelope, QString *error) override
    {
        // The message number is unused here: an mbox has no per-message file names.
        return m_file.write(mboxEntry(raw, envelope)) || (*error = m_file.errorString(), false);
    }
    bool commit(QString *error) override { return m_file.commit() || (*error = m_file.errorString(), false); }
    void discard() override { m_file.discard(); }

private:
    AtomicFile m_file;
    SafePath m_target;
};

class MaildirSink : public MailboxSink {
public:
    MaildirSink(const SafePath &target, QString group) : m_target(target), m_group(std::move(group)) {}

    // Accepts a missing target, an empty folder (hidden entries count as content), or a folder
    // that already has tmp, new and cur. Anything else is refused before any write.
    bool open(QString *error) override
    {
        const QFileInfo info(m_target.path());
        if (info.exists() && !info.isDir()) {
            *error = QStringLiteral("%1 exists and is not a folder").arg(m_target.path());
            return false;
        }
        const bool empty = !info.exists() || QDir(m_target.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (!empty && !isMaildir()) {
            *error = QStringLiteral("%1 is neither empty nor a Maildir (with cur, new and tmp)").arg(m_target.path());
            return false;
        }
        // Records whether the target folder is new, so that discard() removes the folder itself
        // only in that case.
        m_made = !info.exists();
        for (const char *folder : {"tmp", "new", "cur"}) {
            // If a subfolder cannot be made, discard() removes what this open created when the
            // target was new.
            if (!m_target.child(QString::fromLatin1(folder)).makeFolders(true, error)) {
                discard();
                return false;
            }
        }
        return true;
    }

    bool add(int number, const QByteArray &raw, const MailEnvelope &envelope, QString *error) override
    {
        // The name is date, group and message number: envelope date 0, group "Club" and message 12
        // give "0.Club-12.brindle".
        const QString name = QStringLiteral("%1.%2-%3.brindle").arg(envelope.date).arg(m_group).arg(number);
        const SafePath staged = m_target.child({QStringLiteral("tmp"), name});
        if (!staged.isValid()) {
            *error = staged.error();
            return false;
        }
        // Written under tmp/ after withLineFeeds turns CRLF into LF; the name is kept for commit
        // or discard.
        if (!AtomicFile::writeAll(staged.path(), withLineFeeds(raw), FileAccess::Shared, error))
            return false;
        m_staged.append(name);
        return true;
    }

    // Messages move from tmp/ to cur/ (marked seen) only when every one was written.
    bool commit(QString *error) override
    {
        for (const QString &name : std::as_const(m_staged)) {
            const QString from = m_target.child({QStringLiteral("tmp"), name}).path();
            // Appends ":2,S", so tmp/0.Club-12.brindle ends up as cur/0.Club-12.brindle:2,S.
            const QString to = m_target.child(QStringLiteral("cur")).path() + QLatin1Char('/') + name + QStringLiteral(":2,S");
            // A failed rename stops the loop and reports the text for errno; files moved before it
            // are already in cur/.
            if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
                *error = QStringLiteral("cannot move %1 into cur: %2").arg(from, QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
        }
        m_staged.clear();
        return true;
    }

    // Removes the staged files first. Only when open() made the target does it then remove the
    // three subfolders and the target; rmdir leaves any folder that is not empty.
    void discard() override
    {
        for (const QString &name : std::as_const(m_staged))
            QFile::remove(m_target.child({QStringLiteral("tmp"), name}).path());
        m_staged.clear();
        if (m_made) {
            QDir folder(m_target.path());
            for (const char *sub : {"tmp", "new", "cur"})
                folder.rmdir(QString::fromLatin1(sub));
            QDir().rmdir(m_target.path());
        }
    }

private:
    bool isMaildir() const
    {
        for (const char *sub : {"tmp", "new", "cur"}) {
            if (!QFileInfo(m_target.path() + QLatin1Char('/') + QLatin1String(sub)).isDir())
                return false;
        }
        return true;
    }

    SafePath m_target;
    QString m_group;
    QStringList m_staged;
    bool m_made = false;
};

// The target the user named, through the path guard: its folder and its own name.
SafePath targetPath(const QString &target)
{
    // A relative target is resolved from the current folder and cleaned, then split into its
    // parent folder and its own name, so the path guard checks the name below that parent.
    const QFileInfo info(QDir::cleanPath(QDir::current().absoluteFilePath(target)));
    return SafePath::below(info.absolutePath(), {info.fileName()});
}

// Resolves the stored path below the archive root through SafePath. A path the guard rejects
// reports the guard's error, and a file that cannot be opened reports the open error. Both return
// an empty array with problem set.
QByteArray readMessageFile(const QString &root, const StoredFile &file, QString *problem)
{
    const SafePath path = SafePath::belowRelative(root, file.path);
    QFile input(path.path());
    if (!path.isValid() || !input.open(QIODevice::ReadOnly)) {
        *problem = path.isValid() ? QStringLiteral("cannot read it: %1").arg(input.errorString()) : path.error();
        return {};
    }
    return input.readAll();
}

ExportReport failed(ExportReport report, const QString &error)
{
    report.ok = false;
    report.error = error;
    return report;
}

} // namespace

// Turns CRLF into LF and makes the text end with a line feed; a lone CR is kept. mboxEntry relies
// on that final line feed.
QByteArray withLineFeeds(const QByteArray &raw)
{
    QByteArray text = raw;
    text.replace("\r\n", "\n");
    if (!text.endsWith('\n'))
        text += '\n';
    return text;
}

// Builds one mbox entry. The From line holds the sender, or MAILER-DAEMON when the address is
// empty or contains white space that would split the line. The date follows in asctime form in
// UTC, with the day padded to two places, so day 5 reads " 5".
QByteArray mboxEntry(const QByteArray &raw, const MailEnvelope &envelope)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    QString sender = envelope.senderAddress;
    if (sender.isEmpty() || sender.contains(blank))
        sender = QStringLiteral("MAILER-DAEMON");
    const QDateTime date = QDateTime::fromSecsSinceEpoch(envelope.date, QTimeZone::utc());
    const QString asctime = QLocale::c().toString(date, QStringLiteral("ddd MMM ")) + QStringLiteral("%1").arg(date.date().day(), 2)
        + QLocale::c().toString(date, QStringLiteral(" HH:mm:ss yyyy"));
    QByteArray entry = "From " + sender.toUtf8() + ' ' + asctime.toLatin1() + '\n';
    const QByteArray text = withLineFeeds(raw);
    qsizetype at = 0;
    // Since the text ends with '\n', end is always found and each pass copies one whole line. A
    // line that reads "From " after zero or more '>' gets one more '>': "From x" becomes ">From x"
    // and ">From x" becomes ">>From x".
    while (at < text.size()) {
        const qsizetype end = text.indexOf('\n', at);
        qsizetype quotes = at;
        while (quotes < end && text.at(quotes) == '>')
            ++quotes;
        if (text.mid(quotes, 5) == "From ")
            entry += '>';
        entry += text.mid(at, end - at + 1);
        at = end + 1;
    }
    // The extra line feed leaves a blank line before the next entry's From line.
    return entry + '\n';
}

// The scan, the group, its message files and the target are all checked before any sink is opened.
// A failure in any of these returns without creating anything.
ExportReport exportMailbox(const MailboxExport &request)
{
    ExportReport report;
    QString error;
    const std::optional<ArchiveScan> scan = ArchiveScan::read(request.root, &error);
    if (!scan)
        return failed(report, error);
    const GroupFolders *group = scan->group(request.group);
    if (!group)
        return failed(report, QStringLiteral("%1 holds no group %2").arg(scan->root(), request.group));
    const QList<MessageFile> files = messageFiles(scan->root(), *group);
    if (files.isEmpty())
        return failed(report, QStringLiteral("%1 has no archived messages in %2").arg(group->name, scan->root()));
    const SafePath target = targetPath(request.target);
    if (!target.isValid())
        return failed(report, target.error());
    report.target = target.path();

    std::unique_ptr<MailboxSink> sink;
    // Maildir file names carry the group name cleaned to portable characters; an mbox needs no
    // names.
    if (request.format == MailboxFormat::Mbox)
        sink = std::make_unique<MboxSink>(target);
    else
        sink = std::make_unique<MaildirSink>(target, cleanName(group->name, NameCleaning::Portable));
    if (!sink->open(&error))
        return failed(report, error);

    // Keeps the MIME library set up for the whole loop, as readEnvelope requires.
    MimeLibraryUse mime;
    for (const MessageFile &file : files) {
        QString problem;
        bool withoutSource = false;
        const QByteArray bytes = readMessageFile(scan->root(), file.file, &problem);
        // If the file cannot be read, rawMessageOf is skipped and the file goes straight to the
        // damaged-file path.
        const std::optional<QByteArray> raw =
            problem.isEmpty() ? rawMessageOf(bytes, file.file.path, &problem, &withoutSource) : std::nullopt;
        if (!raw) {
            const QString note = QStringLiteral("%1: %2").arg(file.file.path, problem);
            // Files without a message source are always left out. Other failures stop the export
            // and discard the sink, unless skipDamaged is set.
            if (!withoutSource && !request.skipDamaged) {
                sink->discard();
                return failed(report, note + QStringLiteral("; nothing was written"));
            }
            report.leftOut.append(note);
            continue;
        }
        if (!sink->add(file.number, *raw, readEnvelope(*raw), &error)) {
            sink->discard();
            return failed(report, error);
        }
        ++report.written;
    }
    // When every file was left out, no empty mailbox is created.
    if (report.written == 0) {
        sink->discard();
        return failed(report, QStringLiteral("none of the %1 message files of %2 holds a message source; nothing was written")
                                  .arg(files.size()).arg(group->name));
    }
    // A commit failure also calls discard().
    if (!sink->commit(&error)) {
        sink->discard();
        return failed(report, error);
    }
    report.ok = true;
    return report;
}

} // namespace brindle
