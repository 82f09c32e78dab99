/*
 * Reads the Files section's folder pages into subfolder and file links, and maps a file address to
 * its place below the archive folder. listFolder keeps its seen sets across calls, so one instance
 * walks one group, and a link is returned only the first time any page shows it. relativeFolder
 * turns a returned folder link into the folder argument of the next listFolder call. localFilePath
 * builds the path that FilesPoolKind writes to, so setArchiveFolder must be called first.
 */
#include "sections/files/files_site.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "sections/files/file_names.h"

#include <QRegularExpression>

namespace brindle {

FilesSite::FilesSite(PageAccess *worker, bool debug, const DownloadOptions *options, const QString &password,
                     const QString &userName, const QString &groupName)
    : GroupSite(worker, debug, options, password, userName, groupName)
{
}

// "HTTP://" + the Files key at the start of the link, and a "/" at its end.
bool FilesSite::isFolderLink(const QString &link) const
{
    const QString start = QStringLiteral("HTTP://") + filesKey();
    // Only the link's first start.size() characters are upper-cased for the comparison; the rest
    // of the link keeps its case.
    return asciiUpper(link.left(start.size())) == start && link.endsWith(QLatin1Char('/'));
}

bool FilesSite::listFolder(const QString &folder, QStringList &subfolders, QStringList &files)
{
    QStringList lines;
    if (fetchPage(filesUrl(folder), lines) != DownloadStatus::Ok)
        return false;
    const QString html = pageText(lines);
    dumpPage(html, QStringLiteral("Files.html"));

    subfolders.clear();
    files.clear();
    const QString key = filesKey();
    // Links on the file store host are taken even when they do not contain the Files key.
    const QString store = QLatin1String(hosts::FILE_STORE_HOST) + QLatin1Char('/');
    const QString topFolder = asciiUpper(trim(filesUrl(QStringLiteral("/"))));
    for (const QString &link : absoluteLinks(html, QString(), QString())) {
        const bool onStore = containsText(link, store);
        if (!onStore && !containsText(link, key))
            continue;
        log(link);
        // The link back to the top folder is compared trimmed and upper-cased, and is dropped.
        if (!onStore && asciiUpper(trim(link)) == topFolder)
            continue;
        if (isFolderLink(link)) {
            // The seen sets are checked by exact text, so two spellings of one address count as
            // two links.
            if (!m_seenFolders.contains(link)) {
                subfolders.append(link);
                m_seenFolders.insert(link);
            }
            continue;
        }
        // A link without extension (a sort link, say) is no file.
        if (m_seenFiles.contains(link) || !hasExtension(fileNamePart(link)))
            continue;
        files.append(link);
        m_seenFiles.insert(link);
    }
    return true;
}

QString FilesSite::relativeFolder(const QString &folderLink) const
{
    if (!isFolderLink(folderLink))
        return {};
    const qsizetype prefix = QStringLiteral("HTTP://").size() + filesKey().size();
    // Starting one character before the prefix's end keeps its last character as the result's
    // first. With a key ending in "/", a link ending in "/A/B/" gives "/A/B/".
    return folderLink.mid(prefix - 1);
}

SafePath FilesSite::localFilePath(const QString &address, const QString &folder) const
{
    // Steps: the last part of the address, URL-decoded, trimmed, then fixFileName (which turns "\"
    // into "_") and properFileName. For example, "%2E%2E" decodes to ".." and ends as "_".
    const QString name = properFileName(fixFileName(trim(urlDecode(address.mid(address.lastIndexOf(QLatin1Char('/')) + 1)))));
    // A folder path's parts are separated by "/"; once decoded, "\" separates too, as
    // it would on the service's own systems.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList names;
    // fixFolderName leaves "\" as it is, so it can still split here. The empty parts from the
    // leading and trailing "/" are dropped: "/A/B/" gives "A" and "B".
    for (const QString &part : fixFolderName(urlDecode(folder)).split(separators)) {
        const QString clean = properFolderName(part);
        if (!clean.isEmpty())
            names.append(clean);
    }
    names.append(name);
    // child builds the path from the names and reports a refusal through SafePath rather than by
    // failing.
    return m_archive.child(names);
}

} // namespace brindle
