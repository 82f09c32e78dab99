#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brindle {

// Reading the JSON files of another archiver's group folder.

// A field the archiver writes as a JSON number or as text, as text.
QString jsonText(const QJsonValue &value);
// Seconds since 1970, as a number or as text; nullopt when it is neither.
std::optional<qint64> jsonSeconds(const QJsonValue &value);

// A JSON file; false, with the reason (the byte where it breaks) in problem, when
// it cannot be read, is damaged or is a symbolic link (which could lead anywhere).
bool readJsonFile(const QString &path, QJsonDocument *document, QString *problem);
// The same for a file that must hold an object.
bool readJsonObject(const QString &path, QJsonObject *object, QString *problem);

// The list a file holds: the document itself when it is an array, else the array
// under key.
QJsonArray jsonList(const QJsonDocument &document, const QString &key);

} // namespace brindle
