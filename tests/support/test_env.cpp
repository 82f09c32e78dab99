/*
 * Keeps one temporary folder for the test process in a function-local static and points HOME and
 * the XDG variables at folders inside it. temporaryHome reads the same folder back, and binFolder
 * returns BRINDLE_BIN_DIR with a trailing "/" added.
 */
#include "support/test_env.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

namespace brindle::test {

static std::unique_ptr<QTemporaryDir> &homeDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void useTemporaryHome()
{
    auto &dir = homeDir();
    // Calling this again replaces the earlier folder, which is deleted when its QTemporaryDir is
    // destroyed.
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/brindle-test-XXXXXX"));
    const QString root = dir->path();
    const auto set = [&](const char *name, const QString &sub) {
        const QString path = root + sub;
        QDir().mkpath(path);
        qputenv(name, path.toLocal8Bit());
    };
    set("HOME", QString());
    set("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    set("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    set("XDG_CACHE_HOME", QStringLiteral("/.cache"));
    set("XDG_RUNTIME_DIR", QStringLiteral("/runtime"));
    // Sets owner-only access on the runtime folder, as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString temporaryHome()
{
    const auto &dir = homeDir();
    return dir ? dir->path() + QLatin1Char('/') : QString();
}

QString binFolder()
{
    QString dir = qEnvironmentVariable("BRINDLE_BIN_DIR");
    if (dir.isEmpty())
        return {};
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

} // namespace brindle::test
