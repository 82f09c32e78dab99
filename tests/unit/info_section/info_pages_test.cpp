// The Group Info page readers against two markups of the same content: groupsim's
// pages and hand-written pages with other tags, attribute order and layout.
#include "groupsim/fixture_loader.h"
#include "groupsim/sim_service.h"
#include "sections/info/info_pages.h"
#include "unit/groupsim/groupsim_test_util.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <functional>
#include <map>

using namespace brindle::info;

// Placed in Qt's namespace so gtest finds it by argument-dependent lookup and prints a failing
// QString as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Mixes markup, a BEL control character, U+202E (a Unicode format character) and 3000 'x's, so
// readers have to drop control and format characters and cap the length.
const QString kLongTitle = QStringLiteral("<script>alert(1)</script>\u0007Bell\u202E") + QString(3000, QLatin1Char('x'));

// Builds the groupsim fixture as JSON text. The long link is serialised by QJsonDocument and
// spliced in for LONGLINK, so its control characters get proper JSON escapes instead of being
// typed into the raw string.
QByteArray fixture()
{
    QJsonObject longLink{{"title", kLongTitle}, {"url", "http://example.com/a?b=1&c=2"},
                         {"description", "Desc one"}, {"poster", "ed"}, {"date", "Mar 5, 2004"}};
    // The page sizes make paging visible: 11 polls at 5 per page, 5 events at 2, 5 table rows at 2
    // and 3 members at 2. The Empty group switches polls and database off in its "off" object.
    const QByteArray json = R"({
  "groups": [{
    "name": "Shown",
    "description": "Line one & <b>two</b>\nSecond line",
    "info": {
      "fields": [["Members", "12"], ["Category", "Radio > Valves"], ["Founded", "Mar 3, 2001"],
                 ["Language", "English"], ["Moderation", "Moderated: yes"]],
      "links": [LONGLINK, {"title": "Plain", "url": "https://plain.example/"}],
      "linkFolders": [{"name": "Odd: name/with slash", "links": [{"title": "Inner", "url": "ftp://files.example/x",
                        "description": "Two words", "poster": "Jo Smith", "date": "sometime"}],
                       "folders": [{"name": "Deeper", "links": []}]}],
      "pollsPerPage": 5,
      "polls": [{"question": "Which one?", "choices": [{"text": "A", "votes": "many"}, {"text": "B & C", "votes": "1,208"}],
                 "createdBy": "ed", "created": "Mar 1, 2004", "closed": "not a date"},
                {"question": "P2"}, {"question": "P3"}, {"question": "P4"}, {"question": "P5"}, {"question": "P6"},
                {"question": "P7"}, {"question": "P8"}, {"question": "P9"}, {"question": "P10"}, {"question": "P11"}],
      "eventsPerPage": 2,
      "events": [
        {"title": "Night", "date": "Saturday, March 5, 2005", "time": "7:30 pm - 9:00 pm America/New_York",
         "location": "Hall", "repeats": "Monthly on day 5", "notes": "Bring: tools"},
        {"title": "Day", "date": "Mar 3, 2005", "time": "All day", "repeats": "Every year"},
        {"title": "Late", "date": "2005-06-01", "time": "10:00 pm UTC", "repeats": "Every 2 weeks"},
        {"title": "Odd", "date": "someday", "time": "noonish Mars/Olympus", "repeats": "Whenever"},
        {"title": "Far", "date": "June 2, 2005", "time": "9:00 am - 10:00 am Mars/Olympus"}],
      "rowsPerPage": 2,
      "tables": [{"name": "Parts/Sets: 1930s", "columns": ["Tube", "Notes"],
                  "rows": [["6V6", "metal, \"GT\""], ["80", ""], ["42", "pentode"], ["75", "x"], ["27", "y"]]}],
      "membersPerPage": 2,
      "members": [{"id": "ed", "name": "Ed", "joined": "Mar 3, 2001", "role": "Owner", "email": "ed@x.example"},
                  {"id": "jo", "name": "Jo", "joined": "Apr 1, 2002", "role": "Member"},
                  {"id": "al", "name": "Al", "joined": "May 1, 2003", "role": "Moderator"}]
    }
  }, {
    "name": "Empty", "info": {"off": {"polls": "page", "database": "404"}}
  }]
})";
    // The copy is changed, not json itself, which is const.
    return QByteArray(json).replace("LONGLINK", QJsonDocument(longLink).toJson(QJsonDocument::Compact));
}

brindle::groupsim::SimService &service()
{
    // A function-local static, so the fixture is loaded once, on first use, and shared by every
    // test here, both the parameterised ones and the groupsim-only ones.
    static brindle::groupsim::SimService sim([] {
        QString error;
        auto data = brindle::groupsim::loadFixture(fixture(), &error);
        // A bad fixture is reported as a failure and an empty SimData is used, so each page
        // request then fails its own checks instead of aborting the run.
        if (!data)
            ADD_FAILURE() << error.toStdString();
        return data ? std::move(*data) : brindle::groupsim::SimData{};
    }());
    return sim;
}

QString groupsimPage(const QString &url)
{
    // Wraps the URL in a test request and keeps only the response body; status and headers are not
    // looked at.
    return QString::fromStdString(service().serve(brindle::groupsim::testing::request(url.toStdString())).response.body);
}

// The same content in a second markup: other elements, attribute order, layout tables.
const std::map<QString, QString> kHandWritten{
    {"http://groups.yahoo.com/group/Shown/",
     R"(<html><body><table><tr><td>
        <section><h2 class="x">Description</h2><div>Line one &amp; &lt;b&gt;two&lt;/b&gt;</div><div>Second line</div></section>
        <section><h4>Group Information:</h4><dl><dt>Members:</dt><dd><b>12</b></dd>
        <dt>Category:</dt><dd>Radio &gt; Valves</dd><dt>Founded:</dt><dd>Mar 3, 2001</dd>
        <dt>Language:</dt><dd>English</dd><dt>Moderation:</dt><dd>Moderated: yes</dd></dl></section>
        <p>Messages: 40</p></td></tr></table></body></html>)"},
    {"http://groups.yahoo.com/group/Shown/links",
     "<body><h1>Shown</h1><a href='/group/Shown/'>Home</a><table><tr><td class='f'>"
     "<a title='f' href='links/Odd%3A%20name%2Fwith%20slash/'>Odd</a></td></tr></table>"
     "<ol><li><a target=_blank href='http://example.com/a?b=1&amp;c=2'>" + kLongTitle.toHtmlEscaped() + "</a>"
     " - Desc one <i>Posted by ed on Mar 5, 2004</i></li>"
     "<li><a href='https://plain.example/'>Plain</a></li></ol><p>Copyright</p></body>"},
    {"http://groups.yahoo.com/group/Shown/links/Odd%3A%20name%2Fwith%20slash/",
     "<body><p><a href='/group/Shown/links/'>Up</a> <a href='/group/Shown/links/Odd%3A%20name%2Fwith%20slash/Deeper/'>Deeper</a>"
     " <a href='/group/Shown/links/Other/Deeper/'>Elsewhere</a></p>"
     "<table><tr><td><a href='ftp://files.example/x'>Inner</a><br>Two words<br>Posted by Jo Smith on sometime</td></tr></table></body>"},
    {"http://groups.yahoo.com/group/Shown/polls",
     "<body><div><a class='p' href='http://groups.yahoo.com/group/Shown/polls?id=1'>Which one?</a></div>"
     "<div><a href='?id=2'>P2</a> <a href='?id=3'>P3</a> <a href='?id=4'>P4</a> <a href='?id=5'>P5</a></div>"
     "<a href='/group/Shown/polls?view=list&amp;start=6'>more</a> <a href='/group/Other/polls?id=9'>other</a></body>"},
    {"http://groups.yahoo.com/group/Shown/polls?id=1",
     "<body><h3>Which one?</h3><table><tr><td>A</td><td>many</td></tr><tr><td>B &amp; C</td><td>1,208 (100%)</td></tr></table>"
     "<div>Created by: ed</div><div>Created: Mar 1, 2004</div><div>Closed: not a date</div></body>"},
    {"http://groups.yahoo.com/group/Shown/calendar?event=1",
     "<body><h1>Shown</h1><h3>Night</h3><p>Date: Saturday, March 5, 2005<br>Time: 7:30 pm - 9:00 pm America/New_York<br>"
     "Location: Hall<br>Repeats: Monthly on day 5<br>Notes: Bring: tools</p></body>"},
    {"http://groups.yahoo.com/group/Shown/calendar?event=2",
     "<body><h2>Day</h2><dl><dt>Date:</dt><dd>Mar 3, 2005</dd><dt>Time:</dt><dd>All day</dd><dt>Repeats:</dt><dd>Every year</dd></dl></body>"},
    {"http://groups.yahoo.com/group/Shown/calendar?event=3",
     "<body><h2>Late</h2><div><span>Date:</span> <span>2005-06-01</span></div><div><span>Time:</span> <span>10:00 pm UTC</span></div>"
     "<div><span>Repeats:</span> <span>Every 2 weeks</span></div></body>"},
    {"http://groups.yahoo.com/group/Shown/calendar?event=4",
     "<body><h2>Odd</h2><p>Date: someday</p><p>Time: noonish Mars/Olympus</p><p>Repeats: Whenever</p></body>"},
    {"http://groups.yahoo.com/group/Shown/calendar?event=5",
     "<body><h2>Far</h2><p>Date: June 2, 2005</p><p>Time: 9:00 am - 10:00 am Mars/Olympus</p></body>"},
    {"http://groups.yahoo.com/group/Shown/database?table=1",
     "<body><table><tr><td><table border=1><tr><td>Tube</td><td>Notes</td></tr><tr><td>6V6</td><td>metal, \"GT\"</td></tr>"
     "<tr><td>80</td><td></td></tr></table></td></tr></table><a href='?table=1&amp;start=3'>Next page</a></body>"},
    {"http://groups.yahoo.com/group/Shown/members",
     "<body><table><tr><td>ed</td><td>Ed</td><td>Mar 3, 2001</td><td>Owner</td><td>ed@x.example</td></tr>"
     "<tr><td>jo</td><td>Jo</td><td>Apr 1, 2002</td><td>Member</td><td></td></tr></table>"
     "<a href='/group/Shown/members?start=3'>Next &gt;</a></body>"},
    {"http://groups.yahoo.com/group/Empty/links", "<body><h2>Links</h2><p>No links yet.</p></body>"},
    {"http://groups.yahoo.com/group/Empty/polls", "<body><p>Polls have been disabled by the owner.</p></body>"},
};

// One source of pages by URL; name becomes the suffix of each instantiated test's name.
struct Markup {
    const char *name;
    std::function<QString(const QString &)> page;
};

const Markup kMarkups[] = {
    {"groupsim", groupsimPage},
    {"handwritten", [](const QString &url) { return kHandWritten.at(url); }},
};

// Each TEST_P runs once per markup, so both page sources must parse to the same result.
class InfoPages : public ::testing::TestWithParam<Markup> {
protected:
    QString page(const QString &url) const { return GetParam().page(url); }
};

QString base(const QString &tail)
{
    return QStringLiteral("http://groups.yahoo.com/group/") + tail;
}

TEST_P(InfoPages, AboutHoldsEveryLabelAndTheDescription)
{
    // The hand-written page puts the values in a <dl>, wraps 12 in <b>, splits the description
    // over two <div>s and adds "Messages: 40" outside the list. Only the five labels, without
    // their colons, are expected. The two divs join with '\n', and the entities decode back to the
    // literal text "& <b>two</b>".
    const GroupAbout about = readAbout(page(base("Shown/")));
    ASSERT_TRUE(about.found);
    const QList<std::pair<QString, QString>> expected{{"Members", "12"}, {"Category", "Radio > Valves"},
                                                      {"Founded", "Mar 3, 2001"}, {"Language", "English"},
                                                      {"Moderation", "Moderated: yes"}};
    EXPECT_EQ(about.fields, expected);
    EXPECT_EQ(about.description, QStringLiteral("Line one & <b>two</b>\nSecond line"));
}

TEST_P(InfoPages, LinksWithFoldersPostersAndHostileTitles)
{
    // The last two arguments are the group name and the folder path from the top, which is empty
    // here.
    const LinksPage top = readLinksPage(page(base("Shown/links")), QUrl(base("Shown/links")), "Shown", {});
    // The folder name comes back decoded from the escaped path segment
    // Odd%3A%20name%2Fwith%20slash, so ':' and '/' belong to one name and are not path steps; the
    // Home link counts as neither folder nor link.
    EXPECT_EQ(top.folders, QStringList{"Odd: name/with slash"});
    ASSERT_EQ(top.links.size(), 2);
    const Link &hostile = top.links.at(0);
    EXPECT_EQ(hostile.address, QStringLiteral("http://example.com/a?b=1&c=2"));
    EXPECT_TRUE(hostile.title.startsWith(QStringLiteral("<script>alert(1)</script>"))) << hostile.title.left(60).toStdString();
    EXPECT_TRUE(hostile.title.endsWith(QStringLiteral("xxx")));
    // The title is 3031 characters, 3029 once the two control and format characters are gone. It
    // is expected cut to 500, still starting with the markup and ending in x's.
    EXPECT_EQ(hostile.title.size(), 500);
    // No character left may be of category Other_Control or Other_Format, which rules out the BEL
    // and U+202E.
    EXPECT_FALSE(std::any_of(hostile.title.begin(), hostile.title.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    }));
    // In the hand-written markup the description follows " - ", and the poster and date come from
    // "Posted by ed on Mar 5, 2004" in italics; both markups must give the same three fields.
    EXPECT_EQ(hostile.description, QStringLiteral("Desc one"));
    EXPECT_EQ(hostile.poster, QStringLiteral("ed"));
    EXPECT_EQ(hostile.date, QDate(2004, 3, 5));
    EXPECT_EQ(top.links.at(1).title, QStringLiteral("Plain"));
    // A link with no description or poster gets empty strings, not leftover text from the list.
    EXPECT_TRUE(top.links.at(1).description.isEmpty()) << top.links.at(1).description.toStdString();
    EXPECT_TRUE(top.links.at(1).poster.isEmpty());

    const QString folderUrl = base("Shown/links/Odd%3A%20name%2Fwith%20slash/");
    // Besides Up, the folder page links Deeper under this folder and Elsewhere under another
    // folder's path; only Deeper is expected as a subfolder.
    const LinksPage folder = readLinksPage(page(folderUrl), QUrl(folderUrl), "Shown", {"Odd: name/with slash"});
    EXPECT_EQ(folder.folders, QStringList{"Deeper"});
    ASSERT_EQ(folder.links.size(), 1);
    EXPECT_EQ(folder.links.at(0).address, QStringLiteral("ftp://files.example/x"));
    EXPECT_EQ(folder.links.at(0).description, QStringLiteral("Two words"));
    EXPECT_EQ(folder.links.at(0).poster, QStringLiteral("Jo Smith"));
    // The unreadable "sometime" is kept as dateText while date stays invalid.
    EXPECT_EQ(folder.links.at(0).dateText, QStringLiteral("sometime"));
    EXPECT_FALSE(folder.links.at(0).date.isValid());
}

TEST_P(InfoPages, PollListLinksResultsAndOtherPages)
{
    // The last two arguments are the section name and the query key whose value identifies one
    // item.
    const ListPage list = readListPage(page(base("Shown/polls")), QUrl(base("Shown/polls")), "Shown", "polls", "id");
    // Five items, ids 1 to 5. The hand-written page gives the first as an absolute URL and the
    // rest as "?id=N", resolved against the page URL; the link to group Other's poll id=9 is left
    // out.
    ASSERT_EQ(list.items.size(), 5);
    EXPECT_EQ(QUrlQuery(list.items.at(0)).queryItemValue("id"), QStringLiteral("1"));
    EXPECT_EQ(list.names.at(0), QStringLiteral("Which one?"));
    // The "view=list&start=6" link is the only page link expected; start=6 is the sixth poll, the
    // first of page two at 5 per page.
    ASSERT_EQ(list.pages.size(), 1);
    EXPECT_EQ(QUrlQuery(list.pages.at(0)).queryItemValue("start"), QStringLiteral("6"));
}

TEST_P(InfoPages, PollResultsKeepCountsThatAreNoNumber)
{
    // The hand-written results show "1,208 (100%)"; the count must still come out as 1208, with
    // the percentage and the thousands comma gone.
    const Poll poll = readPoll(page(base("Shown/polls?id=1")));
    EXPECT_EQ(poll.question, QStringLiteral("Which one?"));
    ASSERT_EQ(poll.choices.size(), 2);
    EXPECT_EQ(poll.choices.at(0).text, QStringLiteral("A"));
    // "many" gives no number but is kept as votesText.
    EXPECT_FALSE(poll.choices.at(0).votes.has_value());
    EXPECT_EQ(poll.choices.at(0).votesText, QStringLiteral("many"));
    EXPECT_EQ(poll.choices.at(1).text, QStringLiteral("B & C"));
    EXPECT_EQ(poll.choices.at(1).votes, 1208);
    EXPECT_EQ(poll.createdBy, QStringLiteral("ed"));
    EXPECT_EQ(poll.createdDate, QDate(2004, 3, 1));
    // An unreadable closed date keeps its text while closedDate stays invalid; without a closes
    // line, closes stays empty.
    EXPECT_EQ(poll.closed, QStringLiteral("not a date"));
    EXPECT_FALSE(poll.closedDate.isValid());
    EXPECT_TRUE(poll.closes.isEmpty());
}

TEST_P(InfoPages, EventsWithZonesAllDayRepeatsAndBadValues)
{
    // problems counts the complaints readEvent records about values it could not read.
    struct Case {
        int id;
        QString title;
        QDate date;
        bool allDay;
        QTime start, end;
        QString zone;
        Frequency frequency;
        int interval, monthDay;
        int problems;
    };
    // Day and Odd have no times, so they are all-day; Late has a start but no end. Odd, with no
    // readable date, time or repeat, expects 3 problems. Far's times parse, but Mars/Olympus is no
    // known zone, so zone stays empty with 1 problem. Without a repeat, interval stays 1 and
    // monthDay 0.
    const Case cases[] = {
        {1, "Night", QDate(2005, 3, 5), false, QTime(19, 30), QTime(21, 0), "America/New_York", Frequency::Monthly, 1, 5, 0},
        {2, "Day", QDate(2005, 3, 3), true, {}, {}, "", Frequency::Yearly, 1, 0, 0},
        {3, "Late", QDate(2005, 6, 1), false, QTime(22, 0), {}, "UTC", Frequency::Weekly, 2, 0, 0},
        {4, "Odd", {}, true, {}, {}, "", Frequency::None, 1, 0, 3},
        {5, "Far", QDate(2005, 6, 2), false, QTime(9, 0), QTime(10, 0), "", Frequency::None, 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // The hand-written event pages use <br>-separated lines, a <dl>, <span> pairs and one <p>
        // per field, under headings of different levels; each must read the same as groupsim's
        // page.
        const CalendarEvent event = readEvent(page(base("Shown/calendar?event=%1").arg(c.id)));
        EXPECT_EQ(event.title, c.title);
        EXPECT_EQ(event.date, c.date);
        EXPECT_EQ(event.allDay, c.allDay);
        EXPECT_EQ(event.start, c.start);
        EXPECT_EQ(event.end, c.end);
        EXPECT_EQ(event.zone, c.zone);
        EXPECT_EQ(event.repeat.frequency, c.frequency);
        EXPECT_EQ(event.repeat.interval, c.interval);
        EXPECT_EQ(event.repeat.monthDay, c.monthDay);
        EXPECT_EQ(event.problems.size(), c.problems) << event.problems.join("; ").toStdString();
    }
    // Location and notes are checked only for Night. Its notes contain a colon after the "Notes:"
    // label, which must stay in the value.
    const CalendarEvent night = readEvent(page(base("Shown/calendar?event=1")));
    EXPECT_EQ(night.location, QStringLiteral("Hall"));
    EXPECT_EQ(night.notes, QStringLiteral("Bring: tools"));
}

TEST_P(InfoPages, TablePagesHoldTheHeaderAndLinkTheNextPage)
{
    // The hand-written table sits inside a layout table; only the inner table's rows are expected,
    // header first, with the empty cell kept.
    const TablePage first = readTablePage(page(base("Shown/database?table=1")), QUrl(base("Shown/database?table=1")));
    const QList<QStringList> rows{{"Tube", "Notes"}, {"6V6", "metal, \"GT\""}, {"80", ""}};
    EXPECT_EQ(first.rows, rows);
    ASSERT_TRUE(first.next.has_value());
    // start=3 is the first row of page two at two rows per page, and the next-page URL still
    // carries table=1.
    EXPECT_EQ(QUrlQuery(*first.next).queryItemValue("start"), QStringLiteral("3"));
    EXPECT_EQ(QUrlQuery(*first.next).queryItemValue("table"), QStringLiteral("1"));
}

TEST_P(InfoPages, MembersByHeadingOrPlace)
{
    // The hand-written member table has no heading row, so its columns can only be matched by
    // position, in the order id, name, joined, role, e-mail.
    const TablePage members = readTablePage(page(base("Shown/members")), QUrl(base("Shown/members")));
    const QList<Member> read = readMembers(members);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0).id, QStringLiteral("ed"));
    EXPECT_EQ(read.at(0).name, QStringLiteral("Ed"));
    EXPECT_EQ(read.at(0).joined, QStringLiteral("Mar 3, 2001"));
    EXPECT_EQ(read.at(0).role, QStringLiteral("Owner"));
    EXPECT_EQ(read.at(0).email, QStringLiteral("ed@x.example"));
    // Jo's empty e-mail cell gives an empty string.
    EXPECT_TRUE(read.at(1).email.isEmpty());
    ASSERT_TRUE(members.next.has_value());
    // With two members per page, start=3 points at the third member.
    EXPECT_EQ(QUrlQuery(*members.next).queryItemValue("start"), QStringLiteral("3"));
}

TEST_P(InfoPages, EmptyAndSwitchedOffSections)
{
    // An empty section still counts as available: "No links yet." gives no links and notAvailable
    // false, while a polls page disabled by the owner sets notAvailable.
    const LinksPage links = readLinksPage(page(base("Empty/links")), QUrl(base("Empty/links")), "Empty", {});
    EXPECT_TRUE(links.links.isEmpty());
    EXPECT_TRUE(links.folders.isEmpty());
    EXPECT_FALSE(links.notAvailable);
    const ListPage polls = readListPage(page(base("Empty/polls")), QUrl(base("Empty/polls")), "Empty", "polls", "id");
    EXPECT_TRUE(polls.items.isEmpty());
    EXPECT_TRUE(polls.notAvailable);
}

// Names each instance after its markup, so the tests appear as .../groupsim and .../handwritten.
INSTANTIATE_TEST_SUITE_P(TwoMarkups, InfoPages, ::testing::ValuesIn(kMarkups),
                         [](const ::testing::TestParamInfo<Markup> &info) { return std::string(info.param.name); });

// groupsim's later pages: the list's last page, the table's and member list's further pages.
TEST(InfoPagesPaging, LaterPagesOfGroupsim)
{
    // start=11 at 5 polls per page is the third page, which holds only P11.
    const QString last = base("Shown/polls?view=list&start=11");
    const ListPage polls = readListPage(groupsimPage(last), QUrl(last), "Shown", "polls", "id");
    EXPECT_EQ(polls.items.size(), 1);
    const QString third = base("Shown/database?table=1&start=5");
    const TablePage table = readTablePage(groupsimPage(third), QUrl(third));
    // Each table page repeats the header row; start=5 holds only the fifth row, 27/y, and as the
    // last page it has no next link.
    EXPECT_EQ(table.rows, (QList<QStringList>{{"Tube", "Notes"}, {"27", "y"}}));
    EXPECT_FALSE(table.next.has_value());
    const QString events = base("Shown/calendar");
    // With 5 events at 2 per page, the first calendar page holds 2 events and one page link.
    const ListPage calendar = readListPage(groupsimPage(events), QUrl(events), "Shown", "calendar", "event");
    EXPECT_EQ(calendar.items.size(), 2);
    EXPECT_EQ(calendar.pages.size(), 1);
}

TEST(InfoPagesDates, ServiceDates)
{
    // Accepted forms include abbreviated and full month names, with or without a weekday, ISO
    // dates and day-first dates. An impossible day such as Feb 30, empty text and free text all
    // give a null QDate.
    const std::pair<const char *, QDate> cases[] = {
        {"Mar 5, 2004", QDate(2004, 3, 5)},        {"Saturday, March 5, 2005", QDate(2005, 3, 5)},
        {"2004-03-05", QDate(2004, 3, 5)},         {"5 Mar 2004", QDate(2004, 3, 5)},
        {"Feb 30, 2004", QDate()},                 {"", QDate()},
        {"sometime", QDate()},
    };
    // The input text goes into the failure message, so the failing case is named.
    for (const auto &[text, date] : cases)
        EXPECT_EQ(readServiceDate(QString::fromUtf8(text)), date) << text;
}

} // namespace
