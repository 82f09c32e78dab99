#include "sections/files/file_names.h"

#include "common/text_utils.h"

namespace brindle {

namespace {

struct Replacement {
    const char *from;
    const char *to;
};

QString replaceAll(QString text, std::initializer_list<Replacement> table)
{
    for (const Replacement &r : table)
        text.replace(QLatin1String(r.from), QLatin1String(r.to), Qt::CaseInsensitive);
    return text;
}

QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

QString fixFileName(const QString &name)
{
    return replaceAll(name, {{"&amp;", "&"}, {"&quot;", "\""}, {"<", "%3C"}, {":", "_"}, {"\\", "_"}, {">", "%3E"},
                             {"*", "%2A"}, {"?", "%3F"}, {"\"", "%22"}});
}

QString fixFolderName(const QString &name)
{
    return replaceAll(name, {{"<", "%3C"}, {":", "_"}, {">", "%3E"}, {"*", "%2A"}, {"?", "%3F"}, {"\"", "%22"}});
}

QString properFileName(const QString &name)
{
    return replaceAll(trim(name), {{"..", "_"}});
}

QString properFolderName(const QString &name)
{
    return withoutTrailingBlanks(replaceAll(name, {{"..", "_"}, {"|", "!"}, {"^", "_"}, {"*", "_"}, {">", "_"},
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
    return dot >= 0 && dot < name.size() - 1;
}

} // namespace brindle
