#include "sections/attachments/attachment_names.h"

#include "common/text_utils.h"
#include "platform/html/html_entities.h"

#include <QRegularExpression>

namespace brindle {

namespace {

qsizetype extensionStart(const QString &name)
{
    return name.lastIndexOf(QLatin1Char('.'));
}

} // namespace

QString fixAttachName(const QString &name)
{
    return replaceEach(name, {{"&amp;", "&"}, {"&quot;", "\""}, {"<", "%3C"}, {":", "_"}, {"/", "_"}, {">", "%3E"},
                             {"*", "%2A"}, {"?", "%3F"}});
}

QString properAttachName(const QString &name)
{
    const qsizetype dot = extensionStart(name);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    QString base = trim(dot < 0 ? name : name.left(dot));
    base = replaceEach(base, {{"..", "_"}, {"|", "!"}, {"^", "_"}, {"*", "_"}, {">", "_"}, {"<", "_"}, {"?", "_"},
                             {"\"", "_"}, {"/", "_"}, {"\\", "_"}});
    if (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    return base + extension;
}

QString properAttachFolderName(const QString &name)
{
    return withoutTrailingBlanks(replaceEach(name, {{"..", "_"}, {"|", "!"}, {"^", "_"}, {"*", "_"}, {">", "_"},
                                                   {"<", "_"}, {"?", "_"}, {"\"", "_"}, {"/", "_"}}));
}

QStringList attachFolderNames(const QString &folderName)
{
    // "/" opens a subfolder; so does "\", as it would on the service's own systems.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList names;
    for (const QString &part : trim(decodeCharacterReferences(folderName)).split(separators)) {
        const QString clean = properAttachFolderName(fixAttachName(part));
        if (!trim(clean).isEmpty())
            names.append(clean);
    }
    return names;
}

QString attachRecordKey(const QString &id, const QString &listedName)
{
    const qsizetype dot = extensionStart(listedName);
    return id + QLatin1Char('-') + (dot < 0 ? listedName : listedName.left(dot));
}

bool nameHasExtension(const QString &name)
{
    const qsizetype dot = extensionStart(name);
    return dot >= 0 && dot < name.size() - 1;
}

} // namespace brindle
