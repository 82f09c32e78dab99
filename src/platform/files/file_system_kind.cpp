/*
 * Finds where a path really lies and whether it sits on one of the kernel's pseudo file systems or
 * below /dev. realLocation makes the path absolute, walks up to the nearest folder that exists,
 * resolves that folder's links and appends the part that does not exist yet.
 * pseudoFileSystemReason tests the real location against /dev as text, then asks statfs about the
 * nearest existing folder and looks its f_type up in a fixed table. No state is kept between
 * calls.
 */
#include "platform/files/file_system_kind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <linux/magic.h>
#include <sys/statfs.h>

namespace brindle {

namespace {

// Not in <linux/magic.h>; the kernel defines them beside their file systems.
constexpr quint32 kConfigFsMagic = 0x62656570;
constexpr quint32 kFuseCtlMagic = 0x65735543;
constexpr quint32 kMqueueMagic = 0x19800202;

// Pairs a statfs f_type value with the name shown in the reason.
struct PseudoFileSystem {
    quint32 magic;
    const char *name;
};

// Searched from the top; the first entry whose magic equals f_type gives the name.
constexpr PseudoFileSystem kPseudoFileSystems[] = {
    {PROC_SUPER_MAGIC, "proc"},         {SYSFS_MAGIC, "sysfs"},
    {DEVPTS_SUPER_MAGIC, "devpts"},     {CGROUP_SUPER_MAGIC, "cgroup"},
    {CGROUP2_SUPER_MAGIC, "cgroup2"},   {DEBUGFS_MAGIC, "debugfs"},
    {TRACEFS_MAGIC, "tracefs"},         {SECURITYFS_MAGIC, "securityfs"},
    {PSTOREFS_MAGIC, "pstore"},         {BPF_FS_MAGIC, "bpf"},
    {kConfigFsMagic, "configfs"},       {EFIVARFS_MAGIC, "efivarfs"},
    {SELINUX_MAGIC, "selinuxfs"},       {SMACK_MAGIC, "smackfs"},
    {kFuseCtlMagic, "fusectl"},         {kMqueueMagic, "mqueue"},
    {BINFMTFS_MAGIC, "binfmt_misc"},    {NSFS_MAGIC, "nsfs"},
    {AUTOFS_SUPER_MAGIC, "autofs"},     {RDTGROUP_SUPER_MAGIC, "resctrl"},
    {BINDERFS_SUPER_MAGIC, "binder"},   {USBDEVICE_SUPER_MAGIC, "usbfs"},
    {OPENPROM_SUPER_MAGIC, "openpromfs"}, {XENFS_SUPER_MAGIC, "xenfs"},
    {AAFS_MAGIC, "apparmorfs"},
};

QString absoluteClean(const QString &path)
{
    // Relative paths are taken from the current folder; cleanPath removes ".", ".." and doubled
    // slashes by text alone, without looking at links.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The path itself when it exists, else the nearest folder above it that does.
QString nearestExisting(const QString &absolute)
{
    QString at = absolute;
    // Ends at "/" at the latest, whose path() is "/" again. For example, "/srv/new/x" with only
    // /srv existing gives "/srv".
    while (!QFileInfo::exists(at)) {
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    return at;
}

const char *pseudoFileSystemName(const QString &existing)
{
    // When statfs fails (missing, no permission), the path counts as ordinary.
    struct statfs info {};
    if (::statfs(QFile::encodeName(existing).constData(), &info) != 0)
        return nullptr;
    // Cast so that f_type can be compared with the 32-bit values of the table.
    const auto magic = static_cast<quint32>(info.f_type);
    for (const PseudoFileSystem &kind : kPseudoFileSystems) {
        if (kind.magic == magic)
            return kind.name;
    }
    return nullptr;
}

} // namespace

QString realLocation(const QString &path)
{
    const QString absolute = absoluteClean(path);
    const QString existing = nearestExisting(absolute);
    // Empty when the existing part cannot be resolved; the unresolved absolute path is used
    // instead.
    const QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty())
        return absolute;
    // existing is always a prefix of absolute, so rest is the part still to be made: "/link/new/f"
    // with /link pointing to /data/x gives "/data/x/new/f".
    const QString rest = absolute.mid(existing.size());
    return QDir::cleanPath(real + rest);
}

std::optional<QString> pseudoFileSystemReason(const QString &path)
{
    const QString shown = absoluteClean(path);
    const QString real = realLocation(shown);
    // Tested on the real location, so a link that leads into /dev is caught too; "/devices" does
    // not match, since a slash must follow.
    if (real == QLatin1String("/dev") || real.startsWith(QLatin1String("/dev/")))
        return QStringLiteral("%1 is in /dev, the folder of the system's devices").arg(shown);
    // realLocation may have appended names that do not exist, so the existing folder is searched
    // again.
    if (const char *name = pseudoFileSystemName(nearestExisting(real)))
        return QStringLiteral("%1 is on a pseudo file system (%2)").arg(shown, QLatin1String(name));
    return std::nullopt;
}

} // namespace brindle
