// Copying the program's folder tree to and from a configuration folder: what is
// copied, what is refused, and that nothing is read or written outside the two trees.
#include "maintenance/folder_copy.h"
#include "unit/maintenance/maintenance_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace brindle;
using brindle::test::readFile;
using brindle::test::testFolder;
using brindle::test::writeFile;

namespace {

// The byte value changes along the file because i * 7 wraps within a char, so a copy that drops,
// repeats or reorders any stretch of these 200000 bytes no longer compares equal.
QByteArray bigContent()
{
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += char(i * 7);
    return bytes;
}

// Lists every entry below root as a path relative to root, hidden and system entries included;
// each folder is listed with a trailing "/" and its contents are prefixed with its name, so a
// folder Data holding deep.ini gives "Data/" and "Data/deep.ini".
QStringList filesBelow(const QString &root)
{
    QStringList found;
    const QDir dir(root);
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        // isDir follows links, so the isSymLink test keeps a link to a folder as one plain name
        // and stops the walk from listing the tree the link points into.
        if (info.isDir() && !info.isSymLink()) {
            for (const QString &inner : filesBelow(info.filePath()))
                found.append(info.fileName() + QLatin1Char('/') + inner);
            found.append(info.fileName() + QLatin1Char('/'));
        } else {
            found.append(info.fileName());
        }
    }
    // Sorting makes the list independent of the order the recursion appends entries, so it can be
    // compared with a literal list.
    found.sort();
    return found;
}

// The target starts with an older Options.ini and a Kept.txt of its own; the copy must replace the
// first, leave the second, and count only the four source files, with the empty folder made but
// not counted.
TEST(FolderCopy, CopiesTheTreeWithHiddenFilesReplacingOlderOnes)
{
    const QString source = testFolder(QStringLiteral("source"));
    const QString target = testFolder(QStringLiteral("target"));
    writeFile(source + QStringLiteral("Options.ini"), "new options");
    writeFile(source + QStringLiteral(".hidden"), "h");
    writeFile(source + QStringLiteral("Data/Files/joe/g.ini"), "record");
    // The large file checks that content is copied in full, not only files that fit in one read.
    writeFile(source + QStringLiteral("Data/big.bin"), bigContent());
    // Empty holds no file, so only the copy of folders themselves can make it appear in the
    // target.
    QDir().mkpath(source + QStringLiteral("Empty"));
    ::chmod(QFile::encodeName(source + QStringLiteral("Data/Files/joe/g.ini")).constData(), 0600);
    writeFile(target + QStringLiteral("Options.ini"), "old options");
    writeFile(target + QStringLiteral("Kept.txt"), "kept");

    QStringList reported;
    FolderCopyOptions options;
    // onFile is called per copied file, so its count has to match filesCopied.
    options.onFile = [&](const QString &path) { reported.append(path); };
    const FolderCopyResult result = copyFolderTree(source, target, options);
    // The problems are printed only when the check fails, to show why.
    EXPECT_TRUE(result.ok) << result.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.filesCopied, 4);
    EXPECT_EQ(reported.size(), 4);
    EXPECT_EQ(readFile(target + QStringLiteral("Options.ini")), "new options");
    EXPECT_EQ(readFile(target + QStringLiteral(".hidden")), "h");
    EXPECT_EQ(readFile(target + QStringLiteral("Data/Files/joe/g.ini")), "record");
    EXPECT_EQ(readFile(target + QStringLiteral("Data/big.bin")), bigContent());
    EXPECT_EQ(readFile(target + QStringLiteral("Kept.txt")), "kept");
    // The source file was given mode 0600 before the copy; the copy must keep group and other
    // without read rights.
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("Empty")).isDir());
    // A file only its owner may read stays so.
    EXPECT_EQ(QFileInfo(target + QStringLiteral("Data/Files/joe/g.ini")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

// The source holds two plain files and five entries the copy must refuse: a name with a backslash,
// a name with a control character, a link to a folder, a link to a file and a named pipe.
TEST(FolderCopy, RefusesLinksPipesAndOddNamesAndCopiesTheRest)
{
    const QString outside = testFolder(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("secret"), "secret");
    const QString source = testFolder(QStringLiteral("source"));
    const QString target = testFolder(QStringLiteral("target"));
    writeFile(source + QStringLiteral("a.ini"), "a");
    writeFile(source + QStringLiteral("back\\slash.ini"), "b");
    writeFile(source + QStringLiteral("bell\x07.ini"), "c");
    writeFile(source + QStringLiteral("Data/deep.ini"), "deep");
    QFile::link(outside, source + QStringLiteral("LinkedFolder"));
    QFile::link(outside + QStringLiteral("secret"), source + QStringLiteral("Data/secret.ini"));
    // Opening a named pipe for reading waits for a writer, so the copy has to recognise it by its
    // type instead of opening it; the ASSERT ends the test if the pipe cannot be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + QStringLiteral("pipe")).constData(), 0600), 0);

    const FolderCopyResult result = copyFolderTree(source, target);
    EXPECT_FALSE(result.ok);
    // Only a.ini and Data/deep.ini are plain files with plain names.
    EXPECT_EQ(result.filesCopied, 2);
    ASSERT_EQ(result.problems.size(), 5) << result.problems.join(QLatin1Char('\n')).toStdString();
    // filter matches substrings, so each refused name must appear in exactly one of the five
    // problem lines.
    for (const char *name : {"back\\slash.ini", "bell\x07.ini", "LinkedFolder", "secret.ini", "pipe"})
        EXPECT_EQ(result.problems.filter(QString::fromLatin1(name)).size(), 1) << name;
    // The sub folders are copied although files of the top were refused.
    EXPECT_EQ(filesBelow(target), QStringList({"Data/", "Data/deep.ini", "a.ini"}));
    // The outside folder still holds only its own file: nothing was written through either link.
    EXPECT_EQ(filesBelow(outside), QStringList({"secret"}));
}

// Here the link sits in the target: Data there leads outside, so x.ini must not be written through
// it, while y.ini at the top is still copied and the link is the single problem.
TEST(FolderCopy, NeverWritesThroughALinkOutOfTheTarget)
{
    const QString outside = testFolder(QStringLiteral("outside"));
    const QString source = testFolder(QStringLiteral("source"));
    const QString target = testFolder(QStringLiteral("target"));
    writeFile(source + QStringLiteral("Data/x.ini"), "x");
    writeFile(source + QStringLiteral("y.ini"), "y");
    QFile::link(outside, target + QStringLiteral("Data"));

    const FolderCopyResult result = copyFolderTree(source, target);
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_TRUE(result.problems.first().contains(QStringLiteral("symbolic link"))) << result.problems.first().toStdString();
    // An empty list shows that x.ini was not created through the link.
    EXPECT_TRUE(filesBelow(outside).isEmpty());
    EXPECT_EQ(readFile(target + QStringLiteral("y.ini")), "y");
}

TEST(FolderCopy, SpecialSourcesAndTargets)
{
    const QString root = testFolder();
    // A missing source copies nothing and makes no target.
    FolderCopyResult result = copyFolderTree(root + QStringLiteral("missing"), root + QStringLiteral("made"));
    // A missing source counts as success with nothing done.
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("made")));

    const QString source = root + QStringLiteral("source/");
    writeFile(source + QStringLiteral("a.ini"), "a");
    writeFile(source + QStringLiteral("registry.reg"), "top export file");
    writeFile(source + QStringLiteral("Sub/registry.reg"), "just a file");

    // Onto itself: nothing to do.
    result = copyFolderTree(source, source + QStringLiteral("Sub/.."));
    // "Sub/.." names the same folder in another spelling, so source and target must be compared
    // after resolving the path, not as text.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.filesCopied, 0);

    // Into a folder of its own: the copy leaves itself out instead of recursing.
    FolderCopyOptions options;
    // leftOutAtTop applies only to the top of the source: the registry.reg in Sub has the same
    // name and is still copied.
    options.leftOutAtTop = QStringList{QStringLiteral("registry.reg")};
    // The target lies inside the source, so the copy must leave Backup out of its own walk or it
    // would read what it is writing.
    result = copyFolderTree(source, source + QStringLiteral("Backup"), options);
    EXPECT_TRUE(result.ok) << result.problems.join(QLatin1Char('\n')).toStdString();
    // No "Backup/" entry appears, which shows the copy did not copy itself into itself.
    EXPECT_EQ(filesBelow(source + QStringLiteral("Backup")), QStringList({"Sub/", "Sub/registry.reg", "a.ini"}));

    // A stop request ends the copy and says so.
    options.stopRequested = [] { return true; };
    // stopRequested answers true from the start, so no file is copied and the stop is the single
    // problem.
    result = copyFolderTree(source, root + QStringLiteral("stopped"), options);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.filesCopied, 0);
    EXPECT_EQ(result.problems.size(), 1);
}

// Files of a pseudo file system are views of the running system: some never end, and
// none is configuration. Such a source copies nothing; one mounted inside the source
// is left out of the walk.
TEST(FolderCopy, PseudoFileSystemsAreNotCopied)
{
    const QString root = testFolder();
    // /proc/self is a link into /proc, so a source given as a link to a pseudo file system is
    // refused as well.
    for (const char *source : {"/proc", "/proc/self", "/sys", "/dev"}) {
        SCOPED_TRACE(source);
        // The target name is built from the source, so "/proc/self" gives "from-proc-self".
        const QString target = root + QStringLiteral("from-") + QString::fromLatin1(source).mid(1).replace(QLatin1Char('/'), QLatin1Char('-'));
        const FolderCopyResult result = copyFolderTree(QString::fromLatin1(source), target);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.filesCopied, 0);
        ASSERT_EQ(result.problems.size(), 1);
        EXPECT_TRUE(result.problems.first().startsWith(QStringLiteral("nothing was copied from %1: ").arg(QLatin1String(source))))
            << result.problems.first().toStdString();
        // A refused source does not even leave an empty target folder.
        EXPECT_FALSE(QFileInfo::exists(target));
    }

    const QString source = root + QStringLiteral("source/");
    writeFile(source + QStringLiteral("a.ini"), "a");
    writeFile(source + QStringLiteral("Data/b.ini"), "b");
    QDir().mkpath(source + QStringLiteral("Data/kernel"));
    // Mounting needs privileges the test may not have; without them the test is skipped after its
    // first half has already run.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("proc"), QStringLiteral("proc"),
                                                    source + QStringLiteral("Data/kernel")}) != 0)
        GTEST_SKIP() << "mounting a proc file system is not allowed here";
    // The guard unmounts on every way out of the test, including a failed ASSERT.
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {source + QStringLiteral("Data/kernel")}); });
    const FolderCopyResult result = copyFolderTree(source, root + QStringLiteral("target"));
    EXPECT_FALSE(result.ok);
    // a.ini and Data/b.ini are copied; the proc mount at Data/kernel is the single problem, named
    // with its file system type in brackets.
    EXPECT_EQ(result.filesCopied, 2);
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_TRUE(result.problems.first().contains(QStringLiteral("Data/kernel is on a pseudo file system (proc)")))
        << result.problems.first().toStdString();
    // No kernel folder is made in the target at all.
    EXPECT_EQ(filesBelow(root + QStringLiteral("target")), QStringList({"Data/", "Data/b.ini", "a.ini"}));
}

// The bound stops a copy that is larger than any configuration: the file that would
// pass it is not written, and nothing after it is copied.
TEST(FolderCopy, StopsBeforeTheTotalPassesTheBound)
{
    const QString source = testFolder(QStringLiteral("source"));
    writeFile(source + QStringLiteral("1.ini"), QByteArray(10, 'a'));
    writeFile(source + QStringLiteral("2.ini"), QByteArray(10, 'b'));
    writeFile(source + QStringLiteral("3.ini"), QByteArray(10, 'c'));
    writeFile(source + QStringLiteral("Sub/4.ini"), QByteArray(1, 'd'));
    // The four files hold 10 + 10 + 10 + 1 = 31 bytes, and the top files are copied before Sub.
    // Bound 31: the total reaches the bound exactly and everything is copied. Bound 30: 4.ini
    // would make 31, so Sub is made but stays empty. Bound 25: 3.ini would make 30, so Sub is
    // never reached. Bound 5: the first file alone passes it.
    const struct {
        qint64 bound;
        int copied;
        QStringList files;
    } cases[] = {
        {31, 4, {"1.ini", "2.ini", "3.ini", "Sub/", "Sub/4.ini"}},
        {30, 3, {"1.ini", "2.ini", "3.ini", "Sub/"}},
        {25, 2, {"1.ini", "2.ini"}},
        {5, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bound);
        const QString target = testFolder(QStringLiteral("target"));
        FolderCopyOptions options;
        options.largestTotalBytes = c.bound;
        const FolderCopyResult result = copyFolderTree(source, target, options);
        EXPECT_EQ(result.filesCopied, c.copied);
        EXPECT_EQ(filesBelow(target), c.files);
        // Only the case that copies all four files succeeds; every smaller bound has to report the
        // stop.
        if (c.copied == 4) {
            EXPECT_TRUE(result.ok) << result.problems.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        EXPECT_FALSE(result.ok);
        ASSERT_EQ(result.problems.size(), 1) << result.problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(result.problems.first().contains(QStringLiteral("was stopped at")))
            << result.problems.first().toStdString();
        // The message shows the bound in the form QLocale::c().formattedDataSize gives it.
        EXPECT_TRUE(result.problems.first().contains(QLocale::c().formattedDataSize(c.bound)));
    }
    // The default bound is 4 << 30 bytes, 4 GiB.
    EXPECT_EQ(FolderCopyOptions().largestTotalBytes, qint64(4) << 30);
}

} // namespace
