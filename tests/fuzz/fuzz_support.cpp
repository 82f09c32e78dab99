/*
 * Shared helpers for the fuzz targets: they turn libFuzzer's bytes into a byte array, UTF-8 text
 * or NUL-separated parts, and abort with a message when a promise fails. requireGuardPromise
 * builds on require to check an accepted SafePath name by name against its root. scratchFolder
 * creates one temporary folder per process on its first call and keeps it in a static.
 * prepareProcess calls it first, so HOME and the XDG folders point into that same folder before
 * any target runs.
 */
#include "fuzz/fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace brindle::fuzz {

namespace {

// Compared with the byte length of QFile::encodeName, not with the number of characters, so a name
// of 100 three-byte characters fails.
constexpr qsizetype kLongestName = 255;

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// Drops every Qt message but a fatal one, which is printed and then aborts, so libFuzzer still
// keeps the input that caused it.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtFatalMsg)
        return;
    std::fprintf(stderr, "Qt fatal: %s\n", qUtf8Printable(message));
    std::abort();
}

} // namespace

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Cutting stops after count - 1 NULs so the last part keeps the rest. With "a\0b\0c", count 2
// gives "a" and "b\0c", while count 4 gives "a", "b", "c" and "".
QStringList parts(const uint8_t *data, size_t size, int count)
{
    const QByteArray input = bytes(data, size);
    QStringList result;
    qsizetype from = 0;
    while (result.size() < count - 1) {
        const qsizetype nul = input.indexOf('\0', from);
        if (nul < 0)
            break;
        result.append(QString::fromUtf8(input.mid(from, nul - from)));
        from = nul + 1;
    }
    result.append(QString::fromUtf8(input.mid(from)));
    while (result.size() < count)
        result.append(QString());
    return result;
}

void require(bool held, const char *what, const QString &detail)
{
    if (held)
        return;
    std::fprintf(stderr, "\nBROKEN PROMISE: %s\n%s\n", what, qUtf8Printable(detail));
    std::fflush(stderr);
    std::abort();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), "a scratch file is written", path);
}

void requireGuardPromise(const SafePath &path, const QString &source)
{
    if (!path.isValid()) {
        // A refused path passes only when its error text is not empty.
        require(!path.error().isEmpty(), "a refused path says why", source);
        return;
    }
    const QString detail = source + QStringLiteral("\n-> ") + path.path();
    const QString root = path.root();
    // The root itself is accepted with no name to check.
    if (path.path() == root)
        return;
    require(path.path().startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')),
            "an accepted path lies below its root", detail);
    // The text after the root starts with "/" when the root has no trailing slash, so the first
    // split name is empty and skipped. For example, root "/r" and path "/r/a/b" give "", "a" and
    // "b", and the check starts at index 1.
    const QStringList names = path.path().mid(root.size()).split(QLatin1Char('/'));
    for (qsizetype i = root.endsWith(QLatin1Char('/')) ? 0 : 1; i < names.size(); ++i) {
        const QString &name = names.at(i);
        require(!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."),
                "no empty, \".\" or \"..\" name", detail);
        require(!name.contains(QLatin1Char('\\')), "no separator inside a name", detail);
        require(std::none_of(name.begin(), name.end(), isControl), "no control character in a name", detail);
        require(QFile::encodeName(name).size() <= kLongestName, "a name is at most 255 bytes", detail);
    }
}

const QString &scratchFolder()
{
    // Memory-backed where there is such a folder: the settings store syncs every write.
    const QString shared = QStringLiteral("/dev/shm");
    // Static, so it is created on the first call only and QTemporaryDir removes it when the
    // process ends.
    static QTemporaryDir folder((QFileInfo(shared).isWritable() ? shared : QDir::tempPath())
                                + QStringLiteral("/brindle-fuzz-XXXXXX"));
    static const QString path = folder.path();
    return path;
}

void prepareProcess()
{
    const QString home = scratchFolder();
    // Set after scratchFolder has fixed the folder, so HOME and each XDG folder name the same
    // place for the whole run.
    qputenv("HOME", QFile::encodeName(home));
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, QFile::encodeName(home + QLatin1Char('/') + QLatin1String(name)));
    qInstallMessageHandler(quietMessages);
}

} // namespace brindle::fuzz
