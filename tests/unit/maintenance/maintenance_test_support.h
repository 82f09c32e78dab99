#pragma once

#include "platform/registry/registry.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace brindle::test {

// A folder of its own for the running test below the temporary home, empty, with a
// trailing "/".
inline QString testFolder(const QString &name = QString())
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = temporaryHome() + QStringLiteral("maintenance/") + QString::fromLatin1(info->test_suite_name())
                           + QLatin1Char('.') + QString::fromLatin1(info->name()) + QLatin1Char('/')
                           + (name.isEmpty() ? QString() : name + QLatin1Char('/'));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

inline std::unique_ptr<Registry> freshRegistry(const QString &name)
{
    return std::make_unique<Registry>(testFolder(name) + QStringLiteral("registry.sqlite3"));
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every key below key (itself included) with its values, in enumeration order, as
// lines "key | name | type | hex data" that compare with ==.
inline QStringList registryTree(const Registry &registry, const QString &key)
{
    QStringList lines{key};
    for (const QString &name : registry.valueNames(key)) {
        const auto value = registry.read(key, name);
        lines.append(QStringLiteral("%1 | %2 | %3 | %4")
                         .arg(key, name)
                         .arg(quint32(value->type))
                         .arg(QString::fromLatin1(value->data.toHex())));
    }
    for (const QString &sub : registry.keyNames(key))
        lines += registryTree(registry, key + QLatin1Char('\\') + sub);
    return lines;
}

} // namespace brindle::test
