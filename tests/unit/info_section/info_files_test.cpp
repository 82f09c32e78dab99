// The Group Info files read back by independent readers: Python's icalendar for the
// calendar, its csv module for the tables, its HTML parser for the bookmark file.
#include "sections/info/info_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace brindle::info;

namespace {

// Runs a Python script on the file and returns what it printed as JSON.
QJsonDocument readBack(const char *script, const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    QFile file(path);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value; a
    // failure here is recorded and the caller goes on with whatever Python manages to read.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Debian's own Python, where its packages (python3-icalendar) are.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    QProcess python;
    // The script is passed with -c, so the file path reaches it as sys.argv[1].
    python.start(interpreter, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // Waits at most 30 seconds (30000 ms) for the interpreter, its imports and the read.
    EXPECT_TRUE(python.waitForFinished(30000));
    const QByteArray out = python.readAllStandardOutput();
    // Standard error goes into the failure message, so a Python traceback appears in the test log:
    // a strict csv error, a failed assert in a reader or a parse error from icalendar.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    // A null document means Python printed no valid JSON. The raw output is shown, and the caller
    // gets an empty object or array, so its own checks fail instead of crashing.
    EXPECT_FALSE(doc.isNull()) << out.toStdString();
    return doc;
}

// Reads the calendar with icalendar and prints each VEVENT's UID, summary, location, description,
// start, end and RRULE, plus the VTIMEZONE ids and VERSION. when() turns a date into {'date'}. It
// turns a date-time into its wall-clock time with the zone dropped, its TZID parameter, whether
// its offset is zero, and the offset in seconds. A floating time has no tzinfo, so both of those
// last two are null.
const char kCalendarReader[] = R"(
import sys, json, datetime, icalendar, dateutil.rrule
# icalendar 4.0.3 hands dateutil each VTIMEZONE rule's UNTIL, which RFC 5545 wants in
# UTC, together with a local DTSTART, and dateutil 2.8 refuses the pair; the zone's
# UNTIL is read without its "Z" here, which icalendar itself does right after.
_rrulestr = dateutil.rrule.rrulestr
dateutil.rrule.rrulestr = lambda text, **kw: _rrulestr(text, ignoretz=True, **kw)
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
def when(prop):
    if prop is None:
        return None
    value = prop.dt
    if isinstance(value, datetime.datetime):
        return {'at': value.replace(tzinfo=None).isoformat(), 'tzid': prop.params.get('TZID', ''),
                'utc': value.utcoffset() == datetime.timedelta(0) if value.tzinfo else None,
                'offset': value.utcoffset().total_seconds() if value.tzinfo else None}
    return {'date': value.isoformat()}
events = []
for e in cal.walk('VEVENT'):
    rrule = e.get('RRULE')
    events.append({'uid': str(e.get('UID')), 'summary': str(e.get('SUMMARY')),
                   'location': str(e.get('LOCATION', '')), 'description': str(e.get('DESCRIPTION', '')),
                   'start': when(e.get('DTSTART')), 'end': when(e.get('DTEND')),
                   'rrule': rrule.to_ical().decode() if rrule else ''})
zones = [str(z.get('TZID')) for z in cal.walk('VTIMEZONE')]
print(json.dumps({'events': events, 'zones': zones, 'version': str(cal.get('VERSION'))}))
)";

// Leaving start invalid is what makes the event all-day; allDay is never set on its own. Fields
// not listed, such as location and notes, keep their defaults.
CalendarEvent event(const QString &title, QDate date, QTime start, QTime end, const QString &zone, Repeat repeat = {})
{
    CalendarEvent e;
    e.title = title;
    e.date = date;
    e.start = start;
    e.end = end;
    e.zone = zone;
    e.allDay = !start.isValid();
    e.repeat = repeat;
    return e;
}

TEST(InfoFiles, CalendarReadBackEventByEvent)
{
    // The title carries quotes, a semicolon and a comma, which ICS text escaping must survive. The
    // repeat is monthly, every 1, on day 5, and reads back as FREQ=MONTHLY;BYMONTHDAY=5, with
    // INTERVAL left out for 1.
    CalendarEvent night = event("Night, with \"quotes\"; and semicolons", QDate(2005, 3, 5), QTime(19, 30), QTime(21, 0),
                                "America/New_York", {Frequency::Monthly, 1, 5});
    night.location = "Hall, 12 Elm St";
    night.notes = "Bring: tools\nand a lamp";
    // The list covers an all-day event on a leap day, a UTC event ending past midnight, a floating
    // time with no end, a second named zone, and two events that must be skipped.
    const QList<CalendarEvent> events{
        night,
        event("Day", QDate(2000, 2, 29), {}, {}, {}, {Frequency::Yearly, 1, 0}),
        event("Late", QDate(2005, 6, 1), QTime(22, 0), QTime(1, 0), "UTC", {Frequency::Weekly, 2, 0}),
        event("Floating", QDate(2005, 6, 2), QTime(9, 0), {}, {}),
        event("London", QDate(2005, 5, 15), QTime(10, 0), QTime(16, 0), "Europe/London"),
        event("No date", QDate(), QTime(9, 0), {}, {}),
        // A page may show any year; libical writes a null date for those after 3000.
        event("Far off", QDate(5635, 3, 5), QTime(19, 30), {}, "Asia/Kolkata"),
    };
    QStringList skipped;
    // calendarFile returns the ICS bytes and appends the title of each event it leaves out to
    // skipped, in input order.
    const QByteArray ics = calendarFile(events, "VintageRadio@brindle", &skipped);
    // A skipped far-future event must not leave libical's null date anywhere in the output.
    EXPECT_FALSE(ics.contains("00000000")) << ics.toStdString();
    // A VTIMEZONE is written only for zones that written events use, so the skipped event's zone
    // must be absent.
    EXPECT_FALSE(ics.contains("Asia/Kolkata")) << "no zone for a skipped event";
    const QJsonObject read = readBack(kCalendarReader, ics).object();
    // "No date" has an invalid QDate and "Far off" falls after year 3000; both are left out, in
    // that order.
    EXPECT_EQ(skipped, (QStringList{"No date", "Far off"}));
    EXPECT_EQ(read["version"].toString(), "2.0");
    // The zone order in the file is not checked, so the list is sorted first. UTC gets no
    // VTIMEZONE, since Late is written as UTC times.
    QStringList zones = read["zones"].toVariant().toStringList();
    zones.sort();
    EXPECT_EQ(zones, (QStringList{"America/New_York", "Europe/London"}));

    struct Expected {
        const char *summary;
        QJsonObject start, end;
        const char *rrule;
    };
    // For New York the offset is -18000 s (-5 h) on 2005-03-05, before daylight time starts. For
    // London it is 3600 s (+1 h) on 2005-05-15, in summer time. The all-day Day ends on 2000-03-01
    // because an all-day DTEND is the following day. Late runs 22:00 to 01:00, so its end lands on
    // 2005-06-02; as UTC it has no TZID and utc is true. Floating has no zone, so utc and offset
    // are null, and it has no DTEND.
    const Expected expected[] = {
        {"Night, with \"quotes\"; and semicolons",
         {{"at", "2005-03-05T19:30:00"}, {"tzid", "America/New_York"}, {"utc", false}, {"offset", -18000}},
         {{"at", "2005-03-05T21:00:00"}, {"tzid", "America/New_York"}, {"utc", false}, {"offset", -18000}},
         "FREQ=MONTHLY;BYMONTHDAY=5"},
        {"Day", {{"date", "2000-02-29"}}, {{"date", "2000-03-01"}}, "FREQ=YEARLY"},
        {"Late", {{"at", "2005-06-01T22:00:00"}, {"tzid", ""}, {"utc", true}, {"offset", 0}},
         {{"at", "2005-06-02T01:00:00"}, {"tzid", ""}, {"utc", true}, {"offset", 0}}, "FREQ=WEEKLY;INTERVAL=2"},
        {"Floating", {{"at", "2005-06-02T09:00:00"}, {"tzid", ""}, {"utc", QJsonValue()}, {"offset", QJsonValue()}}, {}, ""},
        {"London", {{"at", "2005-05-15T10:00:00"}, {"tzid", "Europe/London"}, {"utc", false}, {"offset", 3600}},
         {{"at", "2005-05-15T16:00:00"}, {"tzid", "Europe/London"}, {"utc", false}, {"offset", 3600}}, ""},
    };
    const QJsonArray got = read["events"].toArray();
    // ASSERT so that the loop cannot index past the end of expected; the five written events are
    // expected in input order.
    ASSERT_EQ(got.size(), std::size(expected));
    QStringList uids;
    for (qsizetype i = 0; i < got.size(); ++i) {
        const QJsonObject e = got.at(i).toObject();
        SCOPED_TRACE(expected[i].summary);
        EXPECT_EQ(e["summary"].toString(), QString::fromUtf8(expected[i].summary));
        EXPECT_EQ(e["start"].toObject(), expected[i].start);
        // An event without DTEND reads back as null, and is compared as an empty object to match
        // Floating's {}.
        EXPECT_EQ(e["end"].isNull() ? QJsonObject() : e["end"].toObject(), expected[i].end);
        EXPECT_EQ(e["rrule"].toString(), QString::fromUtf8(expected[i].rrule));
        uids.append(e["uid"].toString());
    }
    // removeDuplicates returns how many entries it dropped, so 0 means every UID is distinct.
    EXPECT_EQ(uids.removeDuplicates(), 0);
    // Location and description are checked only on the first event, whose location has a comma and
    // whose notes have a line break.
    EXPECT_EQ(got.at(0)["location"].toString(), "Hall, 12 Elm St");
    EXPECT_EQ(got.at(0)["description"].toString(), "Bring: tools\nand a lamp");
}

// strict=True makes csv.reader raise on bad quoting, so Python exits non-zero and readBack's
// exit-code check fails. newline='' keeps line breaks inside quoted cells.
const char kCsvReader[] = R"(
import sys, json, csv
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps(list(csv.reader(f, strict=True))))
)";

TEST(InfoFiles, CsvReadBackCellByCell)
{
    // The rows hold a quoted comma with quotes, an empty cell, a line break inside a cell,
    // non-ASCII text, surrounding blanks, a cell starting with '=', and a row shorter than the
    // header.
    const QList<QStringList> rows{
        {"Tube", "Notes", "Price"},
        {"6V6", "metal, \"GT\"", "3"},
        {"80", "", "line one\nline two"},
        {"Ñandú ☃", "  blanks kept  ", "=1+1"},
        {"short"},
    };
    const QByteArray csv = csvTable(rows);
    // Rows end in CRLF, the last row included.
    EXPECT_TRUE(csv.endsWith("\r\n"));
    const QJsonArray read = readBack(kCsvReader, csv).array();
    ASSERT_EQ(read.size(), rows.size());
    // Every row must read back as exactly three cells. The one-cell "short" row comes back padded
    // with empty cells to the header's width, and "=1+1" and the blanks come back unchanged.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList expected = rows.at(r);
        while (expected.size() < 3)
            expected.append(QString());
        EXPECT_EQ(read.at(r).toVariant().toStringList(), expected) << "row " << r;
    }
    // membersCsv puts the header ID, Name, Joined, Role, E-mail before the rows. The comma in "Ed,
    // Jr." must be quoted, and an empty e-mail stays an empty cell.
    const QJsonArray members = readBack(kCsvReader, membersCsv({{"ed", "Ed, Jr.", "Mar 3, 2001", "Owner", "ed@x.example"},
                                                                 {"jo", "Jo", "Apr 1, 2002", "Member", ""}})).array();
    EXPECT_EQ(members.at(0).toVariant().toStringList(), (QStringList{"ID", "Name", "Joined", "Role", "E-mail"}));
    EXPECT_EQ(members.at(1).toVariant().toStringList(), (QStringList{"ed", "Ed, Jr.", "Mar 3, 2001", "Owner", "ed@x.example"}));
    // Three rows: the header plus the two members.
    EXPECT_EQ(members.size(), 3);
}

// Reads the bookmark file as a browser's import does: <H3> opens a folder whose <DL>
// follows, <A> is a bookmark, <DD> its description.
const char kBookmarkReader[] = R"(
import sys, json
from html.parser import HTMLParser
class Reader(HTMLParser):
    def __init__(self):
        super().__init__()
        self.root = {'name': '', 'folders': [], 'links': []}
        self.stack = []
        self.pending = None
        self.field = None
        self.last = None
    def handle_starttag(self, tag, attrs):
        if tag == 'dl':
            folder = self.pending or self.root
            self.stack.append(folder)
            self.pending = None
        elif tag == 'h3':
            self.field = 'folder'
            self.pending = {'name': '', 'folders': [], 'links': []}
            self.stack[-1]['folders'].append(self.pending)
        elif tag == 'a':
            self.last = {'title': '', 'href': dict(attrs).get('href'), 'add_date': dict(attrs).get('add_date'), 'description': ''}
            self.stack[-1]['links'].append(self.last)
            self.field = 'title'
        elif tag == 'dd':
            self.field = 'description'
        elif tag == 'br' and self.field == 'description':
            self.last['description'] += '\n'
    def handle_endtag(self, tag):
        if tag == 'dl':
            self.stack.pop()
            self.field = None
        elif tag in ('h3', 'a'):
            self.field = None
    def handle_data(self, data):
        if self.field == 'folder':
            self.pending['name'] += data
        elif self.field == 'title':
            self.last['title'] += data
        elif self.field == 'description':
            self.last['description'] += data.strip()
r = Reader()
text = open(sys.argv[1], encoding='utf-8').read()
assert text.startswith('<!DOCTYPE NETSCAPE-Bookmark-file-1>')
r.feed(text)
print(json.dumps(r.root))
)";

// The link title and folder name hold markup characters. html.parser decodes entities in both text
// and attributes, so they read back as the same text only if they were written escaped; a raw <b>
// would be taken as a tag and lost from the title.
TEST(InfoFiles, BookmarkFileKeepsFoldersAndHostileTitles)
{
    LinkFolder top;
    // Link fields in order are title, address, description, poster, date as shown, and date. The
    // description's line break must come back as '\n', which the reader produces from a <BR>
    // inside the <DD>.
    top.links.append({"<b>Bold</b> & \"quoted\"", "http://example.com/a?b=1&c=%22", "Two\nlines", "ed", "Mar 5, 2004",
                      QDate(2004, 3, 5)});
    // LinkFolder is name, links, folders. Manuals holds one link and the Philco folder, giving two
    // levels of nesting.
    LinkFolder manuals{"Manuals & <Notes>", {{"Zenith", "http://manuals.example/z/", "", "", "", {}}}, {}};
    manuals.folders.append({"Philco", {{"Philco 90", "http://manuals.example/p/90.pdf", "Schematic", "", "", {}}}, {}});
    top.folders.append(manuals);
    // linkCount counts links in nested folders as well: one at the top, one in Manuals and one in
    // Philco.
    EXPECT_EQ(top.linkCount(), 3);

    const QJsonObject read = readBack(kBookmarkReader, bookmarkFile(top, "VintageRadio links")).object();
    const QJsonObject link = read["links"].toArray().at(0).toObject();
    EXPECT_EQ(link["title"].toString(), "<b>Bold</b> & \"quoted\"");
    // The '&' in the address must survive attribute escaping.
    EXPECT_EQ(link["href"].toString(), "http://example.com/a?b=1&c=%22");
    EXPECT_EQ(link["description"].toString(), "Two\nlines");
    // ADD_DATE is seconds since the Unix epoch for the link's QDate at midnight UTC: 2004-03-05 is
    // 12482 days after 1970-01-01, and 12482 × 86400 = 1078444800.
    EXPECT_EQ(link["add_date"].toString(), "1078444800");
    const QJsonObject folder = read["folders"].toArray().at(0).toObject();
    // The folder name comes back from the <H3> text with its '&' and angle brackets intact.
    EXPECT_EQ(folder["name"].toString(), "Manuals & <Notes>");
    EXPECT_EQ(folder["links"].toArray().at(0)["title"].toString(), "Zenith");
    const QJsonObject inner = folder["folders"].toArray().at(0).toObject();
    EXPECT_EQ(inner["name"].toString(), "Philco");
    EXPECT_EQ(inner["links"].toArray().at(0)["href"].toString(), "http://manuals.example/p/90.pdf");
    EXPECT_EQ(inner["links"].toArray().at(0)["description"].toString(), "Schematic");
}

TEST(InfoFiles, JsonFilesHoldWhatThePagesShowed)
{
    Poll poll;
    poll.question = "Which one?";
    // Choice A's count was shown as "many", which is not a number, so votes is nullopt; B's shown
    // "1,208" holds 1208.
    poll.choices = {{"A", std::nullopt, "many"}, {"B", 1208, "1,208"}};
    poll.created = "Mar 1, 2004";
    poll.createdDate = QDate(2004, 3, 1);
    poll.closed = "not a date";
    const QJsonArray polls = QJsonDocument::fromJson(pollsJson({poll})).array();
    const QJsonObject p = polls.at(0).toObject();
    // A missing count is written as JSON null, while the text the page showed is kept in
    // votesShown.
    EXPECT_TRUE(p["choices"].toArray().at(0)["votes"].isNull());
    EXPECT_EQ(p["choices"].toArray().at(0)["votesShown"].toString(), "many");
    EXPECT_EQ(p["choices"].toArray().at(1)["votes"].toInteger(), 1208);
    // created is written from createdDate in ISO form, not from the page's "Mar 1, 2004".
    EXPECT_EQ(p["created"].toString(), "2004-03-01");
    // closed has no parsed date, so its page text is written as it stands; closes was never set
    // and comes out null.
    EXPECT_EQ(p["closed"].toString(), "not a date");
    EXPECT_TRUE(p["closes"].isNull());

    // aboutJson writes each label/value pair as an object with a label key, and keeps the
    // description's line break.
    const QJsonObject about = QJsonDocument::fromJson(aboutJson({{{"Members", "12"}}, "Text\nmore", true})).object();
    EXPECT_EQ(about["fields"].toArray().at(0)["label"].toString(), "Members");
    EXPECT_EQ(about["description"].toString(), "Text\nmore");
}

} // namespace
