/*
 * Cleans names taken from the Files section's pages before they become local file or folder names,
 * and splits a name off an address or tests it for an extension; each function returns a new
 * string and leaves its argument unchanged.
 */
#include "sections/files/file_names.h"

#include "common/text_utils.h"

namespace brindle {

QString fixFileName(const QString &name)
{
    // The table is applied in order, so "&quot;" first becomes '"' and then "%22"; "a&quot;b" ends
    // as "a%22b".
    return replaceEach(name, {{"&amp;", "&"}, {"&quot;", "\""}, {"<", "%3C"}, {":", "_"}, {"\\", "_"}, {">", "%3E"},
                             {"*", "%2A"}, {"?", "%3F"}, {"\"", "%22"}});
}

QString fixFolderName(const QString &name)
{
    return replaceEach(name, {{"<", "%3C"}, {":", "_"}, {">", "%3E"}, {"*", "%2A"}, {"?", "%3F"}, {"\"", "%22"}});
}

QString properFileName(const QString &name)
{
    // "a..b" becomes "a_b".
    return replaceEach(trim(name), {{"..", "_"}});
}

QString properFolderName(const QString &name)
{
    return withoutTrailingBlanks(replaceEach(name, {{"..", "_"}, {"|", "!"}, {"^", "_"}, {"*", "_"}, {">", "_"},
                                                   {"<", "_"}, {"?", "_"}, {"\"", "_"}}));
}

QString fileNamePart(const QString &address)
{
    QString name = address;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return trim(name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1));
}

bool hasExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a" (no dot) and "a." (dot last) have no extension, while ".cfg" has one because its dot is
    // at 0.
    return dot >= 0 && dot < name.size() - 1;
}

} // namespace brindle
