/*
 * Tests SafePath, which joins a root with names taken from pages and yields either a path below
 * that root or an empty path with a reason in error(). below takes separate names, belowRelative
 * takes a slash-separated path, and child adds one name to a checked path while keeping its root.
 * makeFolders then creates the folders and checks links again at that point. cleanName with
 * portable cleaning, nameProblem and makeFolderPath are covered too.
 */
#include "platform/files/safe_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace brindle {
namespace {

// cjk(84) plus '.z' makes 254 bytes and passes; cjk(86) makes 258 bytes and is refused.
QString cjk(int characters)
{
    return QString(characters, QChar(0x6F22)); // 3 bytes each in UTF-8
}

// Names the sections take from pages, as the guard sees them after the section's
// own cleaning: each must either stay below the root or be refused with a reason.
TEST(SafePath, HostileNamesNeverLeaveTheRoot)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/archive";
    // Judging by the rows, a lone %2F passes, while percent codes that decode to a '..' are
    // refused, in either letter case; so are both kinds of separator, C0 and C1 controls, and
    // names over 255 UTF-8 bytes.
    const struct {
        QStringList names;
        bool accepted;
        const char *reasonPart; // for refusals
    } cases[] = {
        {{"Files", "group", "report.pdf"}, true, ""},
        {{"Photos", "Trips_2005", "Beach %3F.jpg"}, true, ""},
        {{"Files", "a%2Fb"}, true, ""},                          // harmless on disk
        {{"Files", cjk(84) + ".z"}, true, ""},                    // 254 bytes
        {{"Files", QString::fromUtf8("caf\xc3\xa9 \xe2\x80\x94 na\xc3\xafve.txt")}, true, ""},
        {{"Files", ".."}, false, "not a name"},
        {{"Files", "."}, false, "not a name"},
        {{"Files", ""}, false, "empty"},
        {{"Files", "../../x"}, false, "separator"},
        {{"Files", "a/../../b"}, false, "separator"},
        {{"Files", "/etc/x"}, false, "separator"},
        {{"Files", "..\\..\\x"}, false, "separator"},
        {{"Files", "%2E%2E"}, false, "percent"},
        {{"Files", "%2e%2E%2Fx"}, false, "percent"},
        {{"Files", "..%2F..%2Fetc"}, false, "percent"},
        {{"Files", QString("a") + QChar(0) + "b"}, false, "control"},
        {{"Files", "line\nbreak"}, false, "control"},
        {{"Files", "bell\x07"}, false, "control"},
        {{"Files", QString::fromUtf8("next line\xc2\x85")}, false, "control"}, // C1, U+0085
        {{"Files", QString::fromUtf8("csi\xc2\x9b")}, false, "control"},       // C1, U+009B
        {{"Files", cjk(86)}, false, "longer than 255"},          // 258 bytes
        {{"Files", QString(300, 'x')}, false, "longer than 255"},
    };
    for (const auto &c : cases) {
        const SafePath p = SafePath::below(root, c.names);
        const std::string name = c.names.join(" | ").toStdString();
        // An accepted path is exactly the root and the names joined by slashes; a refused one
        // carries no path, only the reason.
        EXPECT_EQ(p.isValid(), c.accepted) << name << " -> " << p.error().toStdString();
        if (c.accepted) {
            EXPECT_TRUE(p.hasAncestor(root)) << name;
            EXPECT_EQ(p.path(), root + "/" + c.names.join("/")) << name;
        } else {
            EXPECT_TRUE(p.path().isEmpty()) << name;
            EXPECT_TRUE(p.error().contains(QLatin1String(c.reasonPart))) << name << ": " << p.error().toStdString();
        }
    }
    // A refused path is no path: nothing can be made from it.
    QString error;
    // With root dir/archive, '..' then 'x' would land at dir/x; the check below shows nothing was
    // made there.
    EXPECT_FALSE(SafePath::below(root, {"..", "x"}).makeFolders(true, &error));
    EXPECT_FALSE(QDir(dir.path()).exists("x"));
}

TEST(SafePath, RelativePathsRootsAndChildren)
{
    // The root's trailing slash is dropped, so no double slash appears.
    EXPECT_EQ(SafePath::belowRelative("/a/root/", "Trips/2005/beach.jpg").path(), "/a/root/Trips/2005/beach.jpg");
    // An absolute relative part, a climb out through '..', and a root that is relative or empty
    // are all refused.
    EXPECT_FALSE(SafePath::belowRelative("/a/root", "/etc/passwd").isValid());
    EXPECT_FALSE(SafePath::belowRelative("/a/root", "Trips/../../x").isValid());
    EXPECT_FALSE(SafePath::below("relative/root", {"x"}).isValid());
    EXPECT_FALSE(SafePath::below("", {"x"}).isValid());

    const SafePath folder = SafePath::below("/a/root", {"Photos", "g"});
    EXPECT_EQ(folder.child("pic.jpg").path(), "/a/root/Photos/g/pic.jpg");
    // A child keeps the root of its parent, not the parent folder.
    EXPECT_EQ(folder.child("pic.jpg").root(), "/a/root");
    EXPECT_FALSE(folder.child("../pic.jpg").isValid());
    EXPECT_FALSE(SafePath().child("x").isValid());
    EXPECT_TRUE(folder.child("x").hasAncestor("/a/root/Photos/"));
    // Ancestors are compared by whole components: '/a/ro' is a string prefix of '/a/root' but not
    // an ancestor, while '/a/root/Photos/' with its trailing slash counts.
    EXPECT_FALSE(folder.hasAncestor("/a/ro"));
}

TEST(SafePath, PortableCleaning)
{
    // Portable cleaning turns slashes, tabs, C1 controls and the characters : * ? " < > | into
    // '_', and a '..' into one '_', so '...' becomes '_.'.
    const struct { const char *raw; const char *clean; } cases[] = {
        {"knitters", "knitters"},
        {"a/b", "a_b"},
        {"../x", "__x"},
        {"..", "_"},
        {".", "_"},
        {"...", "_."},
        {"con:tent*?\"<>|", "con_tent______"},
        {"tab\there", "tab_here"},
        {"c1\xc2\x9d", "c1_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanName(QString::fromUtf8(c.raw), NameCleaning::Portable), QString::fromUtf8(c.clean)) << c.raw;
    // None of the cleaned names may have a problem that nameProblem reports.
    for (const auto &c : cases)
        EXPECT_TRUE(nameProblem(cleanName(QString::fromUtf8(c.raw), NameCleaning::Portable)).isEmpty()) << c.raw;
}

TEST(SafePath, SymbolicLinksThatLeadOutAreRefused)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/archive";
    const QString outside = dir.path() + "/outside";
    ASSERT_TRUE(QDir().mkpath(root + "/Files/inner"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(outside, root + "/Files/out"));
    ASSERT_TRUE(QFile::link(root + "/Files/inner", root + "/Files/in"));
    ASSERT_TRUE(QFile::link(dir.path() + "/nowhere", root + "/Files/dangling"));

    // Links inside the root that lead out, and dangling links, are refused; a link to another
    // folder inside the root is not.
    EXPECT_FALSE(SafePath::below(root, {"Files", "out", "x.txt"}).isValid());
    EXPECT_FALSE(SafePath::below(root, {"Files", "dangling", "x.txt"}).isValid());
    EXPECT_TRUE(SafePath::below(root, {"Files", "in", "x.txt"}).isValid()) << "a link inside the root is fine";

    // A link put in place after the path was checked is still caught when folders are made.
    const SafePath later = SafePath::below(root, {"Files", "later", "deep", "x.txt"});
    ASSERT_TRUE(later.isValid());
    // The link takes the place of a folder that did not exist when the path was checked, so only
    // makeFolders can see it.
    ASSERT_TRUE(QFile::link(outside, root + "/Files/later"));
    QString error;
    EXPECT_FALSE(later.makeFolders(false, &error));
    EXPECT_TRUE(error.contains("symbolic link")) << error.toStdString();
}

TEST(SafePath, FoldersAreMadeOrTheReasonIsGiven)
{
    QTemporaryDir dir;
    const SafePath file = SafePath::below(dir.path(), {"a", "b", "c.txt"});
    QString error;
    // With false, makeFolders makes only the folders above the last name: a/b exists, c.txt does
    // not.
    ASSERT_TRUE(file.makeFolders(false, &error)) << error.toStdString();
    EXPECT_TRUE(QDir(dir.path() + "/a/b").exists());
    EXPECT_FALSE(QFile::exists(dir.path() + "/a/b/c.txt"));

    QFile blocker(dir.path() + "/plain");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file where a folder should be stops the making, and the reason names that file.
    EXPECT_FALSE(SafePath::below(dir.path(), {"plain", "x.txt"}).makeFolders(false, &error));
    EXPECT_TRUE(error.contains(dir.path() + "/plain")) << error.toStdString();

    EXPECT_FALSE(makeFolderPath("/proc/brindle-test/x", FolderAccess::Shared, &error));
    EXPECT_TRUE(error.startsWith("cannot make the folder /proc/brindle-test")) << error.toStdString();

    ASSERT_TRUE(QDir().mkpath(dir.path() + "/private"));
    ASSERT_TRUE(makeFolderPath(dir.path() + "/private/sub", FolderAccess::Private, &error));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.path() + "/private/sub").constData(), &info), 0);
    // Private folders get owner-only access, 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

} // namespace
} // namespace brindle
