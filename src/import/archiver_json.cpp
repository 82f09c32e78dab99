/*
 * Reads the JSON files of an imported group folder and pulls values out of them. readJsonObject
 * builds on readJsonFile, which refuses symbolic links, reads the bytes through readSourceFile and
 * then parses them. jsonText, jsonSeconds and jsonList take values from what was parsed, and
 * accept a field written either as a number or as text.
 */
#include "import/archiver_json.h"

#include "import/import_target.h"

#include <QFileInfo>

namespace brindle {

QString jsonText(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return value.toString().trimmed();
}

std::optional<qint64> jsonSeconds(const QJsonValue &value)
{
    bool ok = false;
    // Text that is not a whole number, such as "12a", leaves ok false, and the result is then
    // nullopt.
    const qint64 seconds = jsonText(value).toLongLong(&ok);
    return ok ? std::optional<qint64>(seconds) : std::nullopt;
}

bool readJsonFile(const QString &path, QJsonDocument *document, QString *problem)
{
    if (QFileInfo(path).isSymLink()) {
        *problem = QStringLiteral("a symbolic link; not followed");
        return false;
    }
    QByteArray bytes;
    if (!readSourceFile(path, &bytes, problem))
        return false;
    QJsonParseError error{};
    *document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("damaged JSON at byte %1: %2").arg(error.offset).arg(error.errorString());
        return false;
    }
    return true;
}

bool readJsonObject(const QString &path, QJsonObject *object, QString *problem)
{
    QJsonDocument document;
    if (!readJsonFile(path, &document, problem))
        return false;
    if (!document.isObject()) {
        *problem = QStringLiteral("damaged JSON: not an object");
        return false;
    }
    *object = document.object();
    return true;
}

QJsonArray jsonList(const QJsonDocument &document, const QString &key)
{
    return document.isArray() ? document.array() : document.object().value(key).toArray();
}

} // namespace brindle
