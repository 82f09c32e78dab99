// The archive window's browser keeps to the archive: which addresses count as the
// archive's own files.
#include "support/test_env.h"
#include "ui/archive_page.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace brindle::test {
namespace {

TEST(ArchivePageTest, OnlyFilesBelowTheArchiveAreItsOwn)
{
    // Both folders sit under the test's temporary home; "outside" is a sibling of the archive
    // root.
    const QString root = temporaryHome() + QStringLiteral("archive-page/archive");
    const QString outside = temporaryHome() + QStringLiteral("archive-page/outside");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/.brindle/pages/g1")));
    ASSERT_TRUE(QDir().mkpath(outside));
    // Two symbolic links are made: leads-out points from inside the archive to the outside folder,
    // and leads-in points from outside to the archive's .brindle folder. Their results are not
    // checked.
    QFile::link(outside, root + QStringLiteral("/leads-out"));
    QFile::link(root + QStringLiteral("/.brindle"), outside + QStringLiteral("/leads-in"));

    struct Case {
        QUrl address;
        bool own;
    };
    // A path with "/../" leaves the root even though it begins with it. "-other" shares the root
    // as a string prefix but is a sibling folder. A link is judged by where it resolves, not where
    // it sits. Other schemes and unrelated file paths are never the archive's own.
    const Case cases[] = {
        {QUrl::fromLocalFile(root + QStringLiteral("/index.html")), true},
        {QUrl::fromLocalFile(root + QStringLiteral("/.brindle/pages/g1/thread.html")), true},
        {QUrl(QUrl::fromLocalFile(root + QStringLiteral("/.brindle/pages/g1/thread.html")).toString() + "#t=1&m=2"), true},
        {QUrl::fromLocalFile(root + QStringLiteral("/Messages/g1/12.eml")), false}, // folder does not exist
        {QUrl::fromLocalFile(root + QStringLiteral("/../outside/secret.txt")), false},
        {QUrl::fromLocalFile(root + QStringLiteral("/leads-out/secret.txt")), false},
        {QUrl::fromLocalFile(outside + QStringLiteral("/leads-in/pages")), true}, // resolves into the archive
        {QUrl::fromLocalFile(root + QStringLiteral("-other/index.html")), false},
        {QUrl(QStringLiteral("http://groups.yahoo.com/")), false},
        {QUrl(QStringLiteral("file:///etc/passwd")), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isArchiveAddress(c.address, root), c.own) << c.address.toString().toStdString();
}

} // namespace
} // namespace brindle::test
