/*
 * Brings the derived index up to date for every group that ArchiveScan finds, in the scan's
 * case-insensitive name order, then writes the shared script, the style sheet and the root page
 * built from all group listings. For each group, indexGroup first calls updateMessages, which
 * matches message files against the catalog by path, size and modification time, reads only those
 * that differ, forgets the ones whose files are gone and threads the group again. It then walks
 * the stored rows once to count messages, threads and text chunks, and writes the group's pages.
 * All output goes through one OutputWriter, whose written count and errors end up in the report.
 */
#include "archive/archive_indexer.h"

#include "archive/archive_database.h"
#include "archive/archive_scan.h"
#include "archive/group_pages.h"
#include "archive/index_assets.h"
#include "archive/mail_message.h"
#include "archive/message_reader.h"
#include "archive/output_writer.h"
#include "archive/thumbnails.h"
#include "common/log.h"
#include "platform/files/safe_path.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace brindle {

namespace {

// Changes are committed in batches, so a long first indexing keeps its work when
// it is interrupted and the database's journal stays small.
constexpr int kBatch = 5000;

// Longest message file read; a larger one is listed as unreadable.
constexpr qint64 kLargestMessage = 64LL * 1024 * 1024;

// The file's path comes from the guarded listing of messageFiles().
QByteArray readFile(const QString &root, const StoredFile &file, QString *problem)
{
    // The size is checked before the file is opened, so an oversized file is never loaded; the
    // message names the limit in MB (64).
    if (file.size > kLargestMessage) {
        *problem = QStringLiteral("the file is larger than %1 MB").arg(kLargestMessage / (1024 * 1024));
        return {};
    }
    QFile input(root + QLatin1Char('/') + file.path);
    if (!input.open(QIODevice::ReadOnly)) {
        *problem = input.errorString();
        return {};
    }
    return input.readAll();
}

// All three fields must match. A file moved to another folder under the same number counts as
// changed and is read again.
bool sameFile(const CatalogEntry &entry, const StoredFile &file)
{
    return entry.file == file.path && entry.size == file.size && entry.modified == file.modified;
}

// A shown path loses the first section folder in sectionFolders that prefixes it, so
// "Files/Group/a/b.pdf" under folder "Files/Group" shows as "a/b.pdf". Sorting is case-insensitive
// on that shown path.
QList<ListedFile> listed(const QList<StoredFile> &files, const QStringList &sectionFolders)
{
    QList<ListedFile> result;
    result.reserve(files.size());
    for (const StoredFile &file : files) {
        QString shown = file.path;
        for (const QString &folder : sectionFolders) {
            if (file.path.startsWith(folder + QLatin1Char('/'))) {
                shown = file.path.mid(folder.size() + 1);
                break;
            }
        }
        result.append({file, shown});
    }
    std::sort(result.begin(), result.end(), [](const ListedFile &a, const ListedFile &b) {
        return a.shownPath.compare(b.shownPath, Qt::CaseInsensitive) < 0;
    });
    return result;
}

// Gives 0 for an empty list, so an empty section never raises lastArchived in the std::max below.
qint64 newestOf(const QList<ListedFile> &files)
{
    qint64 latest = 0;
    for (const ListedFile &file : files)
        latest = std::max(latest, file.file.modified);
    return latest;
}

} // namespace

ArchiveIndexer::ArchiveIndexer(QString root)
    : m_root(std::move(root))
{
}

IndexReport ArchiveIndexer::update()
{
    IndexReport report;
    QString error;
    const std::optional<ArchiveScan> scan = ArchiveScan::read(m_root, &error);
    if (!scan) {
        report.error = error;
        return report;
    }
    const QString root = scan->root();
    // Later calls such as messageFiles(m_root, …) need the scan's cleaned absolute root, so m_root
    // is replaced with it.
    m_root = root;
    // The database file lives inside this work folder, so the folder must exist before the open.
    const SafePath workFolder = SafePath::below(root, {archiveWorkFolderName()});
    if (!workFolder.makeFolders(true, &error)) {
        report.error = QStringLiteral("cannot make the index folder: %1").arg(error);
        return report;
    }
    std::unique_ptr<ArchiveDatabase> database =
        ArchiveDatabase::open(searchDatabasePath(root), ArchiveDatabase::Access::ReadWrite, &error);
    if (!database) {
        report.error = error;
        return report;
    }
    MimeLibraryUse mime;
    OutputWriter writer(root, *database);
    // Each group's listing is kept for archivePage, which is written once all groups are done.
    QList<GroupListing> listings;
    for (const GroupFolders &group : scan->groups()) {
        listings.append(indexGroup(*scan, group, *database, writer, report));
        report.messages += listings.last().messages;
        if (m_progress)
            m_progress(QStringLiteral("Indexed %1: %2 messages").arg(group.name).arg(listings.last().messages));
    }
    report.groups = int(listings.size());
    writer.write(indexPagesFolder() + QStringList{QStringLiteral("archive.js")}, indexScript());
    writer.write(indexPagesFolder() + QStringList{QStringLiteral("archive.css")}, indexStyle());
    writer.write({QStringLiteral("index.html")}, archivePage(listings));
    report.written = writer.written();
    report.problems += writer.errors();
    report.indexPage = root + QStringLiteral("/index.html");
    // Only write errors clear ok. Unreadable messages and failed database updates appear in
    // problems but still leave ok true.
    report.ok = writer.errors().isEmpty();
    if (!report.ok)
        report.error = QStringLiteral("some index files could not be written");
    return report;
}

GroupListing ArchiveIndexer::indexGroup(const ArchiveScan &scan, const GroupFolders &group, ArchiveDatabase &database,
                                        OutputWriter &writer, IndexReport &report)
{
    GroupListing listing;
    listing.name = group.name;
    listing.folder = cleanName(group.name, NameCleaning::Portable);
    const qint64 groupId = database.groupId(group.name, true);
    QSet<int> changed;
    // When the group id is 0 or the update fails, the problem is recorded and the pages below are
    // still built from what the database holds.
    if (groupId == 0 || !updateMessages(group, groupId, database, changed, listing.lastArchived, report))
        report.problems.append(QStringLiteral("%1: the search index could not be updated: %2").arg(group.name, database.lastError()));

    const QStringList pages = groupPagesFolder(listing.folder);
    const QStringList listFile = pages + QStringList{QStringLiteral("messages.js")};
    // The message list is rebuilt only when some number was added, changed or removed, or when its
    // file is missing. Otherwise the rows are only counted.
    const bool writeList = !changed.isEmpty() || !writer.exists(listFile);
    MessagesScript script(listing.folder, listing.name);
    QSet<int> threads;
    QSet<int> present; // chunks of message texts
    database.visitMessages(groupId, [&](const MessageRow &row) {
        ++listing.messages;
        threads.insert(row.thread);
        // Messages numbered 0 to kTextChunk-1 share chunk 0, the next kTextChunk numbers chunk 1,
        // and so on.
        present.insert(row.number / kTextChunk);
        listing.unreadable += row.problem.isEmpty() ? 0 : 1;
        if (writeList)
            script.add(row);
    });
    listing.threads = int(threads.size());
    listing.files = listed(sectionFiles(scan.root(), group, Section::Files), group.folders.value(Section::Files));
    listing.photos = listed(sectionFiles(scan.root(), group, Section::Photos), group.folders.value(Section::Photos));
    listing.attachments =
        listed(sectionFiles(scan.root(), group, Section::Attachments), group.folders.value(Section::Attachments));
    listing.info = readGroupInfo(scan.root(), group);
    report.problems += listing.info.problems;
    if (!database.replaceLinks(group.name, listing.info.linkList))
        report.problems.append(QStringLiteral("%1: the links could not be indexed: %2").arg(group.name, database.lastError()));
    // Message file times were already folded into lastArchived by updateMessages, unchanged files
    // included.
    listing.lastArchived = std::max({listing.lastArchived, newestOf(listing.files), newestOf(listing.photos),
                                     newestOf(listing.attachments), listing.info.newest});

    // Only picture files get thumbnails. A failed thumbnail leaves the photo without an entry in
    // thumbnails.
    for (const ListedFile &photo : listing.photos) {
        if (!isPictureFile(photo.file.path))
            continue;
        QString problem;
        if (makeThumbnail(scan.root(), photo.file, thumbnailsFolder(listing.folder), writer, &problem))
            listing.thumbnails.insert(photo.file.path, thumbnailName(photo.file));
        else
            report.problems.append(QStringLiteral("no thumbnail of %1: %2").arg(photo.file.path, problem));
    }

    // A chunk is rewritten when it holds a changed or removed number, or when its file is missing.
    // A chunk whose messages were all removed is not in present but is still rewritten, with no
    // bodies.
    QSet<int> chunks;
    for (int number : changed)
        chunks.insert(number / kTextChunk);
    for (int chunk : present) {
        if (!writer.exists(pages + QStringList{QStringLiteral("text"), textChunkName(chunk)}))
            chunks.insert(chunk);
    }
    for (int chunk : chunks) {
        // The range is inclusive: chunk 2 covers 2*kTextChunk through 3*kTextChunk-1.
        const QHash<int, QString> bodies = database.bodies(groupId, chunk * kTextChunk, chunk * kTextChunk + kTextChunk - 1);
        writer.write(pages + QStringList{QStringLiteral("text"), textChunkName(chunk)}, textsScript(listing.folder, chunk, bodies));
    }
    if (writeList)
        writer.write(listFile, script.finish());
    writer.write(pages + QStringList{QStringLiteral("index.html")}, groupPage(listing));
    writer.write(pages + QStringList{QStringLiteral("thread.html")}, threadPage(listing));
    return listing;
}

// Reads the message files that are new or changed, forgets those that are gone and
// threads the group again when anything changed. The numbers touched go to changed.
bool ArchiveIndexer::updateMessages(const GroupFolders &group, qint64 groupId, ArchiveDatabase &database,
                                    QSet<int> &changed, qint64 &newest, IndexReport &report)
{
    // The catalog is loaded before the transaction starts. Entries are erased as files match them,
    // so whatever remains after the loop belongs to files that are gone.
    QHash<int, CatalogEntry> catalog = database.catalog(groupId);
    if (!database.begin())
        return false;
    int pending = 0;
    for (const MessageFile &message : messageFiles(m_root, group)) {
        const auto known = catalog.constFind(message.number);
        // Every listed message file counts toward newest, including unchanged ones.
        newest = std::max(newest, message.file.modified);
        if (known != catalog.cend() && sameFile(*known, message.file)) {
            catalog.erase(known);
            continue;
        }
        QString problem;
        const QByteArray bytes = readFile(m_root, message.file, &problem);
        std::optional<ArchivedMessage> read;
        // The parser runs only when readFile succeeded. Either step's problem is stored with the
        // message, so it is not read again until its file changes.
        if (problem.isEmpty())
            read = readArchivedMessage(bytes, message.file.path, &problem);
        if (!read)
            report.problems.append(QStringLiteral("%1: %2").arg(message.file.path, problem));
        // Passing the old row id makes storeMessage replace that row rather than add a second one
        // for the same number.
        const qint64 replaced = known != catalog.cend() ? known->id : 0;
        if (!database.storeMessage(groupId, message.number, replaced, message.file, read ? &*read : nullptr, problem)) {
            // A rollback here undoes only the current batch; batches committed earlier stay.
            database.rollback();
            return false;
        }
        // The erase comes after known was last used; erasing it earlier would invalidate the
        // iterator read above.
        if (known != catalog.cend())
            catalog.erase(known);
        changed.insert(message.number);
        ++report.read;
        // pending is reset only when both the commit and the new begin succeed. Otherwise each
        // following message tries again.
        if (++pending >= kBatch && database.commit() && database.begin())
            pending = 0;
    }
    for (auto it = catalog.cbegin(); it != catalog.cend(); ++it) {
        database.removeMessage(it->id);
        // Removed numbers also count as changed, so their text chunks and the message list are
        // written again.
        changed.insert(it.key());
        ++report.removed;
    }
    if (!changed.isEmpty()) {
        QHash<int, ThreadPlace> stored;
        // Threading runs over all of the group's messages, not only the changed ones.
        // storeThreadPlaces then writes only the places that differ from stored.
        const QHash<int, ThreadPlace> places = threadMessages(database.threadInputs(groupId, stored));
        if (!database.storeThreadPlaces(groupId, places, stored)) {
            database.rollback();
            return false;
        }
    }
    // This commit closes the last batch, together with the removals and the thread places.
    return database.commit();
}

} // namespace brindle
