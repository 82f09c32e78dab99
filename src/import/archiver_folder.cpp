/*
 * Reads another archiver's group folder and feeds it into the archive, writing nothing back to the
 * source. importMessages lists the "email/N_raw.json" files, sorts them by N and hands each one to
 * importMessage. importMessage checks the JSON, rebuilds a mail from rawEmail, gathers the
 * detached attachments through attachmentsOf and detachedFile, stitches them back in and stores
 * the result. importSection copies a mirrored tree file by file into a target folder. Every
 * outcome, good or bad, goes into the shared ImportReport instead of stopping the import, so one
 * damaged file costs only itself.
 */
#include "import/archiver_folder.h"

#include "archive/mail_message.h"
#include "import/archiver_json.h"
#include "import/import_target.h"
#include "import/message_store.h"
#include "import/raw_email.h"
#include "platform/files/safe_path.h"
#include "platform/mime/mime_library.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace brindle {

namespace {

// The archiver's own listings, which the archive does not keep.
bool isListing(const QString &fileName)
{
    // The pattern is static, so it is compiled once. It matches whole names and ignores case, so
    // "FileInfo.JSON" counts as a listing. "photos-.json" does not count, because \d+ needs at
    // least one digit.
    static const QRegularExpression listing(
        QStringLiteral(R"(^(fileinfo|albums|attachmentinfo|photos-\d+)\.json$)"), QRegularExpression::CaseInsensitiveOption);
    return listing.match(fileName).hasMatch();
}

// An id the archiver puts into file and folder names: digits only, else none (an id
// like "../x" must not lead anywhere).
QString idOf(const QJsonValue &value)
{
    // For example, "123" passes, while "12a", "-5" and "" all give an empty string, which callers
    // treat as no id.
    static const QRegularExpression digits(QStringLiteral(R"(^\d+$)"));
    const QString text = jsonText(value);
    return digits.match(text).hasMatch() ? text : QString();
}

// A file of the source to take in: a plain file, not a symbolic link, which could
// lead anywhere on the disk.
bool isPlainFile(const QString &path)
{
    // QFileInfo::isFile follows links, so a link to a plain file would pass that test alone; the
    // isSymLink test is what turns it away.
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

// "FILEID-NAME" as the archiver names a detached file.
DetachedAttachment detachedName(const QString &fileName)
{
    // The split is at the first hyphen after the leading digits, so "42-a-b.pdf" gives id "42" and
    // name "a-b.pdf". "a-b.pdf" has no leading digits and keeps its whole name with an empty id.
    // Bytes are left unset for the caller to fill.
    static const QRegularExpression withId(QStringLiteral(R"(^(\d+)-(.+)$)"));
    const QRegularExpressionMatch match = withId.match(fileName);
    if (match.hasMatch())
        return {match.captured(2), match.captured(1), std::nullopt};
    return {fileName, QString(), std::nullopt};
}

} // namespace

ArchiverFolder::ArchiverFolder(QString path)
    : m_path(std::move(path))
{
}

bool ArchiverFolder::recognise(const QString &path)
{
    // One of these subfolders existing as a directory is enough to recognise the folder.
    static constexpr std::array folders = {"email", "files", "photos", "attachments", "links",
                                           "databases", "calendar", "polls", "about", "members", "topics"};
    const QDir dir(path);
    return std::any_of(folders.begin(), folders.end(),
                       [&dir](const char *name) { return QFileInfo(dir.filePath(QLatin1String(name))).isDir(); });
}

QString ArchiverFolder::groupName() const
{
    QJsonObject about;
    QString problem;
    // A missing or unreadable about.json gives an empty name rather than an error, and its problem
    // text is dropped here.
    if (!readJsonObject(QDir(m_path).filePath(QStringLiteral("about/about.json")), &about, &problem))
        return QString();
    return about.value(QStringLiteral("name")).toString().trimmed();
}

void ArchiverFolder::importMessages(MessageStore &store, ImportReport &report) const
{
    const QDir email(QDir(m_path).filePath(QStringLiteral("email")));
    // Only "N_raw.json" names take part. The "N.json" beside each one is read later, per message,
    // by attachmentsOf.
    static const QRegularExpression rawName(QStringLiteral(R"(^(\d+)_raw\.json$)"));
    QList<std::pair<int, QString>> raws;
    for (const QString &name : email.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = rawName.match(name);
        if (match.hasMatch())
            raws.append({match.captured(1).toInt(), email.filePath(name)});
    }
    // Pairs sort by number first, so "10_raw.json" comes after "9_raw.json" and not before it as
    // it would by name. Messages are therefore stored in ascending order.
    std::sort(raws.begin(), raws.end());
    MimeLibraryUse mime;
    for (const auto &[number, path] : raws)
        importMessage(path, number, store, report);
}

void ArchiverFolder::importMessage(const QString &rawPath, int fileNumber, MessageStore &store, ImportReport &report) const
{
    QJsonObject raw;
    QString problem;
    if (!readJsonObject(rawPath, &raw, &problem)) {
        report.note(ImportKind::Messages, ImportOutcome::Damaged, rawPath, problem);
        return;
    }
    const QString msgId = jsonText(raw.value(QStringLiteral("msgId")));
    // When msgId is absent the file's number is used. For example, "7_raw.json" carrying msgId "8"
    // gives number 8, which the check below then rejects as a mismatch.
    const int number = msgId.isEmpty() ? fileNumber : msgId.toInt();
    const QJsonValue rawEmail = raw.value(QStringLiteral("rawEmail"));
    QString why;
    // The checks run in a fixed order, so only the first failing one is reported: a missing
    // rawEmail, then a mismatched number, then a number of zero or below.
    if (!rawEmail.isString())
        why = QStringLiteral("no rawEmail");
    else if (number != fileNumber)
        why = QStringLiteral("msgId does not match the file name");
    else if (number <= 0)
        why = QStringLiteral("no message number");
    if (!why.isEmpty()) {
        report.note(ImportKind::Messages, ImportOutcome::Damaged, rawPath, why);
        return;
    }
    // The "profile" field is preferred, and "userId" is used only when it is empty. The poster
    // then goes to withValidAddresses.
    QString poster = jsonText(raw.value(QStringLiteral("profile")));
    if (poster.isEmpty())
        poster = jsonText(raw.value(QStringLiteral("userId")));
    // rawEmail is turned into mail bytes, passed through withValidAddresses with the poster and
    // through withDate with postDate's seconds. mailProblem checks the result only after all three
    // steps.
    QByteArray mail = withDate(withValidAddresses(mailFromRawEmail(rawEmail.toString()), poster),
                               jsonSeconds(raw.value(QStringLiteral("postDate"))));
    if (why = mailProblem(mail); !why.isEmpty()) {
        report.note(ImportKind::Messages, ImportOutcome::Damaged, rawPath, QStringLiteral("rawEmail is no mail: ") + why);
        return;
    }
    QStringList missing;
    // attachmentsOf also appends to missing the "FILEID-NAME" of each listed attachment whose file
    // was not found; those attachments stay in the list as placeholders without bytes.
    const QList<DetachedAttachment> attachments = attachmentsOf(number, raw, report, &missing);
    const QString infoPath = QDir(m_path).filePath(QStringLiteral("email/%1.json").arg(number));
    if (!attachments.isEmpty()) {
        // Stitching is skipped when there are no attachments. When it fails, the whole message is
        // reported damaged and nothing is stored.
        const std::optional<StitchedMail> stitched = stitchAttachments(mail, attachments);
        if (!stitched) {
            report.note(ImportKind::Messages, ImportOutcome::Damaged, rawPath, QStringLiteral("rawEmail does not parse"));
            return;
        }
        mail = stitched->mail;
    }
    const ImportOutcome outcome = store.store(number, mail, &problem);
    report.record(ImportKind::Messages, outcome, rawPath, problem);
    // The attachments that have bytes are counted under the message's own outcome. For example, 3
    // listed with 1 missing gives 2 counts here and 1 damaged note below.
    for (qsizetype i = 0; i < attachments.size() - missing.size(); ++i)
        report.count(ImportKind::MessageAttachments, outcome);
    for (const QString &file : missing)
        report.note(ImportKind::MessageAttachments, ImportOutcome::Damaged, infoPath,
                    QStringLiteral("attachment %1 is in none of the archiver's attachment folders; message %2 holds a placeholder")
                        .arg(file)
                        .arg(number));
    // This is raised whatever the store's outcome was, so a message that was found but not newly
    // stored still counts.
    report.highestMessage = std::max(report.highestMessage, number);
}

QList<DetachedAttachment> ArchiverFolder::attachmentsOf(int number, const QJsonObject &raw, ImportReport &report,
                                                        QStringList *missing) const
{
    const QDir root(m_path);
    // Search order is email/N_attachments, then topics/N_attachments, then
    // topics/TOPIC_attachments when topicId is all digits. The first folder holding the file wins.
    const QString emailFolder = root.filePath(QStringLiteral("email/%1_attachments").arg(number));
    QStringList folders{emailFolder, root.filePath(QStringLiteral("topics/%1_attachments").arg(number))};
    const QString topic = idOf(raw.value(QStringLiteral("topicId")));
    if (!topic.isEmpty())
        folders.append(root.filePath(QStringLiteral("topics/%1_attachments").arg(topic)));

    QList<DetachedAttachment> attachments;
    QStringList used;
    const QString infoPath = root.filePath(QStringLiteral("email/%1.json").arg(number));
    QJsonObject info;
    QString problem;
    // An absent N.json is no problem: info stays empty and only the files beside the message are
    // taken. A damaged N.json is noted and then treated as empty in the same way.
    if (QFileInfo::exists(infoPath) && !readJsonObject(infoPath, &info, &problem))
        report.note(ImportKind::MessageAttachments, ImportOutcome::Damaged, infoPath, problem);
    for (const QJsonValue &entry : info.value(QStringLiteral("attachmentsInfo")).toArray()) {
        const QJsonObject item = entry.toObject();
        DetachedAttachment attachment{item.value(QStringLiteral("filename")).toString(),
                                      idOf(item.value(QStringLiteral("fileId"))), std::nullopt};
        // An entry without a filename is dropped entirely; it counts as neither found nor missing.
        if (attachment.fileName.isEmpty())
            continue;
        QStringList places = folders;
        const QString attachmentId = idOf(item.value(QStringLiteral("attachmentId")));
        // This entry's own attachments/ATTID folder is searched last, after the shared folders.
        if (!attachmentId.isEmpty())
            places.append(root.filePath(QStringLiteral("attachments/%1").arg(attachmentId)));
        const QString file = detachedFile(places, attachment.fileId, attachment.fileName);
        QByteArray bytes;
        // No file found and an unreadable file end the same way: a placeholder without bytes. With
        // an empty id, the missing name reads "-NAME".
        if (!file.isEmpty() && readSourceFile(file, &bytes, &problem)) {
            attachment.bytes = bytes;
            used.append(file);
        } else {
            missing->append(attachment.fileId + QLatin1Char('-') + attachment.fileName);
        }
        attachments.append(attachment);
    }
    // Files beside the message that no listing names (a message without "N.json").
    const QDir beside(emailFolder);
    // Files already taken through the listing are skipped by full path. The rest become
    // attachments named by detachedName, and unreadable ones are skipped without a note.
    for (const QString &name : beside.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        QByteArray bytes;
        if (used.contains(beside.filePath(name)) || !readSourceFile(beside.filePath(name), &bytes, &problem))
            continue;
        DetachedAttachment attachment = detachedName(name);
        attachment.bytes = bytes;
        attachments.append(attachment);
    }
    // Placeholders last, so that found files take the parts of their names first.
    std::stable_partition(attachments.begin(), attachments.end(), [](const DetachedAttachment &a) { return a.bytes.has_value(); });
    return attachments;
}

QString ArchiverFolder::detachedFile(const QStringList &folders, const QString &fileId, const QString &fileName) const
{
    // For example, fileId "12" with fileName "a.pdf" gives "12-a.pdf", and no id gives plain
    // "a.pdf".
    const QString exact = fileId.isEmpty() ? fileName : fileId + QLatin1Char('-') + fileName;
    const bool oneName = nameProblem(exact).isEmpty(); // "a/../../b" names no file of the folder
    for (const QString &folder : folders) {
        const QDir dir(folder);
        // Each folder is tried with the exact name first and then by id, before the next folder is
        // tried. An id match in an earlier folder therefore beats an exact match in a later one.
        if (oneName && isPlainFile(dir.filePath(exact)))
            return dir.filePath(exact);
        // The archiver may have cleaned the name; the id still tells the file.
        if (fileId.isEmpty())
            continue;
        // Sorting by name makes the choice among several "ID-*" files the same on every import.
        const QStringList withId = dir.entryList({fileId + QStringLiteral("-*")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
        if (!withId.isEmpty())
            return dir.filePath(withId.first());
    }
    return QString();
}

void ArchiverFolder::importSection(const QString &subfolder, const SafePath &target, ImportKind kind,
                                   ImportReport &report) const
{
    const QString source = QDir(m_path).filePath(subfolder);
    // A missing subfolder imports nothing and reports nothing.
    if (!QFileInfo(source).isDir())
        return;
    // Links are listed (not followed) so that each is reported rather than lost unsaid.
    QDirIterator files(source, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Real directories are skipped because the iterator descends into them anyway. Links to
        // directories are not skipped here; they fall through to the check below and are reported.
        // Listing names are skipped at any depth.
        if (isListing(files.fileName()) || (files.fileInfo().isDir() && !files.fileInfo().isSymLink()))
            continue;
        if (!isPlainFile(path)) {
            report.note(kind, ImportOutcome::Damaged, path, QStringLiteral("a symbolic link or special file; not followed"));
            continue;
        }
        // For example, "album/2/pic.jpg" becomes ["album", "2", "pic.jpg"], and each part is
        // handed to target.child with NameCleaning::Portable.
        const QStringList names = QDir(source).relativeFilePath(path).split(QLatin1Char('/'));
        QString problem;
        const ImportOutcome outcome = placeCopy(target.child(names, NameCleaning::Portable), path, &problem);
        report.record(kind, outcome, path, problem);
    }
}

} // namespace brindle
