/*
 * Writes a download into a hidden, randomly named sibling of the target and moves it into place
 * only in commit(). open() creates the part file, write() appends to it, and commit() closes it
 * and renames it over the target. discard(), which fail() and the destructor also call, closes and
 * unlinks whatever is left. Every failure records an errno value and removes the part file.
 */
#include "platform/http/part_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace brindle {

namespace {

// Keeps the hidden name within the usual 255-byte limit of a file name even for
// long target names; the part name only has to be unique in its folder.
QString shortenedName(const QString &name)
{
    // The limit is 100 UTF-16 units. A high surrogate at the cut is dropped as well, so half a
    // character is never encoded.
    constexpr int keep = 100;
    if (name.size() <= keep)
        return name;
    int cut = keep;
    if (name.at(cut - 1).isHighSurrogate())
        --cut;
    return name.left(cut);
}

QString randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return suffix;
}

} // namespace

PartFile::PartFile(const QString &targetPath)
    : m_target(QFile::encodeName(targetPath))
{
}

PartFile::~PartFile()
{
    discard();
}

QString PartFile::partPath() const
{
    return QFile::decodeName(m_partPath);
}

bool PartFile::fail(int error)
{
    // A zero errno still counts as a failure and is reported as EIO.
    m_error = error ? error : EIO;
    discard();
    return false;
}

bool PartFile::open()
{
    const QFileInfo target(QFile::decodeName(m_target));
    const QString prefix = target.absolutePath() + QStringLiteral("/.") + shortenedName(target.fileName())
        + QStringLiteral(".part-");
    // O_EXCL makes creation fail on a name that exists. A clash tries another random suffix, and
    // any other error ends the attempts at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = QFile::encodeName(prefix + randomSuffix());
        // 0666 lets the user's umask decide the permissions, as for any new file.
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_partPath = candidate;
            m_size = 0;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

bool PartFile::write(const char *data, size_t size)
{
    if (m_fd < 0)
        return fail(EBADF);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += n;
        size -= size_t(n);
        m_size += n;
    }
    return true;
}

bool PartFile::commit()
{
    if (m_fd < 0)
        return fail(EBADF);
    const int fd = m_fd;
    // m_fd is cleared before closing, so a failed close is not closed a second time by discard().
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    // rename replaces an existing target in one step. If it fails, discard() unlinks the part file
    // and the target is untouched.
    if (::rename(m_partPath.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_partPath.clear();
    return true;
}

void PartFile::discard()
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

} // namespace brindle
