// Reading a Files folder page: which links are folders, which are files, and that a
// link is taken once per group.
#include "sections/files/files_site.h"

#include "unit/engine/engine_fakes.h"
#include "unit/engine/qt_print.h"

#include <gtest/gtest.h>

namespace brindle {
namespace {

const QString kTop = QStringLiteral("http://groups.yahoo.com/group/knitters/files/");
const QString kStore = QStringLiteral("http://f1.grp.yahoofs.com/v1/T/knitters/");

QString anchor(const QString &href)
{
    return QStringLiteral("<a href=\"%1\">x</a>\n").arg(href);
}

TEST(FilesSiteListing, FoldersFilesAndWhatIsLeftOut)
{
    test::FakePageAccess pages;
    pages.pages[kTop] = anchor("/group/knitters/files/?sort=name") + anchor("/group/knitters/files/")
        + anchor("/group/knitters/files/Patterns/") + anchor(kStore + "chart.pdf") + anchor(kStore + "chart.pdf")
        + anchor(kStore + "noextension") + anchor("/group/knitters/files/notes.doc")
        + anchor("/group/knitters/messages") + anchor("http://elsewhere.example/x.pdf")
        + anchor("/group/knitters/files/Patterns/");
    pages.pages[kTop + "Patterns/"] = anchor("/group/knitters/files/") + anchor("/group/knitters/files/Patterns/")
        + anchor("/group/knitters/files/Yarn/") + anchor(kStore + "chart.pdf") + anchor(kStore + "Patterns/sock.gif");
    FilesSite site(&pages, false, nullptr, {}, {}, QStringLiteral("knitters"));

    QStringList folders;
    QStringList files;
    ASSERT_TRUE(site.listFolder(QStringLiteral("/"), folders, files));
    EXPECT_EQ(folders, QStringList({kTop + "Patterns/"}));
    EXPECT_EQ(files, QStringList({kStore + "chart.pdf", kTop + "notes.doc"}));

    // The next page links the same folder and file again: neither is taken twice.
    ASSERT_TRUE(site.listFolder(QStringLiteral("/Patterns/"), folders, files));
    EXPECT_EQ(folders, QStringList({kTop + "Yarn/"}));
    EXPECT_EQ(files, QStringList({kStore + "Patterns/sock.gif"}));

    // A page that cannot be read leaves the lists alone.
    EXPECT_FALSE(site.listFolder(QStringLiteral("/Gone/"), folders, files));
    EXPECT_EQ(folders, QStringList({kTop + "Yarn/"}));
    EXPECT_EQ(pages.requests, QStringList({kTop, kTop + "Patterns/", kTop + "Gone/"}));
}

} // namespace
} // namespace brindle
