/*
 * Reads the index's script and style sheet from the program's Qt resources under :/archive/. A
 * missing resource is logged and yields an empty array rather than an error.
 */
#include "archive/index_assets.h"

#include "common/log.h"

#include <QFile>

namespace brindle {

namespace {

QByteArray resource(const QString &name)
{
    QFile file(QStringLiteral(":/archive/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("The index's %1 is missing from the program").arg(name));
        return {};
    }
    return file.readAll();
}

} // namespace

QByteArray indexScript()
{
    return resource(QStringLiteral("archive.js"));
}

QByteArray indexStyle()
{
    return resource(QStringLiteral("archive.css"));
}

} // namespace brindle
