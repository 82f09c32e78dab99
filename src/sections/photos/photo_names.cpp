/*
 * Builds archive paths for photos of three page generations. Each path function first decodes the
 * folder and file names and cleans them with its generation's table. It then splits the folder
 * text into levels at "\" and asks the photo folder's SafePath for the child. replaced() applies a
 * table entry by entry in order; properFolder and properName do the last shared cleaning. The name
 * helpers decide extensions, record keys and file names from listed names and picture addresses.
 */
#include "sections/photos/photo_names.h"

#include "common/text_utils.h"
#include "platform/html/html_entities.h"

#include <utility>

namespace brindle {

namespace {

using Table = std::initializer_list<std::pair<const char *, const char *>>;

QString replaced(QString text, Table table, Qt::CaseSensitivity entities = Qt::CaseSensitive)
{
    // Entries starting with "&" (entities) use the given case rule, while the others always match
    // case. Order matters: with the current table, "&amp;quot;" first becomes "&quot;" and then a
    // quote.
    for (const auto &[from, to] : table)
        text.replace(QLatin1String(from), QLatin1String(to), from[0] == '&' ? entities : Qt::CaseSensitive);
    return text;
}

// The pools' last cleaning of a folder: what some file systems refuse, and "..".
QString properFolder(const QString &folder, bool slashes)
{
    // ".." is replaced first, so "..." becomes "_.".
    QString clean = replaced(trim(folder), {{"..", "_"}, {"|", "!"}, {"^", "_"}, {"*", "_"}, {">", "_"}, {"<", "_"},
                                            {"?", "_"}, {"\"", "_"}});
    if (slashes)
        clean.replace(QLatin1Char('/'), QLatin1Char('_'));
    return clean;
}

// A name without its extension, trimmed, cleaned by the table, one trailing "." taken
// off; then the extension again.
QString properName(const QString &fileName, Table table)
{
    const QString extension = photoNameExtension(fileName);
    // "a?b..jpg" has the extension ".jpg". The rest, "a?b.", becomes "a_b." through the table,
    // loses its trailing dot, and the result is "a_b.jpg".
    QString name = replaced(trim(fileName.left(fileName.size() - extension.size())), table);
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name + extension;
}

// The folder names of a cleaned folder text whose levels are separated by "\": empty
// levels and "." (the folder itself) left out.
QStringList folderLevels(const QString &folder)
{
    QStringList levels;
    // "\Trips\.\2005\" gives the levels "Trips" and "2005".
    for (const QString &level : folder.split(QLatin1Char('\\'))) {
        if (!level.isEmpty() && level != QLatin1String("."))
            levels.append(level);
    }
    return levels;
}

SafePath below(const SafePath &photoFolder, QStringList names, const QString &fileName)
{
    // names is taken by value, so the caller's list is not changed.
    names.append(fileName);
    return photoFolder.child(names);
}

} // namespace

QString photoNameExtension(const QString &name)
{
    // "IMG.JPG" gives ".JPG", with its case kept.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString extension = name.mid(dot);
    // A "." before the last separator starts no extension ("../../up" has none).
    static const QString separators = QStringLiteral("/\\:");
    for (const QChar c : extension) {
        if (separators.contains(c))
            return QString();
    }
    return extension;
}

QString fixCurrentPhotoName(const QString &name)
{
    // Entities match without regard to case, so "&AMP;" also becomes "&".
    return replaced(name, {{"&amp;", "&"}, {"&quot;", "\""}, {"<", "%3C"}, {":", "_"}, {"/", "_"}, {">", "%3E"},
                           {"*", "%2A"}, {"?", "%3F"}},
                    Qt::CaseInsensitive);
}

QString fixOldestPhotoName(const QString &name)
{
    return replaced(name, {{"<", "%3C"}, {":", "_"}, {"\\", "_"}, {">", "%3E"}, {"*", "%2A"}, {"?", "%3F"},
                           {"\"", "%22"}});
}

QString fixBrowsePhotoName(const QString &name)
{
    return replaced(name, {{"&amp;", "&"}, {"&quot;", "\""}, {"<", "%3C"}, {":", "_"}, {"\\", "_"}, {">", "%3E"},
                           {"*", "%2A"}, {"?", "%3F"}},
                    Qt::CaseInsensitive);
}

QString recordName(const QString &listedName)
{
    // With neither separator, both indexes are -1 and the whole name is kept. Only the first
    // occurrence of the extension text is removed, so "a.jpg.jpg" gives "a.jpg".
    const qsizetype cut = std::max(listedName.lastIndexOf(QLatin1Char('\\')), listedName.lastIndexOf(QLatin1Char(':')));
    QString name = listedName.mid(cut + 1);
    const QString extension = photoNameExtension(name);
    if (!extension.isEmpty())
        name.remove(name.indexOf(extension), extension.size());
    return name;
}

QString currentPhotoFileName(const QString &pictureAddress, const QString &listedName)
{
    QString address = pictureAddress;
    address.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString last = address.mid(address.lastIndexOf(QLatin1Char('\\')) + 1);
    QString fileName = photoNameExtension(last).isEmpty() ? listedName : last;
    const QString extension = photoNameExtension(fileName);
    if (trim(extension).isEmpty() || extension.endsWith(QLatin1Char('.')))
        fileName += QStringLiteral(".jpg");
    return fileName;
}

SafePath currentPhotoPath(const SafePath &photoFolder, const QString &albumName, const QString &fileName)
{
    QString folder = albumName;
    // Slashes become level separators before entity decoding, so a "/" that only appears after
    // decoding is turned into "_" by the table instead of opening a folder. The album "Trips/2005"
    // gives the folders Trips and 2005, and "/" gives none.
    folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
    folder = fixCurrentPhotoName(trim(decodeCharacterReferences(folder)));
    const QString name = fixCurrentPhotoName(trim(decodeCharacterReferences(fileName)));
    return below(photoFolder, folderLevels(properFolder(folder, true)),
                 properName(name, {{"..", "_"}, {"|", "!"}, {"^", "_"}, {"*", "_"}, {">", "_"}, {"<", "_"}, {"?", "_"},
                                   {"\"", "_"}, {"/", "_"}, {"\\", "_"}}));
}

SafePath oldestPhotoPath(const SafePath &photoFolder, const QString &folderPath, const QString &fileName)
{
    QString folder = folderPath;
    folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The oldest table turns every "\" into "_", so "Trips/2005" ends as the single folder
    // "Trips_2005".
    folder = properFolder(fixOldestPhotoName(trim(urlDecode(folder))), false);
    // The name gets no properName pass: after the table only ".." is replaced, and a trailing dot
    // stays.
    const QString name = replaced(trim(fixOldestPhotoName(trim(urlDecode(fileName)))), {{"..", "_"}});
    return below(photoFolder, folderLevels(folder), name);
}

QString browsePhotoFileName(const QString &listedName, const QString &pictureName)
{
    // A listed name made only of spaces counts as none.
    if (trim(listedName).isEmpty())
        return pictureName;
    return listedName + photoNameExtension(pictureName);
}

SafePath browsePhotoPath(const SafePath &photoFolder, const QString &albumName, const QString &fileName)
{
    // The top listing's photos lie in the photo folder itself, as on the other pages
    // (its "/" would otherwise make a folder named "_").
    QString folder = albumName == QLatin1String("/") ? QString() : albumName;
    folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // As on the oldest pages, "Trips/2005" becomes the single folder "Trips_2005", and the top
    // listing's empty text gives no level.
    folder = properFolder(fixBrowsePhotoName(trim(urlDecode(folder))), false);
    const QString name = fixBrowsePhotoName(trim(urlDecode(fileName)));
    // properName replaces only ".." here, but it still drops one trailing dot before the
    // extension.
    return below(photoFolder, folderLevels(folder), properName(name, {{"..", "_"}}));
}

} // namespace brindle
