// The update check: the version rules, the 30-day schedule and the three tries
// against the maker's site (groupsim, reached as the HTTP proxy on loopback).
#include "maintenance/update_check.h"
#include "maintenance/update_schedule.h"
#include "platform/registry/registry.h"
#include "settings/store/settings_store.h"
#include "unit/maintenance/maintenance_test_support.h"

#include "groupsim/fixture_loader.h"
#include "groupsim/groupsim_server.h"
#include "support/groupsim_process.h"

#include <QJsonValue>

#include <gtest/gtest.h>

using namespace brindle;

namespace {

TEST(UpdateVersions, CompareNumberByNumber)
{
    struct Case {
        const char *a;
        const char *b;
        int order;
    };
    // Numbers are compared as whole numbers (4.10 is above 4.9). A missing number counts as zero,
    // so 4.3.0 equals 4.3, and so does an empty one, so "4..3" equals "4.0.3". Leading zeros do
    // not count, and numbers too long for 64 bits are still ordered.
    const Case cases[] = {
        {"4.3", "4.3", 0}, {"4.3.0", "4.3", 0}, {"04.30", "4.30", 0}, {"4.4", "4.3", 1}, {"4.3.1", "4.3", 1},
        {"4.10", "4.9", 1}, {"5", "4.99", 1}, {"4.2.9", "4.3", -1}, {"3", "4.3", -1},
        {"4.300000000000000000000001", "4.300000000000000000000000", 1}, {".", "4.3", -1}, {"4..3", "4.0.3", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order) << c.a << " " << c.b;
        // Swapping the arguments must flip the sign of the answer.
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order) << c.b << " " << c.a;
    }
    // The shown version uses the locale's decimal separator.
    EXPECT_EQ(shownVersion(QStringLiteral("4.3"), QLocale(QLocale::German)), QStringLiteral("4,3"));
}

TEST(UpdateVersions, OnlyWebAddressesMayBeOpened)
{
    // Only http and https with a host and no space count, whatever the case of the scheme.
    for (const char *address : {"http://www.marrowsoft.example/brindle/", "HTTPS://example.org/a?b=1"})
        EXPECT_TRUE(isWebAddress(QString::fromLatin1(address))) << address;
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://example.org/",
                                "mailto:a@example.org", "http://", "http:/relative", "", "http://exa mple.org/"})
        EXPECT_FALSE(isWebAddress(QString::fromLatin1(address))) << address;
}

TEST(UpdateEvaluation, Cases)
{
    struct Case {
        const char *what;
        const char *ini;
        std::optional<QString> currentVersion;
        bool newVersion;
        QStringList log;
        QString opened;
    };
    const QString latest = QStringLiteral("You are using the latest version : ");
    const QString newer = QStringLiteral("New Version Available : ");
    const QString site = QStringLiteral("http://www.marrowsoft.example/brindle/");
    // When the site has a newer version, currentVersion is that version and Msg is logged trimmed;
    // otherwise it is the running version and Msg is not logged. A version that is no number gives
    // no currentVersion and logs only Msg. A web address is opened even without a newer version,
    // and any other address is refused. Text without an [Update] section, of any case, logs the
    // plain latest-version line.
    const QList<Case> cases = {
        {"same version", "[Update]\nversion=4.3\nMsg=Hello\nURLToOpen=http://www.marrowsoft.example/brindle/\n",
         QStringLiteral("4.3"), false, {latest, " "}, {}},
        {"older version", "[Update]\nversion= 4.2.9 \nMsg=Hello\n", QStringLiteral("4.3"), false, {latest, " "}, {}},
        {"newer version", "[Update]\nversion=4.4\nMsg=  Get it now  \nURLToOpen= http://www.marrowsoft.example/brindle/ \n",
         QStringLiteral("4.4"), true, {newer, " ", "Get it now"}, site},
        {"newer by its third number", "[Update]\nversion=4.3.1\n", QStringLiteral("4.3.1"), true, {newer, " "}, {}},
        {"no version, an address", "[update]\nURLToOpen=http://www.marrowsoft.example/brindle/\n",
         QStringLiteral("4.3"), false, {"You are using the latest version"}, site},
        {"version that is no number", "[Update]\nversion=4.4beta\nMsg=Beta\nURLToOpen=https://example.org/b\n",
         std::nullopt, false, {"Beta"}, QStringLiteral("https://example.org/b")},
        {"address that is no web address", "[Update]\nversion=5\nURLToOpen=file:///usr/bin/xterm\n",
         QStringLiteral("5"), true, {newer, " "}, {}},
        {"not an update file", "<html>Not found</html>", QStringLiteral("4.3"), false, {"You are using the latest version"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const UpdateEvaluation e = evaluateUpdateInfo(QString::fromUtf8(c.ini), QStringLiteral("4.3"));
        EXPECT_EQ(e.currentVersion, c.currentVersion);
        EXPECT_EQ(e.newVersion, c.newVersion);
        EXPECT_EQ(e.log, c.log);
        EXPECT_EQ(e.addressToOpen, c.opened);
    }
    // A refused address is kept in refusedAddress and not opened.
    EXPECT_EQ(evaluateUpdateInfo(QStringLiteral("[Update]\nURLToOpen=file:///usr/bin/xterm\n"), QStringLiteral("4.3")).refusedAddress,
              QStringLiteral("file:///usr/bin/xterm"));
}

class UpdateScheduleTest : public ::testing::Test {
protected:
    // Settings calls go to this test's registry while the test runs; TearDown removes it again
    // before the registry is destroyed.
    void SetUp() override { setSettingsRegistry(m_registry.get()); }
    void TearDown() override { setSettingsRegistry(nullptr); }

    std::unique_ptr<Registry> m_registry = test::freshRegistry(QStringLiteral("r"));
    // A fixed day makes every addDays result the same on each run.
    const QDate m_today{2024, 3, 31};
};

TEST_F(UpdateScheduleTest, DueEveryThirtyDays)
{
    EXPECT_TRUE(isUpdateCheckDue(std::nullopt, m_today));
    EXPECT_FALSE(isUpdateCheckDue(m_today, m_today));
    EXPECT_FALSE(isUpdateCheckDue(m_today.addDays(-29), m_today));
    // The check is due 30 days or more after the last one, and also when the stored day lies after
    // today.
    EXPECT_TRUE(isUpdateCheckDue(m_today.addDays(-30), m_today));
    EXPECT_TRUE(isUpdateCheckDue(m_today.addDays(-3000), m_today));
    EXPECT_TRUE(isUpdateCheckDue(m_today.addDays(1), m_today));
}

TEST_F(UpdateScheduleTest, StartUpRecordsTheDayOnlyWhenACheckIsDue)
{
    const QString name = QStringLiteral("UpdatedCheckedOn");
    // Never checked: due, and today is written as an 8-byte day count.
    EXPECT_TRUE(takeAutomaticUpdateCheck(m_today));
    // The day is stored as raw Binary data of 8 bytes, read back through the Date setting type.
    const auto stored = readRawSetting(name);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, RegistryType::Binary);
    EXPECT_EQ(stored->data.size(), 8);
    EXPECT_EQ(readTypedSetting(name, SettingType::Date).toDate(), m_today);

    writeTypedSetting(name, m_today.addDays(-29), SettingType::Date);
    EXPECT_FALSE(takeAutomaticUpdateCheck(m_today));
    // When no check is due, the stored day is left as it was.
    EXPECT_EQ(readTypedSetting(name, SettingType::Date).toDate(), m_today.addDays(-29));

    writeTypedSetting(name, m_today.addDays(-30), SettingType::Date);
    EXPECT_TRUE(takeAutomaticUpdateCheck(m_today));
    EXPECT_EQ(readTypedSetting(name, SettingType::Date).toDate(), m_today);

    // A value that is no date does not put the check off for ever.
    writeRawSetting(name, RegistryValue::fromDword(7));
    // A DWORD in place of the 8-byte value is read as no date, so the check is due and the day is
    // written anew.
    EXPECT_TRUE(takeAutomaticUpdateCheck(m_today));
    EXPECT_EQ(readTypedSetting(name, SettingType::Date).toDate(), m_today);
}

// The update window's log as the check writes it: "--" marks a clearing.
class RecordedLog : public UpdateLog {
public:
    // Each clearing of the window is recorded as "--", so the tests can see where the log was
    // cleared between lines.
    void clear() override { lines.append(QStringLiteral("--")); }
    void addLine(const QString &line) override { lines.append(line); }
    QStringList lines;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    // Loads the fixture, starts the server on a free port (a result of 0 would mean no port) and
    // sends the program's HTTP requests through it as a proxy.
    void serve(const char *fixture)
    {
        QString error;
        auto data = groupsim::loadFixture(QByteArray(fixture), &error);
        ASSERT_TRUE(data) << error.toStdString();
        m_server = std::make_unique<groupsim::GroupsimServer>(std::move(*data));
        ASSERT_GT(m_server->start(0), 0);
        test::useProxy(QString::fromStdString(m_server->proxyUrl()));
    }
    void TearDown() override
    {
        // The server is stopped and waited for before it is destroyed.
        if (m_server) {
            m_server->requestStop();
            m_server->wait();
        }
    }
    // Counts the journal entries for the update file, one per try.
    int updateFileRequests()
    {
        int count = 0;
        for (const QJsonValue &entry : m_server->service().journal().toJson())
            count += entry[QStringLiteral("url")].toString() == QStringLiteral("http://www.marrowsoft.example/marrowupdate.ini");
        return count;
    }

    std::unique_ptr<groupsim::GroupsimServer> m_server;
    RecordedLog m_log;
    // The running version is 4.3, the version the fixtures compare against.
    UpdateCheck m_check{nullptr, QStringLiteral("4.3")};
};

TEST_F(UpdateCheckTest, NewVersionFoundOnTheFirstTry)
{
    serve(R"({"updateInfo": "[Update]\r\nversion=4.4\r\nMsg=Brindle 4.4 is out\r\nURLToOpen=http://www.marrowsoft.example/brindle/\r\n"})");
    const UpdateCheckResult result = m_check.run(m_log);
    ASSERT_TRUE(result.reached);
    // The log is cleared before the first try and again when an answer arrives, before the result
    // is written.
    EXPECT_EQ(m_log.lines, QStringList({"--", "Trying Update Server - 1", "--", "New Version Available : ", " ", "Brindle 4.4 is out"}));
    EXPECT_EQ(result.evaluation.currentVersion, QStringLiteral("4.4"));
    EXPECT_EQ(result.evaluation.addressToOpen, QStringLiteral("http://www.marrowsoft.example/brindle/"));
    EXPECT_EQ(updateFileRequests(), 1);
}

TEST_F(UpdateCheckTest, FailsAfterThreeTries)
{
    serve("{}"); // no update file: the site answers 404
    const UpdateCheckResult result = m_check.run(m_log);
    EXPECT_FALSE(result.reached);
    // After three failed tries the log is cleared and the failure message points to the site.
    EXPECT_EQ(m_log.lines, QStringList({"--", "Trying Update Server - 1", "Server - 1 Failed.", "Trying Update Server - 2",
                                        "Server - 2 Failed.", "Trying Update Server - 3", "--", "Check Updates Failed.",
                                        "Please visit http://www.marrowsoft.example/ for updates."}));
    EXPECT_EQ(updateFileRequests(), 3);
}

TEST_F(UpdateCheckTest, ABrokenAnswerIsTriedAgain)
{
    // The first try gets a 503 and the second an answer cut short; the third reads the file, so
    // each broken answer costs one more try.
    serve(R"({"updateInfo": "[Update]\nversion=4.3\n",
              "faults": [{"match": "www.marrowsoft.example/marrowupdate.ini", "status": 503, "times": 1},
                         {"match": "www.marrowsoft.example/marrowupdate.ini", "cutAfter": 3, "times": 1}]})");
    const UpdateCheckResult result = m_check.run(m_log);
    ASSERT_TRUE(result.reached);
    EXPECT_EQ(m_log.lines, QStringList({"--", "Trying Update Server - 1", "Server - 1 Failed.", "Trying Update Server - 2",
                                        "Server - 2 Failed.", "Trying Update Server - 3", "--",
                                        "You are using the latest version : ", " "}));
    EXPECT_FALSE(result.evaluation.newVersion);
    EXPECT_EQ(updateFileRequests(), 3);
}

} // namespace
