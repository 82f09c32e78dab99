#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <map>

namespace brindle::test {

// Every file below folder, hidden ones too, by its path relative to folder, with its
// bytes; a file that cannot be read holds "<unreadable>".
inline std::map<QString, QByteArray> filesBelow(const QString &folder)
{
    std::map<QString, QByteArray> found;
    const qsizetype prefix = folder.endsWith(QLatin1Char('/')) ? folder.size() : folder.size() + 1;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        found[path.mid(prefix)] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return found;
}

} // namespace brindle::test
