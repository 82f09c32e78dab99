// What a run that skips previously downloaded messages counts as archived: message file
// names in every format and layout, and the record of numbers that hold no message.
#include "sections/messages/archived_messages.h"
#include "sections/messages/message_record.h"
#include "settings/store/settings_store.h"

#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

// Each case gives a file name, the format being archived, and the number archivedMessageNumber
// should read. The number is -1 when the name is not an archived message of that format.
TEST(ArchivedMessages, FileNamesOfEachFormat)
{
    const struct {
        const char *name;
        MessageFormat format;
        int number;
    } cases[] = {
        {"0001234.html", MessageFormat::Html, 1234},
        {"_01__05__2004_10_23_AM_0001234.html", MessageFormat::Html, 1234}, // date prefix
        {"___0000007.html", MessageFormat::Html, 7},                          // prefix of an undated page
        {"12345678.html", MessageFormat::Html, 12345678},                     // past seven digits
        {"0001234.eml", MessageFormat::OutlookExpress, 1234},
        {"0001234.eml", MessageFormat::Thunderbird, 1234},
        {"0001234.eml", MessageFormat::WindowsMail, 1234},
        {"0001234.msg", MessageFormat::OutlookMsg, 1234},
        {"0001234.eml", MessageFormat::Html, -1},                  // another format's file
        {"0001234.html", MessageFormat::OutlookExpress, -1},
        {"0001234.eml", MessageFormat::OutlookMsg, -1},            // the mail file alone is not the .msg
        {"001234.html", MessageFormat::Html, -1},                  // too short to be ours
        {"x0001234.html", MessageFormat::Html, -1},                // a prefix always ends with "_"
        {"0001234.html.part-a1B2c3", MessageFormat::Html, -1},     // an unfinished write
        {".0001234.html.part-a1B2c3", MessageFormat::Html, -1},
        {"0001234.HTML", MessageFormat::Html, -1},
        {"0000000.html", MessageFormat::Html, -1},
        {"index.html", MessageFormat::Html, -1},
    };
    // A name is seven zero-padded digits (or more past 9999999) plus the format's lower-case
    // extension, optionally after a prefix ending in "_". Zero never counts. For example,
    // "_01__05__2004_10_23_AM_0001234.html" under Html has a prefix ending in "_" and then seven
    // digits, giving 1234.
    for (const auto &c : cases)
        EXPECT_EQ(archivedMessageNumber(QString::fromLatin1(c.name), c.format), c.number) << c.name << " " << int(c.format);
}

TEST(ArchivedMessages, BothLayoutsCountAndEmptyOrHalfMessagesDoNot)
{
    QTemporaryDir root;
    // Deletes the layout setting so nothing carries over from an earlier test; files in both
    // layouts are expected to count either way.
    deleteSetting("OldFormat");
    // Creates the parent folders first. section('/', 0, -2) drops the last part, so
    // "Messages/g/0000001.html" gives "Messages/g".
    const auto put = [&](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(root.path() + "/" + path.section('/', 0, -2));
        QFile file(root.path() + "/" + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put("Messages/g/0000001.html", "one");
    put("g/Messages/0000002.html", "two");                        // the old layout
    put("Messages/g/_01__05__2004_10_23_AM_0000003.html", "three");
    put("Messages/g/0000004.html", "");                            // empty: not trusted
    put("Messages/g/0000005.eml", "five");
    put("Messages/g/0000005.msg", "five");
    put("Messages/g/0000006.eml", "six");                          // no .msg beside it
    // A folder named like a message file must not count.
    QDir().mkpath(root.path() + "/Messages/g/0000007.html");        // a folder of that name
    // A symbolic link to message 1 is made under number 8. No expected set holds 8, so links do
    // not count.
    ASSERT_TRUE(QFile::link(root.path() + "/Messages/g/0000001.html", root.path() + "/Messages/g/0000008.html"));

    const QString top = root.path() + "/";
    // Html counts 1, 2 from the old layout, and 3 with its date prefix. 4 is empty and 7 is a
    // folder.
    EXPECT_EQ(archivedMessages(top, "g", MessageFormat::Html), (QSet<int>{1, 2, 3}));
    // OutlookExpress counts every .eml, with or without a .msg beside it, so 5 and 6.
    EXPECT_EQ(archivedMessages(top, "g", MessageFormat::OutlookExpress), (QSet<int>{5, 6}));
    // OutlookMsg needs the .msg file, so only 5 counts.
    EXPECT_EQ(archivedMessages(top, "g", MessageFormat::OutlookMsg), QSet<int>{5});
    EXPECT_EQ(archivedMessages(top, "other", MessageFormat::Html), QSet<int>{});
    // A group name of ".." yields nothing rather than reading a folder above the root.
    EXPECT_EQ(archivedMessages(top, "..", MessageFormat::Html), QSet<int>{});
}

// Marks ranges of numbers that hold no message, checks that touching or overlapping ranges merge,
// and checks that a new object reads them back from the file.
TEST(MessageRecord, RangesJoinAndLastAcrossRuns)
{
    QTemporaryDir folder;
    // The Messages folder does not exist yet, so storing the first mark must also create it for
    // the reread below to succeed.
    const SafePath file = SafePath::below(folder.path(), {"Messages", "g.ini"});
    {
        MessageRecord record(file);
        EXPECT_FALSE(record.isAbsent(4));
        // True here, and false below for a record without a file, so the result tells whether the
        // mark was stored.
        EXPECT_TRUE(record.markAbsent(4, 4));
        EXPECT_TRUE(record.markAbsent(9, 11));
        EXPECT_TRUE(record.markAbsent(5, 6));   // touches 4..4
        EXPECT_TRUE(record.markAbsent(8, 8));   // touches 9..11
        EXPECT_TRUE(record.markAbsent(10, 10)); // inside
        EXPECT_TRUE(record.markAbsent(3, 2));   // no range: nothing changes
        // By now 4..4 and 5..6 merged into 4..6, and 8..8 and 9..11 into 8..11. The mark 10 added
        // nothing, and the reversed 3..2 was ignored.
        EXPECT_EQ(record.absentRanges(), (std::map<int, int>{{4, 6}, {8, 11}}));
        EXPECT_TRUE(record.markAbsent(7, 7));
        // 7 touches both ranges, so they join into 4..11.
        EXPECT_EQ(record.absentRanges(), (std::map<int, int>{{4, 11}}));
        EXPECT_TRUE(record.markAbsent(20, 30));
    }
    // A new record reads the file after the first one went out of scope.
    const MessageRecord again(file);
    EXPECT_EQ(again.absentRanges(), (std::map<int, int>{{4, 11}, {20, 30}}));
    for (const int n : {4, 11, 20, 25, 30})
        EXPECT_TRUE(again.isAbsent(n)) << n;
    // Numbers just outside each range are not absent, and neither are 0 and -1.
    for (const int n : {3, 12, 19, 31, 0, -1})
        EXPECT_FALSE(again.isAbsent(n)) << n;
}

// Damaged lines are dropped on load and the rest are kept. A record built without a file still
// answers for marks made on it.
TEST(MessageRecord, DamagedLinesAreLeftOutAndNoFileKeepsNothing)
{
    QTemporaryDir folder;
    QFile damaged(folder.path() + "/g.ini");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Only 4=9 and 40=41 load. x and abc are not numbers, 20=15 ends before it starts, and -3=2 is
    // dropped as well.
    damaged.write("[Absent]\n4=9\nx=12\n20=15\n-3=2\n30=abc\n40=41\n");
    damaged.close();
    const MessageRecord record(SafePath::below(folder.path(), {"g.ini"}));
    EXPECT_EQ(record.absentRanges(), (std::map<int, int>{{4, 9}, {40, 41}}));

    // Built without a file, so marks live only in this object.
    MessageRecord none;
    EXPECT_FALSE(none.markAbsent(1, 2)); // known for this run only
    EXPECT_TRUE(none.isAbsent(2));
}

} // namespace
} // namespace brindle
