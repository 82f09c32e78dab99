// brindle-cli's login, groups and logout through the simulated service, and a
// download of a members-only group whose session ends several times during the run.
// No password may reach the output, the log or the page copies.
#include "groupsim/fixture_loader.h"
#include "support/cli_process.h"
#include "support/groupsim_process.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

const QString kPassword = QStringLiteral("demo-pass");

QString fixturePath()
{
    // BRINDLE_SOURCE_DIR is joined to the literal at compile time, so the path is fixed per build;
    // both the service and the later loadFixtureFile call read this same fixture, which keeps the
    // expected message count in step with what is served.
    return QStringLiteral(BRINDLE_SOURCE_DIR "/tools/groupsim/fixtures/demo.json");
}

// One simulated service is shared by every test in the suite, while each test object gets fresh
// temporary home and archive folders, so stored accounts, settings and debug files never carry
// over from one test to the next.
class CliSession : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        service = new test::GroupsimProcess({QStringLiteral("--data"), fixturePath()});
        // If the service does not start, its own error text is printed with the failure.
        ASSERT_TRUE(service->started()) << service->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete service;
        // The service pointer is owned by the suite; it is reset after delete so nothing later
        // holds a dangling address.
        service = nullptr;
    }

    using Result = test::CliResult;

    // Runs brindle-cli with a home of this test's own, through the simulated service.
    Result cli(const QStringList &arguments, const QByteArray &input = QByteArray())
    {
        // The caller's arguments come first and --pacing 0 is always appended; the setup passes
        // the service's proxy address, this test's home, the bytes for standard input and a flag.
        return test::runBrindleCli(arguments + QStringList{QStringLiteral("--pacing"), QStringLiteral("0")},
                                   {service->proxyUrl(), m_home.path(), input, true});
    }

    Result login(const QString &password)
    {
        // The password reaches the CLI only on standard input, followed by a newline, never as an
        // argument. --debug makes the run leave a log and page copies, which the tests then search
        // for the password.
        return cli({QStringLiteral("login"), QStringLiteral("--user"), QStringLiteral("demo_user"),
                    QStringLiteral("--password-stdin"), QStringLiteral("--debug")},
                   password.toUtf8() + "\n");
    }

    // POST to groupsim's control endpoint.
    static void control(const QString &path)
    {
        QProcess curl;
        // The POST sends an explicit zero Content-Length header and no body.
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-X"), QStringLiteral("POST"),
                                            QStringLiteral("-H"), QStringLiteral("Content-Length: 0"),
                                            QStringLiteral("http://127.0.0.1:%1%2").arg(service->port()).arg(path)});
        // ASSERT in a void helper returns only from this helper, so a timeout marks the test
        // failed while the caller goes on.
        ASSERT_TRUE(curl.waitForFinished(30000));
    }

    // The sign-ins groupsim has answered since its journal was last cleared.
    static int signIns()
    {
        QProcess curl;
        // The wait's result is not checked here; if curl fails or prints something that is not a
        // JSON array, the loop sees an empty array and the count is 0.
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("http://127.0.0.1:%1/requests").arg(service->port())});
        curl.waitForFinished(30000);
        int count = 0;
        for (const QJsonValue &entry : QJsonDocument::fromJson(curl.readAllStandardOutput()).array()) {
            const QJsonObject request = entry.toObject();
            // A bool adds 0 or 1, so only POSTs to the login address are counted and page fetches
            // in the journal are ignored.
            count += request.value(QStringLiteral("method")).toString() == QLatin1String("POST")
                     && request.value(QStringLiteral("url")).toString() == QLatin1String("http://login.yahoo.com/config/login");
        }
        return count;
    }

    // Every file below the home folder (settings, log, page copies) and the archive
    // that holds the text.
    QStringList filesHolding(const QString &text) const
    {
        QStringList found;
        for (const QString &root : {m_home.path(), m_archive.path()}) {
            // QDir::Hidden also lists hidden entries, which matters because the debug files sit
            // below the home's .local folder.
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                // Files that cannot be opened are skipped. Each file is read whole and searched
                // for the UTF-8 bytes of the text.
                if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                    found << file.fileName();
            }
        }
        return found;
    }

    // Set in SetUpTestSuite and shared by all tests; m_home and m_archive are created and removed
    // with each test object.
    static test::GroupsimProcess *service;
    QTemporaryDir m_home;
    QTemporaryDir m_archive;
};

test::GroupsimProcess *CliSession::service = nullptr;

TEST_F(CliSession, WrongPasswordIsRefusedAndNothingIsStored)
{
    const Result refused = login(QStringLiteral("not-the-password"));
    EXPECT_EQ(refused.exitCode, 1) << refused.output.toStdString();
    EXPECT_TRUE(refused.output.contains(QStringLiteral("Login Error : Please check your Login and password.")))
        << refused.output.toStdString();
    // The refused password also went through the direct login's address: it is in
    // neither the output nor the log and page copies of this --debug run.
    EXPECT_FALSE(refused.output.contains(QStringLiteral("not-the-password")));
    // This page copy shows that the --debug run really wrote files, so the empty search on the
    // next line does not pass merely because nothing was written.
    EXPECT_TRUE(QFile::exists(m_home.path() + QStringLiteral("/.local/share/Brindle2 Debug/SecAfterButtonClick-2.html")));
    EXPECT_EQ(filesHolding(QStringLiteral("not-the-password")), QStringList());

    // A refused login stores no account, so a following command fails with status 1.
    const Result groups = cli({QStringLiteral("groups")});
    EXPECT_EQ(groups.exitCode, 1);
    EXPECT_TRUE(groups.output.contains(QStringLiteral("No account is stored"))) << groups.output.toStdString();
}

TEST_F(CliSession, LoginGroupsDownloadAndLogout)
{
    const Result signedIn = login(kPassword);
    ASSERT_EQ(signedIn.exitCode, 0) << signedIn.output.toStdString();
    EXPECT_TRUE(signedIn.output.contains(QStringLiteral("Logged in as demo_user"))) << signedIn.output.toStdString();

    const Result cached = cli({QStringLiteral("groups")});
    ASSERT_EQ(cached.exitCode, 0) << cached.output.toStdString();
    // Only lines that start with "[" are kept, so headings and other text do not affect the
    // comparison; both the names and their order are checked.
    const QStringList lines = cached.output.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^\\[")));
    EXPECT_EQ(lines, (QStringList{"[x] cocina-latina", "[x] FamilyTree_Research", "[x] NightOwlsClub",
                                  "[x] VintageRadio"}));
    // --refresh makes the CLI list the groups again; only one of them is checked here.
    const Result refreshed = cli({QStringLiteral("groups"), QStringLiteral("--refresh")});
    ASSERT_EQ(refreshed.exitCode, 0) << refreshed.output.toStdString();
    EXPECT_TRUE(refreshed.output.contains(QStringLiteral("[x] FamilyTree_Research")));

    // The members-only group with a session that lasts 6 pages: the login check signs in
    // again whenever a page asks for it, and no message is lost.
    control(QStringLiteral("/requests/clear"));
    // The journal was cleared just before this, so signIns later counts only this download's
    // sign-ins; the limit makes each session end after 6 pages.
    control(QStringLiteral("/sessions/limit?pages=6"));
    const Result run = cli({QStringLiteral("download"), QStringLiteral("--section"), QStringLiteral("messages"),
                            QStringLiteral("--group"), QStringLiteral("FamilyTree_Research"), QStringLiteral("--dir"),
                            m_archive.path(), QStringLiteral("--format"), QStringLiteral("eml"), QStringLiteral("--debug")});
    // The limit goes back to 0 right after the run and before any check that could stop the test,
    // because the service is shared by the whole suite.
    control(QStringLiteral("/sessions/limit?pages=0"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // " +" allows any run of spaces between the group name and its status column.
    EXPECT_TRUE(run.output.contains(QRegularExpression(QStringLiteral("FamilyTree_Research +Completed"))))
        << run.output.toStdString();
    QString why;
    // The fixture is read again here, independently of the service, to get the expected count: the
    // eml format writes one file per message.
    const auto data = groupsim::loadFixtureFile(fixturePath(), &why);
    ASSERT_TRUE(data) << why.toStdString();
    const auto &messages = data->group("FamilyTree_Research")->messages;
    EXPECT_EQ(QDir(m_archive.path() + QStringLiteral("/Messages/FamilyTree_Research")).entryList(QDir::Files).size(),
              qsizetype(messages.size()));
    // At least 4 POSTs to the login address during the download alone, because the login was made
    // before the journal was cleared.
    EXPECT_GE(signIns(), 4) << "the session ended several times and was restored each time";

    // The log and the page copies of the --debug run exist, and hold no password.
    const QString debugFolder = m_home.path() + QStringLiteral("/.local/share/Brindle2 Debug/");
    EXPECT_TRUE(QFile::exists(debugFolder + QStringLiteral("Brindle_LogFile.log")));
    EXPECT_TRUE(QFile::exists(debugFolder + QStringLiteral("login.html")));
    // Both the home folder and the archive are searched.
    EXPECT_EQ(filesHolding(kPassword), QStringList());
    EXPECT_FALSE(run.output.contains(kPassword));

    const Result out = cli({QStringLiteral("logout")});
    EXPECT_EQ(out.exitCode, 0) << out.output.toStdString();
    // A fresh "again" folder keeps the earlier download's files out of this run. Without a stored
    // account the members-only group is reported Not Available, with status 1.
    const Result afterLogout = cli({QStringLiteral("download"), QStringLiteral("--section"), QStringLiteral("messages"),
                                    QStringLiteral("--group"), QStringLiteral("FamilyTree_Research"),
                                    QStringLiteral("--dir"), m_archive.path() + QStringLiteral("/again")});
    EXPECT_EQ(afterLogout.exitCode, 1) << afterLogout.output.toStdString();
    EXPECT_TRUE(afterLogout.output.contains(QRegularExpression(QStringLiteral("FamilyTree_Research +Not Available"))))
        << afterLogout.output.toStdString();
}

TEST_F(CliSession, PasswordIsNeverAnArgument)
{
    // Without --password-stdin the command line is rejected with status 2.
    const Result noStdin = cli({QStringLiteral("login"), QStringLiteral("--user"), QStringLiteral("demo_user")});
    EXPECT_EQ(noStdin.exitCode, 2);
    const Result asArgument = cli({QStringLiteral("login"), QStringLiteral("--user"), QStringLiteral("demo_user"),
                                   QStringLiteral("--password"), kPassword});
    // A --password option is also rejected with status 2, and the next check makes sure the
    // rejection does not echo the password back.
    EXPECT_EQ(asArgument.exitCode, 2);
    EXPECT_FALSE(asArgument.output.contains(kPassword));
}

} // namespace
} // namespace brindle
