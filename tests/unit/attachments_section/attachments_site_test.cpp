// The Attachments pages as the site model reads them, the names it derives, and the
// item's search for the stored file on a view page.
#include "pool/pool_kind.h"
#include "sections/attachments/attachment_names.h"
#include "sections/attachments/attachments_pool_kind.h"
#include "sections/attachments/attachments_site.h"
#include "settings/options/download_options.h"
#include "settings/store/archive_layout.h"

#include "support/fake_file_transfer.h"
#include "support/log_capture.h"
#include "unit/engine/engine_fakes.h"
#include "unit/engine/qt_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace brindle {
namespace {

// kImage is the prefix of stored attachment files; an item's id follows it as the first path
// segment.
const QString kGroup = QStringLiteral("quilters");
const QString kStart = QStringLiteral("http://groups.yahoo.com/group/quilters/attachments/folder/0/list?mode=list");
const QString kImage = QStringLiteral("http://xa.yimg.com/kq/groups/77/or/");

// One link per line; the text defaults to "x" where only the href matters.
QString anchor(const QString &href, const QString &text = QStringLiteral("x"))
{
    return QStringLiteral("<a href=\"%1\">%2</a>\n").arg(href, text);
}

TEST(AttachmentsSiteRules, StartPlusCountOfThePagingLinks)
{
    // No page access is needed for these URL-only rules.
    AttachmentsSite site(nullptr, false, nullptr, {}, {}, kGroup);
    // start plus count: 41+20 = 61. The keys match in any case, and a count that is not a number
    // adds 0, giving 5.
    EXPECT_EQ(AttachmentsSite::startPlusCount(QStringLiteral("http://h/x?mode=list&start=41&count=20")), 61);
    EXPECT_EQ(AttachmentsSite::startPlusCount(QStringLiteral("http://h/x?START=5&Count=abc&x=9")), 5);
    EXPECT_EQ(AttachmentsSite::startPlusCount(QStringLiteral("http://h/x")), 0);
    const QString base = QStringLiteral("http://groups.yahoo.com/group/quilters/attachments/folder/0/list?mode=list");
    // 101 comes from start=81&count=20; the other group's 900+1 and the messages link's 500+1 are
    // not counted, because only this group's attachment listing qualifies.
    EXPECT_EQ(site.entryCount({base + "&start=41&count=20", base + "&start=81&count=20",
                               QStringLiteral("http://groups.yahoo.com/group/other/attachments/folder/0/list?start=900&count=1"),
                               QStringLiteral("http://groups.yahoo.com/group/quilters/messages?start=500&count=1")}),
              101);
    EXPECT_EQ(site.entryCount({QStringLiteral("http://groups.yahoo.com/group/quilters/")}), 0);
    EXPECT_EQ(site.allFoldersUrl(101), QStringLiteral("http://groups.yahoo.com/group/quilters/attachments/folder/0/list?mode=list&count=101"));
}

TEST(AttachmentsSiteRules, AStartPageWithoutPagingAsksForEverything)
{
    test::FakePageAccess pages;
    pages.pages[kStart] = anchor("/group/quilters/attachments/folder/0/item/5/view", "a.pdf");
    const QString all = QStringLiteral("http://groups.yahoo.com/group/quilters/attachments/folder/0/list?mode=list&count=300000");
    // The fake serves the same links for the all-entries URL, so the list comes from that second
    // request.
    pages.pages[all] = pages.pages[kStart];
    AttachmentsSite site(&pages, false, nullptr, {}, {}, kGroup);
    QStringList links;
    QString page;
    ASSERT_TRUE(site.getFolders(links, page));
    // With no paging links on the start page, getFolders asks again with count=300000 to get every
    // entry on one page.
    EXPECT_EQ(pages.requests, QStringList({kStart, all}));
    EXPECT_EQ(links, QStringList({"http://groups.yahoo.com/group/quilters/attachments/folder/0/item/5/view"}));
}

TEST(AttachmentsSiteRules, FoldersAttachmentsCaptionsAndIds)
{
    const QString folderLink = QStringLiteral("/group/quilters/attachments/folder/1001/item/list");
    // The HTML mixes a subfolder link with an entity in its caption, the root folder's list link,
    // a link to another section, item 5001 twice (the second with a query), a blank caption for
    // 5002 and another group's item.
    const QString html = anchor(folderLink, "Patterns &amp; Charts") + anchor("/group/quilters/attachments/folder/0/item/list", "List")
        + anchor("/group/quilters/photos/item/list?mode=photos", "Photos")
        + anchor("/group/quilters/attachments/folder/0/item/5001/view", "star block.pdf")
        + anchor("/group/quilters/attachments/folder/0/item/5001/view?x=1", "again.pdf")
        + anchor("/group/quilters/attachments/folder/0/item/5002/view", " ")
        + anchor("/group/other/attachments/folder/0/item/9/view", "elsewhere.pdf");
    AttachmentsSite site(nullptr, false, nullptr, {}, {}, kGroup);
    const QStringList links = site.absoluteLinks(html, QString(), QString());
    AttachmentList attachments;
    FolderList folders;
    // true also collects subfolders; the root folder list link and the other section's link do not
    // count as folders.
    site.getFileList(true, links, html, attachments, folders);
    ASSERT_EQ(folders.urls.size(), 1);
    EXPECT_TRUE(folders.urls.first().startsWith(
        QStringLiteral("http://groups.yahoo.com/group/quilters/attachments/folder/1001/item/list?mode=list&order=ordinal&count=")));
    const int count = folders.urls.first().section(QLatin1Char('='), -1).toInt();
    EXPECT_GE(count, 3000);
    // The count is only bounded here, not fixed.
    EXPECT_LE(count, 39999);
    EXPECT_EQ(folders.names, QStringList({"Patterns & Charts"}));
    const QString view = QStringLiteral("?picmode=original&mode=list&order=ordinal&start=1&dir=asc");
    EXPECT_EQ(attachments.pageUrls,
              QStringList({"http://groups.yahoo.com/group/quilters/attachments/folder/0/item/5001/view" + view,
                           "http://groups.yahoo.com/group/quilters/attachments/folder/0/item/5002/view" + view}));
    // A blank caption gets the name TempFileName.txt; the second 5001 link is dropped and the
    // first caption kept, and the other group's item is skipped.
    EXPECT_EQ(attachments.fileNames, QStringList({"star block.pdf", "TempFileName.txt"}));
    EXPECT_EQ(attachments.ids, QStringList({"5001", "5002"}));

    // Folder pages are read for their attachments only.
    AttachmentList more;
    FolderList none;
    // false leaves folders alone; the attachments are still found.
    site.getFileList(false, links, html, more, none);
    EXPECT_TRUE(none.urls.isEmpty());
    EXPECT_EQ(more.size(), 2);
}

TEST(AttachmentsSiteRules, AFolderThatCannotBeReadAddsNothing)
{
    test::FakePageAccess pages;
    AttachmentsSite site(&pages, false, nullptr, {}, {}, kGroup);
    FolderList folders{{QStringLiteral("http://groups.yahoo.com/group/quilters/attachments/folder/1/item/list?count=5000")},
                       {QStringLiteral("Gone")}};
    QString referrer;
    QString page = QStringLiteral("<html>the start page</html>");
    QStringList links = {QStringLiteral("http://groups.yahoo.com/group/quilters/attachments/folder/0/item/1/view")};
    // The fake serves nothing, so the folder page fails: links and page are cleared and the
    // referrer becomes the folder's URL, so the old start page's links are not reused.
    EXPECT_EQ(site.openFolder(0, referrer, page, folders, links), DownloadStatus::Error);
    EXPECT_TRUE(links.isEmpty());
    EXPECT_TRUE(page.isEmpty());
    EXPECT_EQ(referrer, folders.urls.first());
    // An index past the last folder reports Completed.
    EXPECT_EQ(site.openFolder(1, referrer, page, folders, links), DownloadStatus::Completed);
}

TEST(AttachmentNames, TablesKeysAndPlaces)
{
    // fixAttachName decodes entities in any case (&AMP;), percent-encodes < > * ?, and turns : and
    // / into _.
    EXPECT_EQ(fixAttachName(QStringLiteral("a&AMP;b &quot;c&quot; <d>:e/f*g?h")), QStringLiteral("a&b \"c\" %3Cd%3E_e_f%2Ag%3Fh"));
    EXPECT_EQ(properAttachName(QStringLiteral(" we|ird^\".. name. .pdf")), QStringLiteral("we!ird___ name.pdf"));
    // A run of dots before the extension leaves one: "trailing..txt" gives "trailing.txt".
    EXPECT_EQ(properAttachName(QStringLiteral("trailing..txt")), QStringLiteral("trailing.txt"));
    EXPECT_EQ(attachRecordKey(QStringLiteral("5002"), QStringLiteral("TempFileName.txt")), QStringLiteral("5002-TempFileName"));
    // The key is id, dash, and name without its last extension only: a.tar.gz gives "7-a.tar".
    EXPECT_EQ(attachRecordKey(QStringLiteral("7"), QStringLiteral("a.tar.gz")), QStringLiteral("7-a.tar"));

    QTemporaryDir root;
    AttachmentsSite site(nullptr, false, nullptr, {}, {}, kGroup);
    site.setArchiveFolder(archiveFolder(root.path(), Section::Attachments, kGroup, false));
    const QString below = root.path() + QStringLiteral("/Attachments/quilters/");
    // "/" is the group's top folder; folder names are kept as subpaths, ':' becomes '_', and each
    // ".." segment becomes "_".
    EXPECT_EQ(site.localPath(QStringLiteral("a.pdf"), QStringLiteral("/")).path(), below + "a.pdf");
    EXPECT_EQ(site.localPath(QStringLiteral("a.pdf"), QStringLiteral("A:B")).path(), below + "A_B/a.pdf");
    EXPECT_EQ(site.localPath(QStringLiteral("a.pdf"), QStringLiteral("Trips/2005")).path(), below + "Trips/2005/a.pdf");
    EXPECT_EQ(site.localPath(QStringLiteral("a.pdf"), QStringLiteral("../../x")).path(), below + "_/_/x/a.pdf");
    const SafePath hostile = site.localPath(QStringLiteral("../../etc/passwd"), QStringLiteral("/"));
    ASSERT_TRUE(hostile.isValid());
    EXPECT_TRUE(hostile.path().startsWith(below));
    // A name full of ".." and slashes still lands directly in the group folder, with no slash left
    // after it.
    EXPECT_FALSE(hostile.path().mid(below.size()).contains(QLatin1Char('/')));
    // A name holding a NUL character or one 304 characters long gives no valid path at all.
    EXPECT_FALSE(site.localPath(QStringLiteral("nul\0x.pdf"), QStringLiteral("/")).isValid());
    EXPECT_FALSE(site.localPath(QString(300, QLatin1Char('n')) + ".pdf", QStringLiteral("/")).isValid());
    // With the last argument true, the layout puts the group folder before the section folder.
    site.setArchiveFolder(archiveFolder(root.path(), Section::Attachments, kGroup, true));
    EXPECT_EQ(site.localPath(QStringLiteral("a.pdf"), QStringLiteral("F")).path(),
              root.path() + QStringLiteral("/quilters/Attachments/F/a.pdf"));
}

class AttachmentItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_site = std::make_unique<AttachmentsSite>(nullptr, false, nullptr, QString(), QString(), kGroup);
        m_site->setArchiveFolder(archiveFolder(m_root.path(), Section::Attachments, kGroup, false));
        m_options.ignoreViewer = true;
    }
    ItemResult fetch(const QString &id, const QString &listed, const QString &viewHtml)
    {
        const QString view = QStringLiteral("http://groups.yahoo.com/group/quilters/attachments/folder/0/item/%1/view?picmode=original").arg(id);
        // Each fetch serves the given view page at the item's view URL, then runs the pool kind on
        // that one entry with "/" as folder and a fixed referrer.
        m_transfer.serve(view, viewHtml.toUtf8());
        const AttachmentsPoolKind kind(*m_site, QStringLiteral("/"), QStringLiteral("http://referrer/"), m_transfer, m_options, {});
        return kind.fetch(PoolEntry{view, listed, id});
    }
    QString stored(const QString &name) const { return m_root.path() + QStringLiteral("/Attachments/quilters/") + name; }

    QTemporaryDir m_root;
    std::unique_ptr<AttachmentsSite> m_site;
    DownloadOptions m_options;
    test::FakeFileTransfer m_transfer;
};

TEST_F(AttachmentItem, IdOfViewPages)
{
    EXPECT_EQ(AttachmentsPoolKind::attachId(QStringLiteral("http://h/group/g/attachments/folder/3/item/42/view?x")), QStringLiteral("42"));
    EXPECT_EQ(AttachmentsPoolKind::attachId(QStringLiteral("http://h/group/g/photos/PIC/99/item/5/view")), QStringLiteral("99"));
    EXPECT_EQ(AttachmentsPoolKind::attachId(QStringLiteral("http://h/group/g/view")), QString());
}

TEST_F(AttachmentItem, FileOfTheViewPageIsStoredUnderItsOwnName)
{
    m_transfer.serve(kImage + "5002/name/chart%20one.gif", QByteArray("GIF89a"));
    const ItemResult result = fetch(QStringLiteral("5002"), QStringLiteral("TempFileName.txt"),
                                    "<img src=\"http://l.yimg.com/logo.gif\"><img src=\"" + kImage + "9/name/other.gif\">"
                                    "<img src=\"" + kImage + "5002/name/chart%20one.gif\">");
    EXPECT_EQ(result.status, DownloadStatus::Ok);
    // The record key is built from the listed name, while the file itself is stored under the name
    // from the picture URL, with %20 decoded.
    EXPECT_EQ(result.recordKey, QStringLiteral("5002-TempFileName"));
    QFile file(stored(QStringLiteral("chart one.gif")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("GIF89a"));
    // The view page was asked for with the listing page as referrer, the file with the view page.
    EXPECT_EQ(m_transfer.referrers().first(), QStringLiteral("http://referrer/"));
}

TEST_F(AttachmentItem, StatusesOfTheFileAnswer)
{
    m_transfer.serve(kImage + "1/name/blocked.pdf", test::FakeFileTransfer::File{"", 403});
    m_transfer.serve(kImage + "2/name/gone.pdf", test::FakeFileTransfer::File{"", 404});
    m_transfer.serve(kImage + "3/name/broken.pdf", test::FakeFileTransfer::File{"", 500});
    // 403 maps to Blocked and 404 to NotAvailable; any other failure is Error, with the HTTP code
    // kept in errorCode.
    EXPECT_EQ(fetch("1", "blocked.pdf", "<img src=\"" + kImage + "1/name/blocked.pdf\">").status, DownloadStatus::Blocked);
    EXPECT_EQ(fetch("2", "gone.pdf", "<img src=\"" + kImage + "2/name/gone.pdf\">").status, DownloadStatus::NotAvailable);
    const ItemResult broken = fetch("3", "broken.pdf", "<img src=\"" + kImage + "3/name/broken.pdf\">");
    EXPECT_EQ(broken.status, DownloadStatus::Error);
    EXPECT_EQ(broken.errorCode, 500);
    // A failed answer leaves no file behind.
    EXPECT_FALSE(QFile::exists(stored(QStringLiteral("blocked.pdf"))));
    EXPECT_FALSE(QFile::exists(stored(QStringLiteral("gone.pdf"))));
}

// A view page without the attachment's picture: nothing of the attachment can be
// stored, so nothing is (no page of another site in its place) and the item fails.
TEST_F(AttachmentItem, NoPictureOfTheAttachmentEndsErrorAndStoresNothing)
{
    test::LogCapture logs;
    EXPECT_EQ(fetch("4", "notes.pdf", "<img src=\"http://l.yimg.com/logo.gif\"><img src=\"" + kImage + "9/name/x.gif\">").status,
              DownloadStatus::Error);
    EXPECT_EQ(fetch("5", "notes2.pdf", "<html>no pictures at all</html>").status, DownloadStatus::Error);
    // The message is logged once in all across both fetches.
    EXPECT_EQ(logs.count(QStringLiteral("Unable to Find a Link....")), 1);
    // No file was requested at all, since neither page had a picture of its item.
    EXPECT_EQ(m_transfer.calls().filter(QStringLiteral("GET ")).size(), 0);
    EXPECT_FALSE(QDir(m_root.path()).exists(QStringLiteral("Attachments/quilters/notes.pdf")));
}

} // namespace
} // namespace brindle
