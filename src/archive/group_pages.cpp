/*
 * Builds the offline index's HTML pages and the script data files they load. archivePage writes
 * the root listing of groups. groupPage and threadPage write each group's pages under
 * .brindle/pages/GROUP/, and their links climb back to the archive root with relative prefixes, so
 * the index works when opened from disk. Section helpers turn a GroupListing into HTML, and
 * FileTree nests file lists by the folders of their shown paths. Message lists and texts are not
 * written into the HTML: MessagesScript and textsScript produce script files calling
 * BrindleArchive.messages and BrindleArchive.texts, as data for the pages' scripts.
 */
#include "archive/group_pages.h"

#include "archive/archive_database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QUrl>

namespace brindle {

namespace {

// Pages load nothing from the network and run no inline script: only the index's
// own files (file:// or the folder the pages came from) may be loaded.
const char kSecurityPolicy[] = "default-src 'none'; script-src 'self' file:; style-src 'self' file:; "
                               "img-src 'self' file:; base-uri 'none'; form-action 'none'";

// From a group's pages (.brindle/pages/GROUP/) back to the archive root.
const QString kRootFromGroupPage = QStringLiteral("../../../");

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Percent-encodes each name separately and rejoins them with '/', so the separators survive while
// spaces, '#' or '?' cannot break the link: "My Files/a#b.jpg" becomes "My%20Files/a%23b.jpg".
// Callers still HTML-escape the result for the attribute.
QString encodedPath(const QString &path)
{
    QStringList names = path.split(QLatin1Char('/'));
    for (QString &name : names)
        name = QString::fromLatin1(QUrl::toPercentEncoding(name));
    return names.join(QLatin1Char('/'));
}

// Starts every page. assets is the relative prefix to the folder holding archive.css and
// archive.js: "../" from a group page, the pages folder from the root page. Each entry of scripts
// is a further script loaded after archive.js, by a path relative to the page itself.
QString head(const QString &title, const QString &assets, const QStringList &scripts)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">\n"
                                  "<meta name=\"referrer\" content=\"no-referrer\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                                  "<title>%2</title>\n<link rel=\"stylesheet\" href=\"%3archive.css\">\n")
                       .arg(QLatin1String(kSecurityPolicy), escaped(title), assets);
    html += QStringLiteral("<script src=\"%1archive.js\"></script>\n").arg(assets);
    for (const QString &script : scripts)
        html += QStringLiteral("<script src=\"%1\"></script>\n").arg(escaped(script));
    return html + QStringLiteral("</head>\n");
}

// Formats the milliseconds in local time. Zero or less gives an empty string, so a group with no
// known date shows a blank cell rather than the epoch.
QString dateText(qint64 msecs)
{
    return msecs > 0 ? QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

// Uses the C locale, one decimal and 1024 steps, so the text never depends on the user's locale;
// 1536 bytes gives "1.5 KB".
QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// A count of 1 takes the singular and any other count, zero included, takes the plural: 0 gives "0
// messages".
QString plural(int count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// An album is the folder part of a photo's shown path. All photos at the top of the section share
// the empty folder and so count as one album, the same grouping photosSection uses.
int albumCount(const QList<ListedFile> &photos)
{
    QSet<QString> albums;
    for (const ListedFile &photo : photos)
        albums.insert(photo.shownPath.section(QLatin1Char('/'), 0, -2));
    return int(albums.size());
}

// A folder tree of files, each linked to the stored file.
class FileTree {
public:
    // Empty names from doubled or leading slashes are dropped, so "a//b.txt" and "a/b.txt" land in
    // the same folder.
    explicit FileTree(const QList<ListedFile> &files)
    {
        for (const ListedFile &file : files)
            add(m_root, file.shownPath.split(QLatin1Char('/'), Qt::SkipEmptyParts), file);
    }

    QString html() const { return list(m_root); }

private:
    struct Node {
        QMap<QString, Node> folders;
        QList<ListedFile> files;
    };

    // Consumes one folder name per call. The last name is the file's own and is not used as a
    // folder, so a one-name or empty path places the file in node itself. node.folders[folder]
    // creates missing folders on the way down.
    static void add(Node &node, QStringList names, const ListedFile &file)
    {
        if (names.size() <= 1) {
            node.files.append(file);
            return;
        }
        const QString folder = names.takeFirst();
        add(node.folders[folder], names, file);
    }

    // Writes nested lists: subfolders first, in QMap's sorted name order, then this folder's files
    // in the order they were added. Each file links to its stored path from the archive root and
    // shows only the last name of its shown path, followed by its size.
    static QString list(const Node &node)
    {
        QString html = QStringLiteral("<ul class=\"tree\">\n");
        for (auto it = node.folders.cbegin(); it != node.folders.cend(); ++it)
            html += QStringLiteral("<li class=\"folder\"><span>%1/</span>\n%2</li>\n").arg(escaped(it.key()), list(it.value()));
        for (const ListedFile &file : node.files) {
            html += QStringLiteral("<li><a href=\"%1\">%2</a><span class=\"size\">%3</span></li>\n")
                        .arg(escaped(kRootFromGroupPage + encodedPath(file.file.path)),
                             escaped(file.shownPath.section(QLatin1Char('/'), -1)), sizeText(file.file.size));
        }
        return html + QStringLiteral("</ul>\n");
    }

    // The unnamed top folder; it gets no list item of its own, only its contents.
    Node m_root;
};

// id, title and none are literals and are written unescaped. An empty list gives the note in place
// of a tree.
QString filesSection(const char *id, const char *title, const QList<ListedFile> &files, const char *none)
{
    QString html = QStringLiteral("<section id=\"%1\">\n<h2>%2</h2>\n").arg(QLatin1String(id), QLatin1String(title));
    if (files.isEmpty())
        return html + QStringLiteral("<p class=\"note\">%1</p>\n</section>\n").arg(QLatin1String(none));
    return html + FileTree(files).html() + QStringLiteral("</section>\n");
}

QString photosSection(const GroupListing &group)
{
    QString html = QStringLiteral("<section id=\"photos\">\n<h2>Photos</h2>\n");
    if (group.photos.isEmpty())
        return html + QStringLiteral("<p class=\"note\">No photos archived.</p>\n</section>\n");
    // Groups the photos by folder, with folders sorted by name and each keeping the photos' order.
    // The pointers point into group.photos, which outlives this function.
    QMap<QString, QList<const ListedFile *>> albums;
    for (const ListedFile &photo : group.photos)
        albums[photo.shownPath.section(QLatin1Char('/'), 0, -2)].append(&photo);
    // Two levels up from .brindle/pages/GROUP/ is .brindle/, so this prefix reaches
    // .brindle/thumbnails/GROUP/, where thumbnailsFolder places the thumbnails.
    const QString thumbnails = QStringLiteral("../../thumbnails/%1/").arg(encodedPath(group.folder));
    for (auto it = albums.cbegin(); it != albums.cend(); ++it) {
        html += QStringLiteral("<div class=\"album\">\n<h3>%1</h3>\n<div class=\"gallery\">\n")
                    .arg(escaped(it.key().isEmpty() ? QStringLiteral("(top folder)") : it.key()));
        for (const ListedFile *photo : it.value()) {
            const QString name = photo->shownPath.section(QLatin1Char('/'), -1);
            // Only photos with a made thumbnail get an img; the others are links showing their
            // name alone.
            const QString thumbnail = group.thumbnails.value(photo->file.path);
            const QString picture = thumbnail.isEmpty()
                ? QString()
                : QStringLiteral("<img src=\"%1\" alt=\"\">").arg(escaped(thumbnails + thumbnail));
            html += QStringLiteral("<a href=\"%1\">%2%3</a>\n")
                        .arg(escaped(kRootFromGroupPage + encodedPath(photo->file.path)), picture, escaped(name));
        }
        html += QStringLiteral("</div>\n</div>\n");
    }
    return html + QStringLiteral("</section>\n");
}

// The list and thread containers are written empty or with a note, for the script to fill. With
// zero messages only the count is written, with no filter box and no Threads section.
QString messagesSection(const GroupListing &group)
{
    QString html = QStringLiteral("<section id=\"messages\">\n<h2>Messages</h2>\n<p id=\"message-count\">%1</p>\n")
                       .arg(plural(group.messages, "message", "messages"));
    if (group.messages == 0)
        return html + QStringLiteral("</section>\n");
    html += QStringLiteral("<input type=\"search\" id=\"message-filter\" placeholder=\"Filter by subject or sender\" "
                           "aria-label=\"Filter the messages by subject or sender\">\n<div id=\"message-list\">"
                           "<p class=\"note\">The message list needs the page's script.</p></div>\n</section>\n"
                           "<section id=\"threads\">\n<h2>Threads</h2>\n<p id=\"thread-count\">%1</p>\n"
                           "<div id=\"thread-list\"></div>\n</section>\n")
                .arg(plural(group.threads, "thread", "threads"));
    return html;
}

// Returns plain text joined with " · ", which groupPage escapes; for example "12 messages · 3
// threads · 0 files · 5 photos in 2 albums · 1 attachment". The unreadable count and the last
// archived date are added only when positive.
QString groupCounts(const GroupListing &group)
{
    QStringList parts = {plural(group.messages, "message", "messages"), plural(group.threads, "thread", "threads"),
                         plural(int(group.files.size()), "file", "files"),
                         QStringLiteral("%1 in %2").arg(plural(int(group.photos.size()), "photo", "photos"),
                                                        plural(albumCount(group.photos), "album", "albums")),
                         plural(int(group.attachments.size()), "attachment", "attachments")};
    if (group.unreadable > 0)
        parts.append(plural(group.unreadable, "unreadable message file", "unreadable message files"));
    if (group.lastArchived > 0)
        parts.append(QStringLiteral("last archived %1").arg(dateText(group.lastArchived)));
    return parts.join(QStringLiteral(" \u00b7 "));
}

} // namespace

QStringList indexPagesFolder()
{
    return {archiveWorkFolderName(), QStringLiteral("pages")};
}

QStringList groupPagesFolder(const QString &groupFolder)
{
    return indexPagesFolder() + QStringList{groupFolder};
}

QStringList thumbnailsFolder(const QString &groupFolder)
{
    return {archiveWorkFolderName(), QStringLiteral("thumbnails"), groupFolder};
}

// Pads to four digits with zeros. A chunk above 9999 simply grows wider: 12345 gives "12345.js".
QString textChunkName(int chunk)
{
    return QStringLiteral("%1.js").arg(chunk, 4, 10, QLatin1Char('0'));
}

// The root page's date is the newest lastArchived of all groups. With no groups, or no positive
// dates, it stays 0 and dateText leaves it blank.
QByteArray archivePage(const QList<GroupListing> &groups)
{
    qint64 lastArchived = 0;
    for (const GroupListing &group : groups)
        lastArchived = std::max(lastArchived, group.lastArchived);
    // ".brindle/pages/" relative to index.html at the root. It serves as the assets prefix and,
    // through data-pages, is also handed to the script.
    const QString pages = indexPagesFolder().join(QLatin1Char('/')) + QLatin1Char('/');
    QString html = head(QStringLiteral("Archived groups"), pages, {});
    html += QStringLiteral("<body data-page=\"archive\" data-pages=\"%1\">\n<h1>Archived groups</h1>\n"
                           "<p class=\"counts\">%2 \u00b7 last archived %3</p>\n")
                .arg(escaped(pages), plural(int(groups.size()), "group", "groups"), dateText(lastArchived));
    html += QStringLiteral("<input type=\"search\" id=\"archive-search\" placeholder=\"Filter the messages by subject or sender\" "
                           "aria-label=\"Filter the messages by subject or sender\">\n<p id=\"search-status\" class=\"note\"></p>\n"
                           "<ul id=\"search-results\"></ul>\n");
    html += QStringLiteral("<table id=\"groups\">\n<tr><th>Group</th><th class=\"number\">Messages</th>"
                           "<th class=\"number\">Threads</th><th class=\"number\">Files</th><th class=\"number\">Photos</th>"
                           "<th class=\"number\">Attachments</th><th>Last archived</th></tr>\n");
    // Writes one row per group, in the order given. The link goes to pages/GROUP/index.html with
    // the folder percent-encoded.
    for (const GroupListing &group : groups) {
        html += QStringLiteral("<tr data-group=\"%1\"><td><a href=\"%2\">%3</a></td>")
                    .arg(escaped(group.folder), escaped(pages + encodedPath(group.folder) + QStringLiteral("/index.html")),
                         escaped(group.name));
        for (int count : {group.messages, group.threads, int(group.files.size()), int(group.photos.size()),
                          int(group.attachments.size())})
            html += QStringLiteral("<td class=\"number\">%1</td>").arg(count);
        html += QStringLiteral("<td class=\"date\">%1</td></tr>\n").arg(dateText(group.lastArchived));
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

QByteArray groupPage(const GroupListing &group)
{
    // The page sits in pages/GROUP/, so "../" reaches the shared assets, while messages.js is
    // loaded from beside the page.
    QString html = head(group.name, QStringLiteral("../"), {QStringLiteral("messages.js")});
    // The arguments fill %1 to %5 in order. %2, the root prefix, is used twice: once for data-root
    // and once for the All groups link. %5 adds the Group Info link only when info was archived.
    html += QStringLiteral("<body data-page=\"group\" data-group=\"%1\" data-root=\"%2\">\n"
                           "<nav><a href=\"%2index.html\">All groups</a> <a href=\"#messages\">Messages</a> "
                           "<a href=\"#threads\">Threads</a> <a href=\"#files\">Files</a> <a href=\"#photos\">Photos</a> "
                           "<a href=\"#attachments\">Attachments</a>%5</nav>\n<h1>%3</h1>\n<p class=\"counts\">%4</p>\n")
                .arg(escaped(group.folder), kRootFromGroupPage, escaped(group.name), escaped(groupCounts(group)),
                     group.info.present ? QStringLiteral(" <a href=\"#info\">Group Info</a>") : QString());
    html += messagesSection(group);
    html += filesSection("files", "Files", group.files, "No files archived.");
    html += photosSection(group);
    html += filesSection("attachments", "Attachments", group.attachments, "No attachments archived.");
    html += groupInfoSections(group.info, kRootFromGroupPage);
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}

// Uses the same folder and scripts as the group page. The thread content comes entirely from the
// script; the group name links back to index.html#threads in the same folder.
QByteArray threadPage(const GroupListing &group)
{
    QString html = head(group.name, QStringLiteral("../"), {QStringLiteral("messages.js")});
    html += QStringLiteral("<body data-page=\"thread\" data-group=\"%1\" data-root=\"%2\">\n"
                           "<nav><a href=\"%2index.html\">All groups</a> <a href=\"index.html#threads\">%3</a></nav>\n"
                           "<h1 id=\"thread-subject\">Thread</h1>\n<div id=\"thread\">"
                           "<p class=\"note\">The thread view needs the page's script.</p></div>\n</body>\n</html>\n")
                .arg(escaped(group.folder), kRootFromGroupPage, escaped(group.name));
    return html.toUtf8();
}

// Writes the opening of a single call, BrindleArchive.messages({...,"rows":[, so rows can be
// appended one at a time. QJsonObject orders its keys by name. chunk passes kTextChunk, the number
// of messages per texts file.
MessagesScript::MessagesScript(const QString &groupFolder, const QString &groupName)
{
    const QJsonObject data{{QStringLiteral("folder"), groupFolder},
                           {QStringLiteral("group"), groupName},
                           {QStringLiteral("chunk"), kTextChunk}};
    m_bytes = "BrindleArchive.messages(" + QJsonDocument(data).toJson(QJsonDocument::Compact);
    m_bytes.chop(1); // the object goes on with its rows
    m_bytes += ",\"rows\":[\n";
}

// Each row is a JSON array whose fields are positional, in this order: number, date text, sender,
// subject, thread, parent, depth, file, problem. A comma goes before every row except the first.
void MessagesScript::add(const MessageRow &row)
{
    if (!m_first)
        m_bytes += ",\n";
    m_first = false;
    m_bytes += QJsonDocument(QJsonArray{row.number, row.dateText, row.sender, row.subject, row.thread, row.parent,
                                        row.depth, row.file, row.problem})
                   .toJson(QJsonDocument::Compact);
}

// Closes the rows array, the object and the call without changing m_bytes. For two rows the result
// reads BrindleArchive.messages({"chunk":500,"folder":...,"rows":[\n[...],\n[...]]});.
QByteArray MessagesScript::finish()
{
    return m_bytes + "]});\n";
}

// JSON object keys must be strings, so message numbers become decimal keys. The folder becomes a
// JSON string literal by encoding a one-element array and cutting off its brackets: ["club"] gives
// "club". The result reads BrindleArchive.texts("club", 3, {"1500":"..."});.
QByteArray textsScript(const QString &groupFolder, int chunk, const QHash<int, QString> &bodies)
{
    QJsonObject texts;
    for (auto it = bodies.cbegin(); it != bodies.cend(); ++it)
        texts.insert(QString::number(it.key()), it.value());
    const QByteArray folder = QJsonDocument(QJsonArray{groupFolder}).toJson(QJsonDocument::Compact);
    return "BrindleArchive.texts(" + folder.mid(1, folder.size() - 2) + ", " + QByteArray::number(chunk) + ", "
        + QJsonDocument(texts).toJson(QJsonDocument::Compact) + ");\n";
}

} // namespace brindle
