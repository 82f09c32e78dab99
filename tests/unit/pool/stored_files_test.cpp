// What a run that skips previously downloaded files counts as held: the record's line
// for the entry and a file of the recorded size below the group's folder, nothing less.
#include "pool/stored_files.h"

#include "platform/ini/ini_file.h"
#include "pool/pool_record.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

class StoredFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(group().path() + "/Album"));
        put("Album/a.jpg", "12345");
        put("b.jpg", "123");
    }

    SafePath group() const { return SafePath::below(m_dir.path(), {QStringLiteral("Photos"), QStringLiteral("g")}); }
    QString recordPath() const { return m_dir.path() + "/record.ini"; }

    void put(const QString &relative, const QByteArray &bytes) const
    {
        QFile file(group().path() + "/" + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Writes the record's lines the way the pools do.
    void record(const QList<RecordValue> &values) const
    {
        const PoolRecord writer(SafePath::below(m_dir.path(), {QStringLiteral("record.ini")}));
        ASSERT_TRUE(writer.write(values));
        ASSERT_TRUE(writer.flush());
    }

    QTemporaryDir m_dir;
};

TEST_F(StoredFilesTest, HeldOnlyWithTheRecordsLineAndAFileOfItsSize)
{
    const QString view = QStringLiteral("http://groups.yahoo.com/group/g/photos/album/1/pic/7/view?picmode=original&x=a b");
    record({StoredFiles::storedLine("Album", view, "Album/a.jpg", 5),
            StoredFiles::storedLine("/", "http://x/size", "b.jpg", 4),          // the file changed since
            StoredFiles::storedLine("/", "http://x/gone", "c.jpg", 1),          // the file went
            StoredFiles::storedLine("/", "http://x/out", "../../record.ini", 0), // outside the group
            StoredFiles::storedLine("/", "http://x/abs", "/etc/hostname", 0),
            StoredFiles::storedLine("/", "http://x/folder", "Album", 0),        // not a file
            {"/-Stored", "broken", "no size"}});
    const StoredFiles stored(recordPath(), group());
    const struct {
        const char *folder;
        QString address;
        bool held;
    } cases[] = {
        {"Album", view, true},
        {" Album ", view, true},  // folders are trimmed as the record's sections are
        {"/", view, false},       // another pool's folder
        {"Album", view + "&", false},
        {"/", "http://x/size", false},
        {"/", "http://x/gone", false},
        {"/", "http://x/out", false},
        {"/", "http://x/abs", false},
        {"/", "http://x/folder", false},
        {"/", "http://x/none", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stored.holds(QLatin1String(c.folder), PoolEntry{c.address, {}, {}}), c.held) << c.folder << " " << c.address.toStdString();

    // A link in the file's place is not the file.
    ASSERT_TRUE(QFile::remove(group().path() + "/Album/a.jpg"));
    ASSERT_TRUE(QFile::link(group().path() + "/b.jpg", group().path() + "/Album/a.jpg"));
    EXPECT_FALSE(stored.holds("Album", PoolEntry{view, {}, {}}));
}

TEST_F(StoredFilesTest, LeavingOutCountsAndKeepsTheOrder)
{
    record({StoredFiles::storedLine("/", "http://x/b", "b.jpg", 3)});
    QList<PoolEntry> entries = {{"http://x/a", {}, {}}, {"http://x/b", {}, {}}, {"http://x/c", {}, {}}};
    EXPECT_EQ(StoredFiles(recordPath(), group()).leaveOutHeld("/", entries), 1);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).address, "http://x/a");
    EXPECT_EQ(entries.at(1).address, "http://x/c");

    // No record, or no record object at all: nothing is held.
    QList<PoolEntry> again = {{"http://x/b", {}, {}}};
    EXPECT_EQ(StoredFiles(m_dir.path() + "/missing.ini", group()).leaveOutHeld("/", again), 0);
    EXPECT_EQ(StoredFiles().leaveOutHeld("/", again), 0);
    EXPECT_EQ(again.size(), 1);
}

// A path the record could not keep whole is never taken for another file.
TEST_F(StoredFilesTest, ACutPathIsNotHeld)
{
    // The record keeps 255 characters of "1 " + the path: a file of one byte lies
    // exactly where the cut path points.
    const QString folder = QString(200, QLatin1Char('a'));
    const QString path = folder + "/" + QString(100, QLatin1Char('b')) + ".jpg";
    ASSERT_TRUE(QDir().mkpath(group().path() + "/" + folder));
    put(path.left(253), "x");
    record({StoredFiles::storedLine("/", "http://x/long", path, 1)});
    EXPECT_FALSE(StoredFiles(recordPath(), group()).holds("/", PoolEntry{"http://x/long", {}, {}}));
}

} // namespace
} // namespace brindle
