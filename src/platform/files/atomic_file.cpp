/*
 * Writes a file through a hidden sibling part file that is renamed over the target only on commit.
 * open makes the part file with an exclusive create and takes a non-blocking flock on it. write
 * appends to it. commit syncs the data, closes the file and renames it. discard closes and unlinks
 * what is left; it runs on every failure and in the destructor. The first failure is kept with its
 * message, and later calls report it again without starting over. removeLeftovers deletes part
 * files in a folder tree that no running writer holds locked.
 */
#include "platform/files/atomic_file.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle {

namespace {

// The hidden name is "." + start of the target's name + ".part-" + 6 letters; the
// start is cut so that the whole name stays well within the 255 bytes a file name
// may have, counted in the file system's encoding, and never splits a character.
constexpr qsizetype kLongestStart = 200;

// Chops one UTF-16 unit at a time until the encoded name fits in 200 bytes. A high surrogate left
// at the end goes too, so a pair is never split. For example, 300 one-byte letters give their
// first 200, and the hidden name is then 1 + 200 + 6 + 6 = 213 bytes.
QByteArray nameStart(const QString &fileName)
{
    QString start = fileName;
    while (QFile::encodeName(start).size() > kLongestStart) {
        start.chop(1);
        if (!start.isEmpty() && start.back().isHighSurrogate())
            start.chop(1);
    }
    return QFile::encodeName(start);
}

QByteArray randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix;
    for (int i = 0; i < 6; ++i)
        suffix += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return suffix;
}

} // namespace

AtomicFile::AtomicFile(QString targetPath, FileAccess access)
    : m_target(std::move(targetPath))
    , m_access(access)
    , m_encodedTarget(QFile::encodeName(m_target))
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

QString AtomicFile::partPath() const
{
    return QFile::decodeName(m_partPath);
}

// Stores errno 0 as EIO, so m_error is nonzero after any failure. Only the first error is kept,
// and discard runs every time.
bool AtomicFile::fail(const char *action, int error)
{
    if (m_error == 0) {
        m_error = error ? error : EIO;
        m_errorString = QStringLiteral("cannot %1 %2: %3")
                            .arg(QLatin1String(action), m_target, QString::fromLocal8Bit(std::strerror(m_error)));
    }
    discard();
    return false;
}

bool AtomicFile::open()
{
    // A second open while the file is open returns true; after a failure it returns false without
    // trying again.
    if (m_fd >= 0 || m_error)
        return m_fd >= 0;
    const QFileInfo target(m_target);
    const QByteArray prefix = QFile::encodeName(target.absolutePath()) + "/." + nameStart(target.fileName()) + ".part-";
    // A replaced file keeps its permissions; a new one gets what the umask allows.
    mode_t mode = m_access == FileAccess::Private ? 0600 : 0666;
    struct stat existing {};
    // Only an existing regular file counts as being replaced.
    const bool replacing = ::stat(m_encodedTarget.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    // Tries up to 100 random names. A name already taken moves on to the next one, and any other
    // error ends the attempt at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = prefix + randomSuffix();
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail("write", errno);
        }
        m_fd = fd;
        m_partPath = candidate;
        m_size = 0;
        // Marks the file as in use; a file system without locks only loses that mark.
        ::flock(fd, LOCK_EX | LOCK_NB);
        // A Shared file takes the replaced file's permission bits; fchmod is not limited by the
        // umask.
        if (replacing && m_access == FileAccess::Shared && ::fchmod(fd, existing.st_mode & 07777) != 0)
            return fail("write", errno);
        return true;
    }
    return fail("write", EEXIST);
}

bool AtomicFile::write(const char *data, std::size_t size)
{
    if (m_fd < 0)
        return fail("write", m_error ? m_error : EBADF);
    // Loops because write may store fewer bytes than asked. An interrupted call is retried.
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("write", errno);
        }
        data += n;
        size -= std::size_t(n);
        m_size += n;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (m_fd < 0)
        return fail("write", m_error ? m_error : EBADF);
    if (::fdatasync(m_fd) != 0)
        return fail("write", errno);
    const int fd = m_fd;
    // Cleared before close, so a failing close is not followed by a second close in discard.
    m_fd = -1;
    if (::close(fd) != 0)
        return fail("write", errno);
    if (::rename(m_partPath.constData(), m_encodedTarget.constData()) != 0)
        return fail("replace", errno);
    // Cleared so that the destructor's discard has no part file to remove.
    m_partPath.clear();
    return true;
}

void AtomicFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_partPath.isEmpty()) {
        ::unlink(m_partPath.constData());
        m_partPath.clear();
    }
}

bool AtomicFile::writeAll(const QString &targetPath, const QByteArray &bytes, FileAccess access, QString *errorText)
{
    AtomicFile file(targetPath, access);
    // Each step runs only if the one before it succeeded; a failed step has already removed the
    // part file.
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && errorText)
        *errorText = file.errorString();
    return ok;
}

} // namespace brindle

namespace brindle {

bool AtomicFile::isPartFileName(const QString &fileName)
{
    // Matches the names open builds, such as ".report.txt.part-a1B2c3": a dot, at least one
    // character, ".part-" and six letters or digits.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.part-[A-Za-z0-9]{6}$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(fileName).hasMatch();
}

namespace {

// A writer that still runs holds its hidden file locked.
bool heldByAWriter(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Only a refusal with EWOULDBLOCK counts as held. A file that cannot be opened, or any other
    // flock failure, counts as free. Closing the file releases a lock taken here.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

int AtomicFile::removeLeftovers(const QString &folder, QStringList *problems)
{
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Passes over files that are not part files, and symbolic links.
        if (!isPartFileName(it.fileName()) || it.fileInfo().isSymLink())
            continue;
        const QByteArray encoded = QFile::encodeName(path);
        if (heldByAWriter(encoded))
            continue;
        // A failed unlink is noted in problems, when given, and the walk goes on; the count covers
        // only the files removed.
        if (::unlink(encoded.constData()) == 0)
            ++removed;
        else if (problems)
            problems->append(QStringLiteral("cannot remove %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return removed;
}

} // namespace brindle
