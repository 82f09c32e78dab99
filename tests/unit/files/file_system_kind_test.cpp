// Which places the program refuses to read from or write to: the kernel's pseudo file
// systems and /dev, judged for paths that exist and for paths still to be made.
#include "platform/files/file_system_kind.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brindle {
namespace {

TEST(FileSystemKind, PseudoFileSystemsAndDevicesAreRefusedOrdinaryFoldersAreNot)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), temp.path() + QStringLiteral("/to-proc")));
    ASSERT_TRUE(QDir().mkpath(temp.path() + QStringLiteral("/dev")));
    const struct {
        QString path;
        const char *reason; // a part of the reason; nullptr: allowed
    } cases[] = {
        {QStringLiteral("/proc"), "/proc is on a pseudo file system (proc)"},
        {QStringLiteral("/proc/self"), "/proc/self is on a pseudo file system (proc)"},
        {QStringLiteral("/proc/brindle-not-here/deeper"), "/proc/brindle-not-here/deeper is on a pseudo file system (proc)"},
        {QStringLiteral("/sys"), "/sys is on a pseudo file system (sysfs)"},
        {QStringLiteral("/dev"), "/dev is in /dev"},
        {QFileInfo(QStringLiteral("/dev/null")).path(), "/dev is in /dev"},
        {QStringLiteral("/dev/brindle-not-here"), "/dev/brindle-not-here is in /dev"},
        {QStringLiteral("/proc/../dev/x"), "/dev/x is in /dev"},
        // A link is judged by where it leads: a write through it would land there.
        {temp.path() + QStringLiteral("/to-proc/x"), "/to-proc/x is on a pseudo file system (proc)"},
        {temp.path(), nullptr},
        {temp.path() + QStringLiteral("/not-yet/deeper"), nullptr},
        // Only the real /dev is the device folder.
        {temp.path() + QStringLiteral("/dev"), nullptr},
        {QStringLiteral("/devices-of-nobody"), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::optional<QString> reason = pseudoFileSystemReason(c.path);
        if (!c.reason) {
            EXPECT_FALSE(reason) << reason->toStdString();
            continue;
        }
        ASSERT_TRUE(reason);
        EXPECT_TRUE(reason->contains(QLatin1String(c.reason))) << reason->toStdString();
    }
}

TEST(FileSystemKind, RealLocationResolvesTheExistingPartOnly)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString real = QFileInfo(temp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(real + QStringLiteral("/data")));
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/data"), real + QStringLiteral("/link")));
    EXPECT_EQ(realLocation(real + QStringLiteral("/link")), real + QStringLiteral("/data"));
    EXPECT_EQ(realLocation(real + QStringLiteral("/link/new/../made")), real + QStringLiteral("/data/made"));
    EXPECT_EQ(realLocation(real + QStringLiteral("/missing/x/")), real + QStringLiteral("/missing/x"));
    EXPECT_EQ(realLocation(QStringLiteral("relative")), QDir::cleanPath(QDir::current().canonicalPath() + QStringLiteral("/relative")));
}

} // namespace
} // namespace brindle
