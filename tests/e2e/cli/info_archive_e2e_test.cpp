// brindle-cli's Group Info section against the simulated service: the demo groups'
// descriptions, links, polls, calendars and database tables land exactly as the
// fixture holds them, each file read back by an independent reader; the member list
// only when the options ask for it; kinds a group switched off are Not Available.
#include "groupsim/sim_data.h"
#include "settings/options/download_options.h"
#include "support/cli_process.h"
#include "support/proxy_http_client.h"
#include "support/simulated_service.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace brindle {
namespace {

using groupsim::SimGroup;
using groupsim::SimLinkFolder;

// The four groups of the demo fixture; the download passes them in this order, one --group each.
const QStringList kDemoGroups = {QStringLiteral("VintageRadio"), QStringLiteral("cocina-latina"),
                                 QStringLiteral("NightOwlsClub"), QStringLiteral("FamilyTree_Research")};

QString q(const std::string &text)
{
    // Fixture strings are std::string; fromStdString reads them as UTF-8.
    return QString::fromStdString(text);
}

// A file that cannot be opened or parsed gives a null value or an empty object, so later size
// checks fail instead of crashing.
QJsonValue readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Runs an independent reader (Debian's Python) on a file; what it printed, as JSON.
QJsonValue python(const char *script, const QString &path)
{
    QProcess process;
    // /usr/bin/python3 is used when it exists, otherwise python3 is looked up on PATH.
    process.start(QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
                  {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // EXPECT rather than ASSERT, so a failure still returns a value; the reader's standard error
    // is printed if it exits non-zero.
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonDocument doc = QJsonDocument::fromJson(process.readAllStandardOutput());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// newline='' keeps line breaks inside quoted cells, and strict=True makes malformed CSV raise, so
// the script exits non-zero. All rows, including the header, are printed as one JSON list of
// lists.
const char kCsv[] = "import sys, json, csv\n"
                    "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), strict=True))))\n";

// The VTIMEZONE rules' UNTIL is read without its zone: see info_files_test.cpp.
const char kCalendar[] = R"(
import sys, json, icalendar, dateutil.rrule
_rrulestr = dateutil.rrule.rrulestr
dateutil.rrule.rrulestr = lambda text, **kw: _rrulestr(text, ignoretz=True, **kw)
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
print(json.dumps([{'summary': str(e['SUMMARY']), 'start': e['DTSTART'].dt.isoformat(),
                   'location': str(e.get('LOCATION', '')), 'notes': str(e.get('DESCRIPTION', '')),
                   'rrule': e['RRULE'].to_ical().decode() if 'RRULE' in e else ''} for e in cal.walk('VEVENT')]))
)";

// A leading weekday and comma are removed, then abbreviated and full month names are tried in the
// C locale. For example, "Tuesday, Mar 5, 2002" becomes "Mar 5, 2002" and then "2002-03-05". If
// neither format parses, the stripped text is returned as it is, so the comparison that uses it
// fails.
QString isoDate(const std::string &shown)
{
    QString text = q(shown);
    text.remove(QRegularExpression(QStringLiteral("^[A-Za-z]+day, ")));
    for (const char *format : {"MMM d, yyyy", "MMMM d, yyyy"})
        if (const QDate date = QLocale::c().toDate(text, QLatin1String(format)); date.isValid())
            return date.toString(Qt::ISODate);
    return text;
}

// Checks one folder's links in order, then recurses into its subfolders. The trace path grows as
// folders nest, for example VintageRadio/Manuals/Philco. A count mismatch stops only this level.
void expectLinks(const QJsonObject &got, const SimLinkFolder &expected, const QString &where)
{
    SCOPED_TRACE(where.toStdString());
    const QJsonArray links = got["links"].toArray();
    ASSERT_EQ(links.size(), qsizetype(expected.links.size()));
    for (std::size_t i = 0; i < expected.links.size(); ++i) {
        const auto &link = expected.links[i];
        const QJsonObject l = links.at(qsizetype(i)).toObject();
        EXPECT_EQ(l["title"].toString(), q(link.title));
        // Addresses are compared as parsed QUrl values rather than as raw strings.
        EXPECT_EQ(QUrl(l["address"].toString()), QUrl(q(link.url)));
        EXPECT_EQ(l["description"].toString(), q(link.description));
        EXPECT_EQ(l["poster"].toString(), q(link.poster));
        EXPECT_EQ(l["dateShown"].toString(), q(link.date));
        // "dateShown" must keep the fixture's text exactly; "date" must be its ISO form, or empty
        // when the fixture has no date.
        EXPECT_EQ(l["date"].toString(), link.date.empty() ? QString() : isoDate(link.date));
    }
    const QJsonArray folders = got["folders"].toArray();
    ASSERT_EQ(folders.size(), qsizetype(expected.folders.size()));
    for (std::size_t i = 0; i < expected.folders.size(); ++i) {
        EXPECT_EQ(folders.at(qsizetype(i))["name"].toString(), q(expected.folders[i].name));
        expectLinks(folders.at(qsizetype(i)).toObject(), expected.folders[i], where + "/" + q(expected.folders[i].name));
    }
}

// A simulated service with the loaded fixture data is shared by the suite, and each test gets a
// fresh archive folder.
class InfoArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString why;
        simulated = test::startSimulatedService(QStringLiteral(BRINDLE_SOURCE_DIR "/tools/groupsim/fixtures/demo.json"), &why);
        // The message names why the service could not start.
        ASSERT_TRUE(simulated) << why.toStdString();
        // The members-only group needs the demo account.
        const test::CliResult login = test::runBrindleCli(
            {"login", "--user", "demo_user", "--password-stdin", "--pacing", "0"},
            {simulated->process.proxyUrl(), {}, "demo-pass\n", true});
        ASSERT_EQ(login.exitCode, 0) << login.output.toStdString();
    }
    static void TearDownTestSuite() { simulated.reset(); }

    void SetUp() override
    {
        // Saved download options are removed before each test, so the options saved by one test
        // cannot change what another downloads.
        QFile::remove(DownloadOptions::filePath());
        ASSERT_TRUE(m_archive.isValid());
    }

    test::CliResult download(const QStringList &groups)
    {
        // Each group name is added as its own --group pair.
        QStringList arguments = {"download", "--section", "info", "--dir", m_archive.path(), "--pacing", "0"};
        for (const QString &group : groups)
            arguments << "--group" << group;
        return test::runBrindleCli(arguments, {simulated->process.proxyUrl(), {}, {}, true});
    }
    QString infoFile(const QString &group, const QString &name) const
    {
        // The archive keeps each group's Info files under Info/<group>/.
        return m_archive.filePath(QStringLiteral("Info/%1/%2").arg(group, name));
    }
    // Dereferenced without a check: the name must exist in the fixture.
    const SimGroup &group(const QString &name) const { return *simulated->data.group(name.toStdString()); }
    static int control(const char *method, const std::string &path, const std::string &body = {})
    {
        test::ProxyHttpClient client(simulated->process.proxyUrl().toStdString());
        // Control requests go through the service's proxy to a control host name; only the HTTP
        // status is returned.
        return client.send(method, "http://groupsim.control" + path, body, "application/json").status;
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        // Returns an empty array when the file cannot be read, so a file missing both before and
        // after compares as equal.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // An inline static member needs no definition outside the class.
    static inline std::unique_ptr<test::SimulatedService> simulated;
    QTemporaryDir m_archive;
};

TEST_F(InfoArchive, DemoGroupsLandAsTheFixtureHoldsThem)
{
    const test::CliResult run = download(kDemoGroups);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // cocina-latina has its calendar and database switched off, and the run still exits with 0.
    EXPECT_TRUE(run.output.contains("Calendar of cocina-latina: Not Available")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Database of cocina-latina: Not Available"));

    for (const QString &name : kDemoGroups) {
        SCOPED_TRACE(name.toStdString());
        const SimGroup &g = group(name);
        const QJsonObject about = readJson(infoFile(name, "about.json")).toObject();
        EXPECT_EQ(about["description"].toString(), q(g.description));
        const QJsonArray fields = about["fields"].toArray();
        // Fields must match the fixture's fields in number and order.
        ASSERT_EQ(fields.size(), qsizetype(g.info.fields.size()));
        for (std::size_t i = 0; i < g.info.fields.size(); ++i) {
            EXPECT_EQ(fields.at(qsizetype(i))["label"].toString(), q(g.info.fields[i].first));
            EXPECT_EQ(fields.at(qsizetype(i))["value"].toString(), q(g.info.fields[i].second));
        }
        expectLinks(readJson(infoFile(name, "links.json")).toObject(), g.info.links, name);
        EXPECT_TRUE(QFileInfo(infoFile(name, "links.html")).size() > 0);

        const QJsonArray polls = readJson(infoFile(name, "polls.json")).toArray();
        ASSERT_EQ(polls.size(), qsizetype(g.info.polls.size()));
        for (std::size_t i = 0; i < g.info.polls.size(); ++i) {
            const auto &poll = g.info.polls[i];
            const QJsonObject p = polls.at(qsizetype(i)).toObject();
            EXPECT_EQ(p["question"].toString(), q(poll.question));
            EXPECT_EQ(p["createdBy"].toString(), q(poll.createdBy));
            EXPECT_EQ(p["created"].toString(), isoDate(poll.created));
            const QJsonArray choices = p["choices"].toArray();
            ASSERT_EQ(choices.size(), qsizetype(poll.choices.size()));
            for (std::size_t c = 0; c < poll.choices.size(); ++c) {
                EXPECT_EQ(choices.at(qsizetype(c))["text"].toString(), q(poll.choices[c].text));
                // Votes are text in the fixture and are parsed with stoll, which throws if the
                // text is not a number.
                EXPECT_EQ(choices.at(qsizetype(c))["votes"].toInteger(), std::stoll(poll.choices[c].votes));
            }
        }

        const bool calendarOff = g.info.off.count(groupsim::InfoKind::Calendar) > 0;
        // The calendar file must exist exactly when the group has not switched its calendar off.
        EXPECT_EQ(QFile::exists(infoFile(name, "calendar.ics")), !calendarOff);
        if (!calendarOff) {
            const QJsonArray events = python(kCalendar, infoFile(name, "calendar.ics")).toArray();
            ASSERT_EQ(events.size(), qsizetype(g.info.events.size()));
            for (std::size_t i = 0; i < g.info.events.size(); ++i) {
                const auto &event = g.info.events[i];
                const QJsonObject e = events.at(qsizetype(i)).toObject();
                EXPECT_EQ(e["summary"].toString(), q(event.title));
                // startsWith, because the parsed start may carry a time after the date.
                EXPECT_TRUE(e["start"].toString().startsWith(isoDate(event.date))) << e["start"].toString().toStdString();
                EXPECT_EQ(e["location"].toString(), q(event.location));
                EXPECT_EQ(e["notes"].toString(), q(event.notes));
                // For repeats, only whether a rule is present is compared, not the rule itself.
                EXPECT_EQ(e["rrule"].toString().isEmpty(), event.repeats.empty());
            }
        }

        for (const auto &table : g.info.tables) {
            // A '/' in a table name becomes '_' in its file name; for example "Radios/Sets of
            // members" is stored as "Radios_Sets of members.csv".
            const QString file = infoFile(name, "database/" + q(table.name).replace('/', '_') + ".csv");
            // The expected rows begin with the column names, built by a lambda that is called at
            // once, followed by each row of cells.
            QJsonArray expected{QJsonArray::fromStringList([&] {
                QStringList columns;
                for (const auto &c : table.columns)
                    columns << q(c);
                return columns;
            }())};
            for (const auto &row : table.rows) {
                QStringList cells;
                for (const auto &cell : row)
                    cells << q(cell);
                expected.append(QJsonArray::fromStringList(cells));
            }
            EXPECT_EQ(python(kCsv, file).toArray(), expected) << file.toStdString();
        }
        // Exactly one file per table, so no extra or leftover files pass unnoticed.
        EXPECT_EQ(QDir(infoFile(name, "database")).entryList(QDir::Files).size(), qsizetype(g.info.tables.size()));
        // With default options, no member list is written.
        EXPECT_FALSE(QFile::exists(infoFile(name, "members.csv")));
    }
}

TEST_F(InfoArchive, MemberListOnlyWhenAskedAndForTheUserAlone)
{
    DownloadOptions options;
    options.infoMembers = true;
    // Only members stays on; the checks below show the other kinds are then not written.
    options.infoLinks = options.infoPolls = options.infoCalendar = options.infoDatabase = false;
    // The options are saved to the file the CLI reads; SetUp removes that file before the next
    // test.
    ASSERT_TRUE(options.save());
    const test::CliResult run = download({"VintageRadio"});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(infoFile("VintageRadio", "links.json")));
    EXPECT_FALSE(QFile::exists(infoFile("VintageRadio", "polls.json")));

    const QString members = infoFile("VintageRadio", "members.csv");
    // Neither group nor others may read the member list; only the owner's permission bits may be
    // set.
    EXPECT_EQ(QFileInfo(members).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    // The header row comes first, then one row per fixture member in order.
    QJsonArray expected{QJsonArray{"ID", "Name", "Joined", "Role", "E-mail"}};
    for (const auto &m : group("VintageRadio").info.members)
        expected.append(QJsonArray{q(m.id), q(m.name), q(m.joined), q(m.role), q(m.email)});
    EXPECT_EQ(python(kCsv, members).toArray(), expected);
}

// A page that fails ends the group Error with a line naming it; a kind read only in
// part, or a table with a page missing, leaves the earlier file as it was.
TEST_F(InfoArchive, FailedPagesEndTheGroupErrorAndKeepEarlierFiles)
{
    // A first, clean download provides the files that the failing run must leave untouched.
    ASSERT_EQ(download({"VintageRadio"}).exitCode, 0);
    const QString polls = infoFile("VintageRadio", "polls.json");
    const QString table = infoFile("VintageRadio", "database/Tube substitutes.csv");
    const QString links = infoFile("VintageRadio", "links.json");
    const QByteArray pollsBefore = contents(polls);
    const QByteArray tableBefore = contents(table);
    const QByteArray linksBefore = contents(links);

    // Three faults, each matched on the URL: one poll, a later page of the first table, and one
    // link subfolder. The message for the table fault calls the page with start=11 page 2.
    ASSERT_EQ(control("POST", "/faults",
                      R"([{"match": "groups.yahoo.com/group/VintageRadio/polls?id=2", "status": 500},
                          {"match": "groups.yahoo.com/group/VintageRadio/database?table=1&start=11", "status": 503},
                          {"match": "groups.yahoo.com/group/VintageRadio/links/Manuals/Philco/", "status": 500}])"),
              200);
    const test::CliResult run = download({"VintageRadio"});
    // Faults are removed right after the run, before any check can stop the test, because the
    // service is shared.
    control("DELETE", "/faults");
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QRegularExpression("VintageRadio +Error"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("The poll http://groups.yahoo.com/group/VintageRadio/polls?id=2 of VintageRadio could not be read: HTTP 500"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("the table \"Tube substitutes\" of VintageRadio: page 2 could not be read: HTTP 503"));
    EXPECT_TRUE(run.output.contains("The link folder Manuals/Philco of VintageRadio could not be read: HTTP 500"));
    EXPECT_EQ(contents(polls), pollsBefore);
    EXPECT_EQ(contents(table), tableBefore);
    EXPECT_EQ(contents(links), linksBefore);
    // What was read whole is stored again.
    EXPECT_EQ(python(kCsv, infoFile("VintageRadio", "database/Radios_Sets of members.csv")).toArray().size(), 4);
}

} // namespace
} // namespace brindle
