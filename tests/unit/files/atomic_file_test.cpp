/*
 * Tests AtomicFile, which writes a target through a separate part file that takes the target's
 * place only on commit, either in one writeAll call or step by step with open, write and then
 * commit or discard. The tests check whole replacement, that a failed or abandoned write leaves
 * the earlier bytes and no stray files, that failures name the path and the reason, racing
 * writers, and permissions. They also cover removeLeftovers, which sweeps up part files of killed
 * writers. The helpers read results back without going through AtomicFile.
 */
#include "platform/files/atomic_file.h"

#include "support/file_size_limit.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace brindle {
namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList entries(const QString &folder)
{
    // Hidden and system entries are listed too, so a leftover dot-named part file would be
    // counted.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

unsigned modeOf(const QString &path)
{
    struct stat info {};
    // Only the permission bits are kept; a failed stat gives 0, which matches none of the expected
    // modes.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(AtomicFile, ReplacesWholeFilesAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    // 84 characters of 3 bytes and ".z": 254 bytes, the longest name but one.
    const QString longName = dir.path() + "/" + QString(84, QChar(0x6F22)) + ".z";
    // A dot, this 254-byte name and a '.part-' suffix of six more characters would come to 267
    // bytes, past the 255-byte limit, so this target tests a write whose part file cannot simply
    // add to the name.
    for (const QString &path : {dir.path() + "/plain.txt", longName}) {
        QString error;
        ASSERT_TRUE(AtomicFile::writeAll(path, "first version, longer", FileAccess::Shared, &error)) << error.toStdString();
        // The second text is shorter than the first, so a tail left from the old bytes would show
        // in the read below.
        ASSERT_TRUE(AtomicFile::writeAll(path, "second", FileAccess::Shared, &error)) << error.toStdString();
        EXPECT_EQ(readAll(path), "second");
    }
    EXPECT_EQ(entries(dir.path()).size(), 2) << entries(dir.path()).join(", ").toStdString();
}

TEST(AtomicFile, AFailedWriteLeavesTheEarlierFileByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/0000001.html";
    const QByteArray good(2433, 'g');
    ASSERT_TRUE(AtomicFile::writeAll(path, good));
    {
        const test::FileSizeLimit full(1000); // the disk holds no more than this
        QString error;
        // 5000 bytes cannot fit under the 1000-byte limit, so this write must fail; the limit's
        // own block ends before the checks below.
        EXPECT_FALSE(AtomicFile::writeAll(path, QByteArray(5000, 'b'), FileAccess::Shared, &error));
        EXPECT_TRUE(error.startsWith("cannot write " + path + ": ")) << error.toStdString();
    }
    EXPECT_EQ(readAll(path), good);
    EXPECT_EQ(entries(dir.path()), QStringList{"0000001.html"});

    // Streaming: a transfer given up never touches the target.
    AtomicFile part(path);
    ASSERT_TRUE(part.open());
    ASSERT_TRUE(part.write("half of it"));
    EXPECT_TRUE(QFile::exists(part.partPath()));
    // Discarding removes the part file, as the listing below shows, and the target keeps its 2433
    // good bytes.
    part.discard();
    EXPECT_EQ(readAll(path), good);
    EXPECT_EQ(entries(dir.path()), QStringList{"0000001.html"});
}

TEST(AtomicFile, UnwritablePlacesGiveTheReason)
{
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // An empty reason matches any message, since every string contains the empty one, so for /proc
    // only the path must appear.
    const struct { QString path; const char *reason; } cases[] = {
        {dir.path() + "/missing/x.txt", "No such file"},
        {dir.path() + "/file/x.txt", "Not a directory"},
        {"/proc/x.txt", ""},
    };
    for (const auto &c : cases) {
        AtomicFile file(c.path);
        // Any of the three steps may be the one that fails; && stops at the first failure, and the
        // error must be set either way.
        EXPECT_FALSE(file.open() && file.write("x") && file.commit()) << c.path.toStdString();
        EXPECT_NE(file.error(), 0);
        EXPECT_TRUE(file.errorString().contains(c.path)) << file.errorString().toStdString();
        EXPECT_TRUE(file.errorString().contains(QLatin1String(c.reason))) << file.errorString().toStdString();
    }
}

TEST(AtomicFile, WritersOfOneTargetNeverMixTheirBytes)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/shared.ini";
    std::vector<std::thread> writers;
    // Six threads each rewrite the target twenty times with 64 KiB of their own letter, with no
    // locking between them.
    for (int w = 0; w < 6; ++w) {
        writers.emplace_back([w, &path] {
            const QByteArray body(64 * 1024, char('a' + w));
            for (int i = 0; i < 20; ++i)
                AtomicFile::writeAll(path, body);
        });
    }
    for (std::thread &t : writers)
        t.join();
    const QByteArray last = readAll(path);
    ASSERT_EQ(last.size(), 64 * 1024);
    EXPECT_EQ(last.count(last.at(0)), last.size()) << "one writer's whole text";
    EXPECT_EQ(entries(dir.path()), QStringList{"shared.ini"});

    // Two open at once: the later commit wins, whole.
    AtomicFile first(path), second(path);
    ASSERT_TRUE(first.open() && second.open());
    ASSERT_TRUE(first.write("first") && second.write("second"));
    ASSERT_TRUE(second.commit());
    // Both were open before either committed; the one committed last decides the content, even
    // though it was opened first.
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(readAll(path), "first");
}

TEST(AtomicFile, PrivateFilesAndKeptPermissions)
{
    QTemporaryDir dir;
    const QString secret = dir.path() + "/log.txt";
    ASSERT_TRUE(AtomicFile::writeAll(secret, "members' pages", FileAccess::Private));
    EXPECT_EQ(modeOf(secret), 0600u);

    const QString shared = dir.path() + "/record.ini";
    ASSERT_TRUE(AtomicFile::writeAll(shared, "a"));
    // The mode is changed between the two writes, so the second write must carry 0640 over to the
    // replacement.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    ASSERT_TRUE(AtomicFile::writeAll(shared, "b"));
    EXPECT_EQ(modeOf(shared), 0640u) << "a replaced file keeps its permissions";
}

// A real full disk, where this machine lets the test mount a small file system.
TEST(AtomicFile, FullDiskOnASmallFileSystem)
{
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path() + "/small");
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/small"));
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system is not allowed here";
    const QString path = dir.path() + "/small/0000001.eml";
    ASSERT_TRUE(AtomicFile::writeAll(path, QByteArray(20 * 1024, 'g')));
    QString error;
    // The old 20 KiB stay while the new 60 KiB are written beside them, and 80 KiB do not fit in
    // 64 KiB, so the write fails even though 60 KiB alone would fit.
    EXPECT_FALSE(AtomicFile::writeAll(path, QByteArray(60 * 1024, 'b'), FileAccess::Shared, &error));
    EXPECT_TRUE(error.contains("No space left")) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray(20 * 1024, 'g'));
    EXPECT_EQ(entries(dir.path() + "/small"), QStringList{"0000001.eml"});
    ::umount(mountPoint.constData());
}

// What a killed writer leaves is removed; what a running writer holds, look-alike
// names and whatever a link leads to are not.
TEST(AtomicFile, LeftoversOfKilledWritersAreRemovedAndNothingElse)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const auto plant = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    };
    // Judging by the rows, a leftover is a dot-named file ending in '.part-' and exactly six
    // letters or digits, with a name before that, found at any depth; each false row misses at
    // least one of these.
    const struct {
        const char *name;
        bool removed;
    } names[] = {
        {".a.pdf.part-abc123", true},
        {"sub/deeper/.b c.jpg.part-ZZ9zz9", true},
        {".\xc3\xa9t\xc3\xa9.part-000000", true},
        {"a.pdf.part-abc123", false},   // not hidden
        {".a.part-abc12", false},        // five letters
        {".a.part-abc1234", false},      // seven
        {".part-abc123", false},         // no name before it
        {".a.part-abc12!", false},
        {"plain.pdf", false},
    };
    for (const auto &n : names)
        plant(dir.path() + QLatin1Char('/') + QString::fromUtf8(n.name));
    // A leftover-looking file outside, reachable only through the link below, must survive the
    // sweep.
    plant(outside.path() + QStringLiteral("/.out.pdf.part-abc123"));
    ASSERT_TRUE(QFile::link(outside.path(), dir.path() + QStringLiteral("/link")));
    // An open writer's part file has the leftover form but must be kept, and its commit must still
    // succeed after the sweep.
    AtomicFile running(dir.path() + QStringLiteral("/running.pdf"));
    ASSERT_TRUE(running.open());

    QStringList problems;
    EXPECT_EQ(AtomicFile::removeLeftovers(dir.path(), &problems), 3);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    for (const auto &n : names)
        EXPECT_EQ(QFile::exists(dir.path() + QLatin1Char('/') + QString::fromUtf8(n.name)), !n.removed) << n.name;
    EXPECT_TRUE(QFile::exists(outside.path() + QStringLiteral("/.out.pdf.part-abc123")));
    EXPECT_TRUE(QFile::exists(running.partPath()));
    ASSERT_TRUE(running.write(QByteArray("whole")));
    EXPECT_TRUE(running.commit());
    EXPECT_EQ(readAll(dir.path() + QStringLiteral("/running.pdf")), QByteArray("whole"));
}

} // namespace
} // namespace brindle
