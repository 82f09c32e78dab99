#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace brindle {

// Who may read a file the program writes.
enum class FileAccess {
    Shared,  // as the umask allows; a file that is replaced keeps its permissions
    Private, // the user alone (0600): logs, page copies, records of members' pages
};

// The one way the program writes a file. The bytes go into a hidden file beside the
// target (".<name>.part-XXXXXX", the name shortened to stay within 255 bytes), are
// flushed to the disk, and replace the target in one rename on commit(). Every write
// and the commit are checked: when anything fails, the hidden file is removed and an
// earlier file of the same name stays byte for byte as it was. Two writers of one
// target never mix their bytes; the later commit wins.
//
// The hidden file is held with an exclusive flock() while it is written, so that
// removeLeftovers() can tell a file a running writer still needs from one a killed
// process left behind.
//
// The target's folder must exist (SafePath::makeFolders). Not for use by two threads
// at once; one object per write.
class AtomicFile {
public:
    explicit AtomicFile(QString targetPath, FileAccess access = FileAccess::Shared);
    ~AtomicFile(); // discards unless committed

    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the hidden file. False on failure (see error()).
    bool open();
    bool write(const char *data, std::size_t size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), std::size_t(bytes.size())); }
    // Flushes the bytes to the disk and renames the hidden file onto the target.
    bool commit();
    // Removes the hidden file; the target is not touched.
    void discard();

    const QString &targetPath() const { return m_target; }
    QString partPath() const;
    qint64 size() const { return m_size; }
    // The system error of the first failure (errno), 0 while none.
    int error() const { return m_error; }
    // "cannot write <path>: <system text>"; empty while nothing failed.
    const QString &errorString() const { return m_errorString; }

    // open(), write(bytes), commit() in one call. On failure, errorText (when given)
    // receives errorString().
    static bool writeAll(const QString &targetPath, const QByteArray &bytes,
                         FileAccess access = FileAccess::Shared, QString *errorText = nullptr);

    // True for a name this writer gives its hidden files (".NAME.part-XXXXXX").
    static bool isPartFileName(const QString &fileName);
    // Removes the hidden files of writers that are gone (a killed process) in folder
    // and every folder below it; symbolic links are not followed, and a hidden file
    // that a writer still holds is left alone. Returns how many were removed; each file
    // that could not be removed adds a sentence to problems.
    static int removeLeftovers(const QString &folder, QStringList *problems = nullptr);

private:
    bool fail(const char *action, int error);

    QString m_target;
    FileAccess m_access;
    QByteArray m_encodedTarget;
    QByteArray m_partPath; // empty until open() succeeded
    int m_fd = -1;
    qint64 m_size = 0;
    int m_error = 0;
    QString m_errorString;
};

} // namespace brindle
