// The archive index's view of Group Info: the files the section writes, read back into
// the group page (escaped, links as a tree, polls as bars, events by date, first table
// rows) and the search of link titles and descriptions, in both archive layouts.
#include "archive/archive_indexer.h"
#include "archive/archive_scan.h"
#include "archive/archive_search.h"
#include "archive/group_info.h"
#include "sections/info/info_files.h"
#include "support/archive_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace brindle {
namespace {

using namespace brindle::info;

// A group's Group Info as the section writes it, below folder.
void writeInfo(const QString &folder, const QString &linkTitle)
{
    using test::writeBytes;
    // Each file is written by the section's own writers, so the test reads back exactly what the
    // section produces. The about text carries markup that must come out escaped.
    GroupAbout about{{{"Members", "12"}, {"Founded", "Mar 3, 2001"}}, "Valve radios.\n<b>Not bold</b>", true};
    ASSERT_TRUE(writeBytes(folder + "/about.json", aboutJson(about)));
    LinkFolder top;
    top.links.append({linkTitle, "http://manuals.example/90.pdf", "Philco cathedral schematic", "ed", "Feb 2, 2003", QDate(2003, 2, 2)});
    // The page must not turn this javascript: address into a link.
    top.links.append({"Sneaky", "javascript:alert(1)", "", "", "", {}});
    top.folders.append({"Suppliers", {{"Cap kits", "https://capkits.example/", "Per model", "", "", {}}}, {}});
    ASSERT_TRUE(writeBytes(folder + "/links.json", linksJson(top)));
    ASSERT_TRUE(writeBytes(folder + "/links.html", bookmarkFile(top, "links")));
    Poll poll;
    poll.question = "Which era?";
    // One choice has a number and text, and the other has text only ("many"), which the page shows
    // in the number column.
    poll.choices = {{"1930s", 11, "11"}, {"Post-war", std::nullopt, "many"}};
    ASSERT_TRUE(writeBytes(folder + "/polls.json", pollsJson({poll})));
    CalendarEvent late;
    late.title = "Swap meet";
    late.date = QDate(2005, 5, 15);
    late.start = QTime(10, 0);
    late.end = QTime(16, 0);
    late.zone = "Europe/London";
    // This event is written after the later one, so the reader has to sort the events by date.
    CalendarEvent early;
    early.title = "Anniversary";
    early.date = QDate(2005, 3, 3);
    early.allDay = true;
    early.repeat = {Frequency::Yearly, 1, 0};
    ASSERT_TRUE(writeBytes(folder + "/calendar.ics", calendarFile({late, early}, "g@test")));
    QList<QStringList> rows{{"Tube", "Notes"}};
    // There are fifteen data rows below a header. Each note holds a newline, a comma and quotes,
    // so the CSV has to quote its fields.
    for (int i = 0; i < 15; ++i)
        rows.append({QStringLiteral("T%1").arg(i), QStringLiteral("line one\nline, two \"%1\"").arg(i)});
    ASSERT_TRUE(writeBytes(folder + "/database/Tube substitutes.csv", csvTable(rows)));
}

TEST(GroupInfoIndex, CsvReadsQuotedFieldsAndCountsEveryRow)
{
    qsizetype count = 0;
    // Quoted fields keep their commas, doubled quotes and CRLF. Only 2 rows come back, while count
    // reports all 3, including "last,row".
    const QList<QStringList> rows = readCsv("a,\"b,\"\"c\"\"\"\r\n\"x\r\ny\",\r\nlast,row", 2, &count);
    EXPECT_EQ(rows, (QList<QStringList>{{"a", "b,\"c\""}, {"x\r\ny", ""}}));
    EXPECT_EQ(count, 3);
    // Empty input gives no rows.
    EXPECT_TRUE(readCsv("", 5).isEmpty());
}

TEST(GroupInfoIndex, GroupPageShowsEveryKindEscaped)
{
    // The same files are written in both layouts, Info/GROUP and GROUP/Info.
    for (const bool oldLayout : {false, true}) {
        SCOPED_TRACE(oldLayout ? "GROUP/Info" : "Info/GROUP");
        QTemporaryDir root;
        writeInfo(root.path() + (oldLayout ? "/Radio/Info" : "/Info/Radio"), "<script>alert(1)</script> Philco 90");
        QString error;
        const auto scan = ArchiveScan::read(root.path(), &error);
        ASSERT_TRUE(scan) << error.toStdString();
        const GroupInfoListing info = readGroupInfo(scan->root(), *scan->group("Radio"));
        EXPECT_TRUE(info.problems.isEmpty()) << info.problems.join("; ").toStdString();
        // There are three links: two at the top and one in the Suppliers folder, which is listed
        // last.
        ASSERT_EQ(info.linkList.size(), 3);
        EXPECT_EQ(info.linkList.at(2).folder, "Suppliers");
        ASSERT_EQ(info.events.size(), 2);
        EXPECT_EQ(info.events.at(0).title, "Anniversary"); // by date
        EXPECT_EQ(info.events.at(0).repeats, "every year");
        EXPECT_EQ(info.events.at(1).time, "10:00 - 16:00 Europe/London");
        ASSERT_EQ(info.tables.size(), 1);
        EXPECT_EQ(info.tables.at(0).rowCount, 15);
        // rowCount counts all 15 data rows, while rows keeps only the header and kShownTableRows
        // rows.
        EXPECT_EQ(info.tables.at(0).rows.size(), kShownTableRows + 1);

        // The prefix makes file links relative to the archive root as seen from a group page.
        const QString html = groupInfoSections(info, "../../../");
        EXPECT_FALSE(html.contains("<script>"));
        EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt; Philco 90"));
        EXPECT_TRUE(html.contains("Valve radios.<br>&lt;b&gt;Not bold&lt;/b&gt;"));
        EXPECT_FALSE(html.contains("href=\"javascript:")) << "only web addresses are linked";
        EXPECT_TRUE(html.contains("<li class=\"folder\"><span>Suppliers/</span>"));
        EXPECT_TRUE(html.contains("<meter min=\"0\" max=\"11\" value=\"11\"></meter>"));
        EXPECT_TRUE(html.contains("<td class=\"number\">many</td>"));
        // The space in the table's file name appears as %20, and the link text gives the full row
        // count.
        EXPECT_TRUE(html.contains("database/Tube%20substitutes.csv\">Tube substitutes.csv</a> \u00b7 15 rows"));
        EXPECT_TRUE(html.contains("<td>line one\nline, two &quot;9&quot;</td>"));
        // Together with the previous check, T9 appears and T10 does not, so the shown rows stop at
        // the tenth data row.
        EXPECT_FALSE(html.contains("\"10&quot;")) << "only the first rows";
    }
}

TEST(GroupInfoIndex, SearchFindsLinkTitlesAndDescriptionsAndForgetsOldOnes)
{
    QTemporaryDir root;
    writeInfo(root.path() + "/Info/Radio", "Philco 90 schematic");
    ASSERT_TRUE(ArchiveIndexer(root.path()).update().ok);
    // Reads the page again on each call, so each check sees what the latest update wrote.
    const auto page = [&] {
        QFile file(root.path() + "/.brindle/pages/Radio/index.html");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(page().contains("<a href=\"#info\">Group Info</a>"));
    {
        QString error;
        const auto search = ArchiveSearch::open(root.path(), &error);
        ASSERT_TRUE(search) << error.toStdString();
        // The title is matched without regard to case.
        const QList<LinkHit> byTitle = search->findLinks("philco", {}, 0, &error);
        ASSERT_EQ(byTitle.size(), 1);
        EXPECT_EQ(byTitle.at(0).address, "http://manuals.example/90.pdf");
        EXPECT_EQ(byTitle.at(0).group, "Radio");
        // The phrase comes from the Suppliers link's description, and the group name matches in
        // any case.
        EXPECT_EQ(search->findLinks("\"per model\"", "radio", 0, &error).size(), 1) << "descriptions, any case of group";
        EXPECT_TRUE(search->findLinks("per", "Other", 0, &error).isEmpty());
    }
    // The files are rewritten with a new first title. The next update must replace the link rows,
    // not add to them.
    writeInfo(root.path() + "/Info/Radio", "Zenith notes");
    ASSERT_TRUE(ArchiveIndexer(root.path()).update().ok);
    QString error;
    const auto search = ArchiveSearch::open(root.path(), &error);
    // The first link's description still says Philco, so one hit remains.
    EXPECT_TRUE(search->findLinks("philco", {}, 0, &error).size() == 1) << "the description still says Philco";
    EXPECT_EQ(search->findLinks("zenith", {}, 0, &error).size(), 1);
    // "schematic" was in the old title and is still in the description. Exactly one hit shows that
    // the rows from the earlier index are gone.
    EXPECT_EQ(search->findLinks("schematic", {}, 0, &error).size(), 1) << "no rows of the earlier index left";
}

TEST(GroupInfoIndex, SearchIndexOfAnEarlierVersionIsMadeAnew)
{
    QTemporaryDir root;
    writeInfo(root.path() + "/Info/Radio", "Philco 90");
    ASSERT_TRUE(QDir().mkpath(root.path() + "/.brindle"));
    // Writes a database with an older user_version and an unrelated groups table where the indexer
    // keeps its search index. The update must still succeed.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((root.path() + "/.brindle/search.sqlite3").toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE groups(id INTEGER PRIMARY KEY, name TEXT); PRAGMA user_version=1;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const IndexReport report = ArchiveIndexer(root.path()).update();
    EXPECT_TRUE(report.ok) << report.error.toStdString();
}

} // namespace
} // namespace brindle
