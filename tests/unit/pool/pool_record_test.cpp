// The pools' record files: sizes, cut names, and concurrent writers that lose nothing.
#include "pool/pool_record.h"

#include "platform/ini/ini_file.h"
#include "settings/store/data_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace brindle {
namespace {

class PoolRecordTest : public ::testing::Test {
protected:
    // The fresh temporary folder has no "deep" folder, so the record must create it for flush and
    // the later read to succeed.
    SafePath file() const { return SafePath::below(m_dir.path(), {QStringLiteral("deep"), QStringLiteral("group.ini")}); }
    QTemporaryDir m_dir;
};

TEST_F(PoolRecordTest, SizesLiveInTheFolderSizeSection)
{
    const PoolRecord record(file());
    // Sizes go to a section named after the folder plus "-Size", while markDone writes "Y" under
    // the folder itself. The padded " /Docs/ " is trimmed to the same section, and a stored size
    // of -1 reads back like one never stored.
    EXPECT_EQ(record.storedSize(QStringLiteral("/Docs/"), QStringLiteral("a.pdf")), -1);
    ASSERT_TRUE(record.storeSize(QStringLiteral(" /Docs/ "), QStringLiteral("a.pdf"), 5000000000LL));
    ASSERT_TRUE(record.storeSize(QStringLiteral("/Docs/"), QStringLiteral("b.pdf"), -1));
    ASSERT_TRUE(record.markDone({{QStringLiteral("/Docs/"), QStringLiteral("a.pdf"), {}}}));
    EXPECT_EQ(record.storedSize(QStringLiteral("/Docs/"), QStringLiteral("a.pdf")), 5000000000LL);
    EXPECT_EQ(record.storedSize(QStringLiteral("/Docs/"), QStringLiteral("b.pdf")), -1);

    ASSERT_TRUE(record.flush());
    const IniFile ini(record.path());
    // Sections appear in the order they were first written, so the size section comes before the
    // done section.
    EXPECT_EQ(ini.sections(), QStringList({"/Docs/-Size", "/Docs/"}));
    EXPECT_EQ(ini.readString(QStringLiteral("/Docs/"), QStringLiteral("a.pdf"), {}), QStringLiteral("Y"));
}

TEST_F(PoolRecordTest, NamesAreCutAt255Characters)
{
    const PoolRecord record(file());
    // The section is 302 characters and the key 304; each is cut to its first 255.
    const QString section = QStringLiteral("/") + QString(300, QLatin1Char('s')) + QStringLiteral("/");
    const QString key = QString(300, QLatin1Char('k')) + QStringLiteral(".pdf");
    ASSERT_TRUE(record.markDone({{section, key, {}}}));
    ASSERT_TRUE(record.flush());
    const IniFile ini(record.path());
    ASSERT_EQ(ini.sections().size(), 1);
    EXPECT_EQ(ini.sections().first(), section.left(255));
    EXPECT_EQ(ini.keys(section.left(255)), QStringList({key.left(255)}));
}

// Nine items store their sizes at once, each store rewriting the file: none is lost.
TEST_F(PoolRecordTest, ConcurrentWritesLoseNoEntry)
{
    // Nine threads of 25 stores make 225 distinct keys, each with the value t*100+i. For example,
    // thread 3, item 7 stores "f3-7" as 307, so any lost rewrite shows as a missing or wrong key.
    const PoolRecord record(file());
    std::vector<std::thread> threads;
    for (int t = 0; t < 9; ++t) {
        threads.emplace_back([&record, t] {
            for (int i = 0; i < 25; ++i)
                record.storeSize(QStringLiteral("/"), QStringLiteral("f%1-%2").arg(t).arg(i), t * 100 + i);
        });
    }
    for (std::thread &t : threads)
        t.join();
    ASSERT_TRUE(record.flush());
    const IniFile ini(record.path());
    for (int t = 0; t < 9; ++t)
        for (int i = 0; i < 25; ++i)
            ASSERT_EQ(ini.readString(QStringLiteral("/-Size"), QStringLiteral("f%1-%2").arg(t).arg(i), {}),
                      QString::number(t * 100 + i));
}

// Another record of the same file shares its writer: what one queued, the other reads,
// and both end up in the file when the last one lets go.
TEST_F(PoolRecordTest, RecordsOfOneFileShareTheirWriter)
{
    {
        const PoolRecord first(file());
        const PoolRecord second(file());
        first.storeSize(QStringLiteral("/"), QStringLiteral("a"), 1);
        second.storeSize(QStringLiteral("/"), QStringLiteral("b"), 2);
        // The second record already reads the size the first one queued, with no flush in between.
        EXPECT_EQ(second.storedSize(QStringLiteral("/"), QStringLiteral("a")), 1);
    }
    // Both records were destroyed at the end of the block, which is when the shared writer puts
    // their entries into the file.
    const IniFile ini(file().path());
    EXPECT_EQ(ini.keys(QStringLiteral("/-Size")), QStringList({"a", "b"}));
}

TEST_F(PoolRecordTest, RefusedRecordWritesNothing)
{
    // A record for Section::Info is refused: stores and flush fail and reads give -1.
    // Section::Files gets the same path that sectionRecordFile gives.
    const PoolRecord none = PoolRecord::forGroup(Section::Info, QStringLiteral("u"), QStringLiteral("g"));
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none.storeSize(QStringLiteral("/"), QStringLiteral("a"), 1));
    EXPECT_FALSE(none.flush());
    EXPECT_EQ(none.storedSize(QStringLiteral("/"), QStringLiteral("a")), -1);
    const PoolRecord files = PoolRecord::forGroup(Section::Files, QStringLiteral("u"), QStringLiteral("g"));
    EXPECT_EQ(files.path(), sectionRecordFile(Section::Files, QStringLiteral("u"), QStringLiteral("g")).path());
}

} // namespace
} // namespace brindle
