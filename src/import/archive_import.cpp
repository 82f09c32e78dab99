/*
 * Imports another archive into one group of this archive. importSourceKind classifies the source
 * as a Maildir, another archiver's group folder or an mbox file. importArchive then settles the
 * group name, opens a MessageStore in the group's Messages folder and hands the work to
 * importFolder or importMailboxSource, which add their outcomes to the result's report. Once the
 * import has succeeded, a named user's recorded last message is raised to the highest number seen,
 * and the archive index is rebuilt. Progress lines go through an optional callback.
 */
#include "import/archive_import.h"

#include "archive/archive_indexer.h"
#include "archive/mail_message.h"
#include "import/archiver_folder.h"
#include "import/archiver_group_info.h"
#include "import/mailbox_reader.h"
#include "import/message_store.h"
#include "platform/mime/mime_library.h"
#include "settings/store/archive_layout.h"
#include "settings/store/group_profile.h"

#include <QFileInfo>

#include <algorithm>

namespace brindle {

namespace {

// The callback may be empty, so callers can pass none.
void say(const std::function<void(const QString &)> &progress, const QString &line)
{
    if (progress)
        progress(line);
}

// Mailbox messages into the store: a message with an X-Yahoo-Message-Num header
// under that number; the others, unless the folder already holds their bytes, in
// the order of their dates after the highest number in use.
void importMailbox(const QList<MailboxMessage> &messages, MessageStore &store, ImportReport &report)
{
    MimeLibraryUse mime;
    struct Undated {
        qint64 date;
        const MailboxMessage *message;
    };
    QList<Undated> unnumbered;
    // Starting from the folder's highest number keeps new numbers clear of messages that are
    // already stored.
    int highest = store.highestNumber();
    for (const MailboxMessage &message : messages) {
        // A problem the mailbox reader found comes first, and mailProblem is asked only when there
        // is none. A damaged message is neither stored nor counted in highest.
        if (const QString why = message.problem.isEmpty() ? mailProblem(message.bytes) : message.problem; !why.isEmpty()) {
            report.note(ImportKind::Messages, ImportOutcome::Damaged, message.source, why);
            continue;
        }
        const std::optional<int> number = numberHeaderOf(message.bytes);
        if (!number) {
            unnumbered.append({readEnvelope(message.bytes).date, &message});
            continue;
        }
        QString problem;
        const ImportOutcome outcome = store.store(*number, message.bytes, &problem);
        report.record(ImportKind::Messages, outcome, message.source, problem);
        highest = std::max(highest, *number);
    }
    // Unnumbered messages are numbered only after every numbered one has raised highest, so they
    // never take a number that a later message carries. The sort is stable: with dates 5, 3, 5 and
    // highest 120, they become 121, 122 and 123, and the two dated 5 keep their mailbox order.
    std::stable_sort(unnumbered.begin(), unnumbered.end(), [](const Undated &a, const Undated &b) { return a.date < b.date; });
    for (const Undated &item : unnumbered) {
        // Bytes the folder already holds count as Unchanged and use up no number.
        if (store.holds(item.message->bytes)) {
            report.count(ImportKind::Messages, ImportOutcome::Unchanged);
            continue;
        }
        QString problem;
        const ImportOutcome outcome = store.store(++highest, item.message->bytes, &problem);
        report.record(ImportKind::Messages, outcome, item.message->source, problem);
    }
    // highest began at the store's own highest number, so this is at least that value even when
    // nothing new was stored.
    report.highestMessage = std::max(report.highestMessage, highest);
}

QString groupOf(const ImportRequest &request, ImportSourceKind kind)
{
    // A given group name always wins. A mailbox source returns the trimmed name even when it is
    // empty, and importArchive turns that into an error.
    if (!request.group.trimmed().isEmpty() || kind != ImportSourceKind::ArchiverFolder)
        return request.group.trimmed();
    const QString named = ArchiverFolder(request.source).groupName();
    // The other archiver's own group name comes first, then the source folder's name.
    return named.isEmpty() ? QFileInfo(request.source).fileName() : named;
}

void importFolder(const ImportRequest &request, const QString &group, MessageStore &store, ImportReport &report,
                  const std::function<void(const QString &)> &progress)
{
    const ArchiverFolder folder(request.source);
    // The "Importing the messages" line for this step is written by importArchive before the call.
    folder.importMessages(store, report);
    const struct {
        const char *subfolder;
        Section section;
        ImportKind kind;
    } sections[] = {
        {"files", Section::Files, ImportKind::Files},
        {"photos", Section::Photos, ImportKind::Photos},
        {"attachments", Section::Attachments, ImportKind::Attachments},
    };
    for (const auto &section : sections) {
        say(progress, QStringLiteral("Importing the %1 of %2...").arg(importKindName(section.kind), group));
        folder.importSection(QLatin1String(section.subfolder), archiveFolder(request.root, section.section, group, request.oldFormat),
                             section.kind, report);
    }
    say(progress, QStringLiteral("Importing the Group Info of %1...").arg(group));
    ArchiverGroupInfo(request.source, group).importInto(archiveFolder(request.root, Section::Info, group, request.oldFormat), report);
}

bool importMailboxSource(const ImportRequest &request, ImportSourceKind kind, MessageStore &store, ImportResult &result)
{
    QList<MailboxMessage> messages;
    // Reading a Maildir has no failure path. An unreadable mbox sets result.error and returns
    // false before anything is stored.
    if (kind == ImportSourceKind::Maildir) {
        messages = readMaildir(request.source);
    } else {
        std::optional<QList<MailboxMessage>> box = readMbox(request.source, &result.error);
        if (!box)
            return false;
        messages = std::move(*box);
    }
    importMailbox(messages, store, result.report);
    return true;
}

} // namespace

std::optional<ImportSourceKind> importSourceKind(const QString &path, QString *problem)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *problem = QStringLiteral("%1 does not exist").arg(path);
        return std::nullopt;
    }
    // A directory that passes both tests is taken as a Maildir. Any other path is tested as an
    // mbox. problem must not be null, since it is written on failure.
    if (info.isDir() && isMaildir(path))
        return ImportSourceKind::Maildir;
    if (info.isDir() && ArchiverFolder::recognise(path))
        return ImportSourceKind::ArchiverFolder;
    if (isMbox(path))
        return ImportSourceKind::Mbox;
    *problem = QStringLiteral("%1 is no group folder of another archiver, no mbox file and no Maildir").arg(path);
    return std::nullopt;
}

ImportResult importArchive(const ImportRequest &request, const std::function<void(const QString &)> &progress)
{
    ImportResult result;
    const std::optional<ImportSourceKind> kind = importSourceKind(request.source, &result.error);
    if (!kind)
        return result;
    const QString group = groupOf(request, *kind);
    if (group.isEmpty()) {
        result.error = QStringLiteral("a mailbox names no group: give the group's name");
        return result;
    }
    // The messages folder is checked before anything is written, so an unusable root or group name
    // ends the import with the path's own error.
    const SafePath messages = archiveFolder(request.root, Section::Messages, group, request.oldFormat);
    if (!messages.isValid()) {
        result.error = messages.error();
        return result;
    }
    result.report.group = group;
    MessageStore store(messages);
    say(progress, QStringLiteral("Importing the messages of %1...").arg(group));
    if (*kind == ImportSourceKind::ArchiverFolder)
        importFolder(request, group, store, result.report, progress);
    else if (!importMailboxSource(request, *kind, store, result))
        return result;
    // ok is set before the index update, so trouble with the index only adds problems to the
    // report.
    result.ok = true;
    // The recorded last message only ever rises: for example, a stored 250 with 300 imported
    // becomes 300, while a stored 400 stays. Without a user nothing is recorded.
    if (!request.user.trimmed().isEmpty() && result.report.highestMessage > readLastMessage(request.user, group))
        storeLastMessage(request.user, group, result.report.highestMessage);

    say(progress, QStringLiteral("Updating the archive's index..."));
    // The index is rebuilt for the whole archive root, not only for this group.
    ArchiveIndexer indexer(request.root);
    const IndexReport index = indexer.update();
    for (const QString &problem : index.problems)
        result.report.problem(problem);
    result.indexPage = index.indexPage;
    if (!index.ok)
        result.report.problem(QStringLiteral("the archive's index was not updated: ") + index.error);
    return result;
}

} // namespace brindle
