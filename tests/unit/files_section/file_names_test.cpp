// The Files section's cleaning tables and where a file lands.
#include "sections/files/file_names.h"
#include "sections/files/files_site.h"
#include "settings/store/archive_layout.h"

#include "unit/engine/qt_print.h"

#include <QTemporaryDir>

#include <memory>
#include <gtest/gtest.h>

namespace brindle {
namespace {

TEST(FileNames, CleaningTables)
{
    // fixFileName decodes entities in any letter case, so &QUOT; ends as %22, and turns '\' into
    // '_'; fixFolderName leaves both alone. Both turn ':' into '_' and percent-encode ? < > * and
    // ".
    const struct {
        const char *name;
        const char *file;   // fixFileName
        const char *folder; // fixFolderName
    } cases[] = {
        {"Zenith: model 12?.txt", "Zenith_ model 12%3F.txt", "Zenith_ model 12%3F.txt"},
        {"Tom &amp; Jerry &QUOT;TV&quot;.avi", "Tom & Jerry %22TV%22.avi", "Tom &amp; Jerry &QUOT;TV&quot;.avi"},
        {"a<b>c*d\"e", "a%3Cb%3Ec%2Ad%22e", "a%3Cb%3Ec%2Ad%22e"},
        {"back\\slash", "back_slash", "back\\slash"},
        {"plain name.pdf", "plain name.pdf", "plain name.pdf"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fixFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.file)) << c.name;
        EXPECT_EQ(fixFolderName(QString::fromUtf8(c.name)), QString::fromUtf8(c.folder)) << c.name;
    }
    // Blanks at both ends are dropped and each '..' becomes '_': '..x...pdf' gives '_x_.pdf'.
    EXPECT_EQ(properFileName(QStringLiteral("  ..x...pdf ")), QStringLiteral("_x_.pdf"));
    // For folders '|' becomes '!', while ^ * > < ? " become '_'.
    EXPECT_EQ(properFolderName(QStringLiteral("a..b|c^d*e>f<g?h\"i  ")), QStringLiteral("a_b!c_d_e_f_g_h_i"));
    // The last path segment, still percent-encoded, with the trailing blank gone.
    EXPECT_EQ(fileNamePart(QStringLiteral("http://f1.grp.yahoofs.com/v1/T/g/A/b%20c.pdf ")), QStringLiteral("b%20c.pdf"));
    EXPECT_TRUE(hasExtension(QStringLiteral("a.b")));
    EXPECT_FALSE(hasExtension(QStringLiteral("a.")));
    // An extension needs a dot followed by at least one character; '?sort=name' has no dot at all.
    EXPECT_FALSE(hasExtension(QStringLiteral("?sort=name")));
}

class FilesLayout : public ::testing::Test {
protected:
    // Builds a site for the group knitters with no parent objects, its archive folder set below
    // the temporary root in the old or new layout.
    std::unique_ptr<FilesSite> site(bool oldFormat) const
    {
        auto s = std::make_unique<FilesSite>(nullptr, false, nullptr, QString(), QString(), QStringLiteral("knitters"));
        s->setArchiveFolder(archiveFolder(m_root.path(), Section::Files, QStringLiteral("knitters"), oldFormat));
        return s;
    }
    QString root() const { return m_root.path(); }
    QTemporaryDir m_root;
};

TEST_F(FilesLayout, RelativeFolderOfFolderLinksOnly)
{
    FilesSite s(nullptr, false, nullptr, {}, {}, QStringLiteral("knitters"));
    const struct {
        const char *link;
        const char *folder;
    } cases[] = {
        {"http://groups.yahoo.com/group/knitters/files/Patterns/", "/Patterns/"},
        {"HTTP://GROUPS.YAHOO.COM/GROUP/KNITTERS/FILES/A/B%20C/", "/A/B%20C/"},
        {"http://groups.yahoo.com/group/knitters/files/", "/"},
        {"http://groups.yahoo.com/group/knitters/files/a.pdf", ""},
        {"http://groups.yahoo.com/group/other/files/A/", ""},
        {"http://f1.grp.yahoofs.com/v1/T/knitters/A/", ""},
    };
    // Only links to a folder page of this group's files area give a folder: the part after
    // 'files', slashes kept and still percent-encoded, matched regardless of case; anything else
    // gives an empty string.
    for (const auto &c : cases)
        EXPECT_EQ(s.relativeFolder(QString::fromUtf8(c.link)), QString::fromUtf8(c.folder)) << c.link;
}

TEST_F(FilesLayout, LocalFilePathInBothLayouts)
{
    const QString address = QStringLiteral("http://f1.grp.yahoofs.com/v1/T/knitters/Old/What%20is%20this%3F.txt");
    // The new layout puts the group below Files, the old one puts Files below the group. Folder
    // parts are decoded and ':' becomes '_'; '%3F' in the file name stays encoded.
    EXPECT_EQ(site(false)->localFilePath(address, QStringLiteral("/Old%20%26%20Rare/Sub:1/")).path(),
              root() + QStringLiteral("/Files/knitters/Old & Rare/Sub_1/What is this%3F.txt"));
    EXPECT_EQ(site(true)->localFilePath(address, QStringLiteral("/")).path(),
              root() + QStringLiteral("/knitters/Files/What is this%3F.txt"));
    // '%26amp%3B' decodes to '&amp;', which is then decoded again to '&'.
    EXPECT_EQ(site(false)->localFilePath(QStringLiteral("http://x/a/Tom%20%26amp%3B%20Jerry.avi"), QStringLiteral("/A/")).path(),
              root() + QStringLiteral("/Files/knitters/A/Tom & Jerry.avi"));
}

// Names from the pages, however hostile, end below the group's folder or are refused.
TEST_F(FilesLayout, HostileNamesStayBelowTheArchiveOrAreRefused)
{
    const QString below = root() + QStringLiteral("/Files/knitters/");
    const QString longName = QString(300, QLatin1Char('n')) + QStringLiteral(".pdf");
    // Folder segments that decode to '..' become '_', a decoded %2F splits a segment, and the
    // empty segment of '//' is dropped. File names decoding to a slash, a control character or
    // over 255 bytes are refused, as are folders with a tab or over 255 bytes.
    const struct {
        QString folder;
        QString file;
        QString landsAt; // empty: refused
    } cases[] = {
        {"/../", "a.pdf", below + "_/a.pdf"},
        {"/%2E%2E/%2E%2E/", "a.pdf", below + "_/_/a.pdf"},
        {"/..%2F..%2Fx/", "a.pdf", below + "_/_/x/a.pdf"},
        {"//etc/", "passwd.pdf", below + "etc/passwd.pdf"},
        {"/", "..", below + "_"},
        {"/", "%2E%2E%2Fx.pdf", ""},
        {"/", "..%2F..%2Fx.pdf", ""},
        {"/", "%2Fetc%2Fx.pdf", ""},
        {"/", "nul%00here.pdf", ""},
        {"/", "bell%07.pdf", ""},
        {"/", "line%0Abreak.pdf", ""},
        {"/tab%09folder/", "a.pdf", ""},
        {"/", longName, ""},
        {"/" + QString(300, QLatin1Char('d')) + "/", "a.pdf", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.folder + QStringLiteral(" | ") + c.file.left(40)).toStdString());
        const SafePath path = site(false)->localFilePath(QStringLiteral("http://f1.grp.yahoofs.com/v1/T/knitters/") + c.file, c.folder);
        if (c.landsAt.isEmpty()) {
            EXPECT_FALSE(path.isValid()) << path.path().toStdString();
            EXPECT_FALSE(path.error().isEmpty());
        } else {
            EXPECT_EQ(path.path(), c.landsAt);
        }
        // Any valid path must lie below the group's folder, whatever the row expects.
        if (path.isValid()) {
            EXPECT_TRUE(path.path().startsWith(below));
        }
    }
}

} // namespace
} // namespace brindle
