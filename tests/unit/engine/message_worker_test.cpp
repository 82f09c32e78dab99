/*
 * Runs MessageWorker from end to end against canned group pages served by FakePageAccess,
 * recording progress, sound and log. It then checks the files written, the requests made, the
 * progress events and the stored last message. The fixture points the save folder at a temporary
 * directory, deletes OldFormat so the new layout applies, and sends log lines into m_log. make
 * builds a worker with zero pacing and the fixture's fakes. runGroups first writes a profile for
 * each group that lacks one, runs the worker with runHere, and returns the last status of row 0.
 * Many tests run a group twice, changing pages or options in between, to check what a later run
 * skips, replaces or keeps.
 */
#include "sections/messages/message_walker.h"
#include "sections/messages/message_files.h"
#include "sections/messages/message_worker.h"
#include "platform/dispatcher/dispatcher.h"
#include "settings/store/group_profile.h"
#include "settings/store/settings_store.h"

#include "canned_site.h"
#include "common/log.h"
#include "engine_fakes.h"
#include "qt_print.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

using namespace test;

class MessageWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_options.saveDir = m_root.path() + "/";
        m_options.errorWaveFile = m_root.path() + "/error.wav";
        m_options.successWaveFile = m_root.path() + "/ok.wav";
        // Grabbing is off unless a test turns it on, so only the grabbing test writes grabbed
        // names and addresses.
        m_options.grabOtherGroups = false;
        m_options.grabOtherUrls = false;
        deleteSetting("OldFormat");
        setLogSink([this](const QString &text) { m_log.append(text); });
    }
    void TearDown() override { setLogSink({}); }

    // to and from are lists of upper and lower message bounds, given below for a single group. A
    // to of 0 is used for no upper bound.
    std::unique_ptr<MessageWorker> make(const QStringList &groups, QList<int> to = {}, QList<int> from = {})
    {
        SectionWorker::Setup setup;
        setup.debug = m_debug;
        setup.userName = "member";
        setup.groups = groups;
        setup.options = &m_options;
        SectionWorker::Services services;
        services.pages = &m_pages;
        services.dispatcher = &m_dispatcher;
        services.progress = &m_progress;
        services.sound = &m_sound;
        services.pacing = Pacing::scaled(0);
        return std::make_unique<MessageWorker>(setup, services, to, from, simpleHtmlToText);
    }

    DownloadStatus runGroups(const QStringList &groups, QList<int> to = {}, QList<int> from = {})
    {
        // The groups are in the member's group list, so their last message is recorded.
        for (const QString &group : groups)
            if (readGroupProfile("member", group).isEmpty())
                writeGroupProfile("member", group, "C:N");
        auto worker = make(groups, to, from);
        worker->runHere();
        // Waiting is returned when the run never reported a row for group 0.
        return m_progress.lastStatus.value(0, DownloadStatus::Waiting);
    }

    QStringList files(const QString &group) const
    {
        // Plain file names, sorted by name, from the new layout's folder for the group.
        return QDir(m_root.path() + "/Messages/" + group).entryList(QDir::Files, QDir::Name);
    }

    QByteArray read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Counts exact matches of the address among every request made so far.
    int requests(const QString &address) const { return int(m_pages.requests.count(address)); }

    QTemporaryDir m_root;
    DownloadOptions m_options;
    FakePageAccess m_pages;
    InlineDispatcher m_dispatcher;
    RecordingProgress m_progress;
    RecordingSound m_sound;
    QStringList m_log;
    // Read by make, so it must be set before the worker is built.
    bool m_debug = false;
};

TEST_F(MessageWorkerTest, ThreeLinkedMessagesGiveThreeFilesInEveryFormat)
{
    struct Case {
        int format;
        const char *extension;
    };
    // Format 0 writes .html pages; the other three write .eml files.
    for (const Case c : {Case{0, "html"}, Case{1, "eml"}, Case{3, "eml"}, Case{4, "eml"}}) {
        SCOPED_TRACE(c.format);
        const QString group = QStringLiteral("three%1").arg(c.format);
        addGroup(m_pages, group, chain(1, 3));
        m_options.messageFormat = MessageFormat(c.format);
        // Events are cleared for each case, so the row check below sees only this group's events.
        m_progress = RecordingProgress();
        EXPECT_EQ(runGroups({group}), DownloadStatus::Completed);
        const QString ext = QString::fromLatin1(c.extension);
        EXPECT_EQ(files(group), QStringList({"0000001." + ext, "0000002." + ext, "0000003." + ext}));
        const QByteArray second = read(m_root.path() + "/Messages/" + group + "/0000002." + ext);
        // HTML keeps the page with its escaped body. A mail format stores the raw message
        // unescaped, as UTF-8.
        if (c.format == 0)
            EXPECT_TRUE(second.contains("Body of message 2 &amp; more &lt;text&gt;.")) << second.constData();
        else
            EXPECT_EQ(second, rawMessage(group, 2).toUtf8());
        // Mail formats read the "?source=1" page, the HTML format the message page.
        EXPECT_EQ(requests(messageAddress(group, 2, c.format != 0)), 1);
        // Each format reads only its own page for message 2, exactly once.
        EXPECT_EQ(requests(messageAddress(group, 2, c.format == 0)), 0);
        // First and Last are the group's range, Current is the last message walked, and Saved is
        // the number of files written.
        EXPECT_TRUE(m_progress.events.contains(QStringLiteral("GroupRow 0 Completed First=1 Last=3 Current=3 Saved=3 Archived=0")))
            << m_progress.events.join("\n").toStdString();
    }
}

TEST_F(MessageWorkerTest, GroupEventsFollowTheWalk)
{
    addGroup(m_pages, "walk", chain(1, 2));
    EXPECT_EQ(runGroups({"walk"}), DownloadStatus::Completed);
    // The exact order for a two-message walk. Group setup comes first, then a Starting row with -1
    // counters before the range is known, then the item range 1-2. Each message gets a Downloading
    // row and text, followed by the Completed rows and texts. The double space before "of" is part
    // of the text.
    EXPECT_EQ(m_progress.events, QStringList({
        "GroupRange 0-1",
        "ItemReset",
        "GroupText Downloading From Group - walk (1 of 1) @0",
        "GroupRow 0 Starting First=-1 Last=-1 Current=-1 Saved=0 Archived=0",
        "ItemText Checking Group - walk @0",
        "ItemText Getting Group Information. @0",
        "ItemRange 1-2",
        "GroupRow 0 Downloading First=1 Last=2 Current=1 Saved=0 Archived=0",
        "ItemText Downloading Message 1  of 2 @1",
        "GroupRow 0 Downloading First=1 Last=2 Current=1 Saved=1 Archived=0",
        "ItemText Downloading Message 2  of 2 @2",
        "GroupRow 0 Completed First=1 Last=2 Current=2 Saved=2 Archived=0",
        "GroupText Completed Group - walk (1 of 1) @1",
        "ItemText Completed Message 1  of 2 @2",
        "ItemText Completed Downloading 1 Groups @2",
        "GroupText Completed all Message Downloads @1",
    }));
    // The log puts the group name and the first and last page between two lines of 36 dashes.
    const int start = int(m_log.indexOf(QString(36, '-')));
    ASSERT_GE(start, 0);
    EXPECT_EQ(m_log.mid(start, 5), QStringList({QString(36, '-'), "Group -walk", "First Page - 1", "Last Page - 2", QString(36, '-')}));
}

TEST_F(MessageWorkerTest, DebugRunsKeepCopiesOfTheWalkedPages)
{
    QStringList dumps;
    // The writer collects group/name for each dumped page. It is reset to empty after the run, so
    // it does not reach later tests.
    GroupSite::setPageDumpWriter([&](const QString &group, const QString &name, const QString &) {
        dumps.append(group + "/" + name);
    });
    m_debug = true;
    addGroup(m_pages, "dumped", chain(1, 3));
    EXPECT_EQ(runGroups({"dumped"}), DownloadStatus::Completed);
    GroupSite::setPageDumpWriter({});
    // The first page is dumped as FirstReq.html, later ones under their message number.
    EXPECT_TRUE(dumps.contains("dumped/FirstReq.html"));
    EXPECT_TRUE(dumps.contains("dumped/2.html"));
    EXPECT_TRUE(dumps.contains("dumped/3.html"));
}

TEST_F(MessageWorkerTest, FirstPageWithoutLinksTriesTheNextNumber)
{
    QList<CannedMessage> messages = chain(1, 3);
    // Message 1 links nowhere, yet 2 and 3 are still found and saved.
    messages[0].links.clear();
    addGroup(m_pages, "nolinks", messages);
    EXPECT_EQ(runGroups({"nolinks"}), DownloadStatus::Completed);
    EXPECT_EQ(files("nolinks"), QStringList({"0000001.html", "0000002.html", "0000003.html"}));
}

TEST_F(MessageWorkerTest, APageLinkingOnlyToItselfStopsTheGroupAfterTenRounds)
{
    QList<CannedMessage> messages = chain(1, 5);
    messages[1].links = {2};
    addGroup(m_pages, "loop", messages);
    // Message 2 links only to itself. It is fetched at least ten times, then the group stops
    // without ever requesting 3.
    EXPECT_EQ(runGroups({"loop"}), DownloadStatus::Stopped);
    EXPECT_EQ(files("loop"), QStringList({"0000001.html", "0000002.html"}));
    EXPECT_EQ(requests(messageAddress("loop", 3, false)), 0);
    EXPECT_GE(requests(messageAddress("loop", 2, false)), 10);
}

TEST_F(MessageWorkerTest, AFailedMessageFetchEndsTheGroupWithError)
{
    m_options.enableSoundEvents = true;
    // Creates the error sound file so the failure has a sound to play.
    QFile(m_options.errorWaveFile).open(QIODevice::WriteOnly);
    addGroup(m_pages, "broken", chain(1, 4));
    // Message 3's page is gone, so 1 and 2 are saved and the group ends with Error. runGroups
    // reports only row 0, the broken group.
    m_pages.pages.remove(messageAddress("broken", 3, false));
    EXPECT_EQ(runGroups({"broken", "other"}), DownloadStatus::Error);
    EXPECT_EQ(files("broken"), QStringList({"0000001.html", "0000002.html"}));
    EXPECT_EQ(m_sound.played.first(), m_options.errorWaveFile);
    // The record says how far the group got, so a later run can go on from there.
    MessageWalker model(&m_pages, 0, 0, false, &m_options, {}, "member", "broken");
    EXPECT_EQ(model.readLastMessage(), 2);
}

TEST_F(MessageWorkerTest, GroupsWithoutARangeOrPagesEndAsNotAvailableOrError)
{
    // A group whose lists show no message ends NotAvailable. A group whose first list page is
    // missing ends Error.
    m_pages.pages[groupUrl("empty")] = "<html>home</html>";
    m_pages.pages[groupUrl("empty") + "/messages/1"] = "<html>no messages</html>";
    m_pages.pages[groupUrl("empty") + "/messages/"] = "<html>no messages</html>";
    addGroup(m_pages, "gone", chain(1, 2));
    m_pages.pages.remove(groupUrl("gone") + "/messages/1");
    auto worker = make({"empty", "gone"});
    worker->runHere();
    EXPECT_EQ(m_progress.lastStatus.value(0), DownloadStatus::NotAvailable);
    EXPECT_EQ(m_progress.lastStatus.value(1), DownloadStatus::Error);
}

TEST_F(MessageWorkerTest, AdultConfirmationWithoutAcceptEndsTheGroupWithError)
{
    addGroup(m_pages, "adult", chain(1, 2));
    // The group's home redirects to an adult confirmation, and the accept click then fails.
    m_pages.redirects[groupUrl("adult")] = "http://groups.yahoo.com/adultconf?dest=/group/adult";
    m_pages.clickResult = false;
    EXPECT_EQ(runGroups({"adult"}), DownloadStatus::Error);
    EXPECT_TRUE(files("adult").isEmpty());
}

TEST_F(MessageWorkerTest, StopAllDuringTheSecondOfFiveGroups)
{
    const QStringList groups = {"s1", "s2", "s3", "s4", "s5"};
    for (const QString &g : groups)
        addGroup(m_pages, g, chain(1, 4));
    auto worker = make(groups);
    // The stop comes while s2's message 2 is being fetched. That message is still saved; the rest
    // of s2 and every later group end Skipped, and no request reaches s3 to s5.
    m_pages.onFetch = [&](const QString &address) {
        if (address == messageAddress("s2", 2, false))
            worker->requestStopAll();
    };
    worker->runHere();
    EXPECT_EQ(m_progress.lastStatus.value(0), DownloadStatus::Completed);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(m_progress.lastStatus.value(i), DownloadStatus::Skipped) << i;
    for (const QString &request : m_pages.requests)
        EXPECT_TRUE(request.contains("/s1") || request.contains("/s2")) << request.toStdString();
    EXPECT_EQ(files("s2"), QStringList({"0000001.html", "0000002.html"}));
    // The final group text still reports position 5 although four groups were skipped.
    EXPECT_TRUE(m_progress.events.endsWith("GroupText Completed all Message Downloads @5"));
}

TEST_F(MessageWorkerTest, FromAndToBoundTheWalk)
{
    QList<CannedMessage> messages = chain(1, 8);
    // Removing index 2 drops message 3, and the links of 2 and 4 are set to step over it.
    messages.removeAt(2);   // message 3 was deleted
    messages[1].links = {1, 4};
    messages[2].links = {2, 5};
    addGroup(m_pages, "range", messages);

    // From in a gap starts at the next existing message; To ends the walk.
    EXPECT_EQ(runGroups({"range"}, {6}, {3}), DownloadStatus::Completed);
    // From 3 starts at 4 and To 6 stops after 6, so neither 7 nor 1 is ever requested.
    EXPECT_EQ(files("range"), QStringList({"0000004.html", "0000005.html", "0000006.html"}));
    EXPECT_EQ(requests(messageAddress("range", 7, false)), 0);
    EXPECT_EQ(requests(messageAddress("range", 1, false)), 0);

    // The next run goes on from the stored position.
    MessageWalker model(&m_pages, 0, 0, false, &m_options, {}, "member", "range");
    // The record holds 6, the last message saved in the bounded run.
    const int stored = model.readLastMessage();
    EXPECT_EQ(stored, 6);
    m_progress = RecordingProgress();
    // Starting at 7 with no upper bound adds 7 and 8, making five files.
    EXPECT_EQ(runGroups({"range"}, {0}, {stored + 1}), DownloadStatus::Completed);
    EXPECT_EQ(files("range").size(), 5);
    EXPECT_TRUE(files("range").contains("0000008.html"));

    // Nothing left: the group completes without fetching a message.
    m_pages.requests.clear();
    m_progress = RecordingProgress();
    // From 9 is past the last message, 8.
    EXPECT_EQ(runGroups({"range"}, {0}, {9}), DownloadStatus::Completed);
    for (const QString &request : m_pages.requests)
        EXPECT_FALSE(request.contains("/message/")) << request.toStdString();
}

TEST_F(MessageWorkerTest, ToInAGapEndsBeforeTheNextMessage)
{
    QList<CannedMessage> messages = chain(1, 6);
    // Message 4 is removed, and 3 and 5 now link across the gap.
    messages.removeAt(3);   // message 4 was deleted
    messages[2].links = {2, 5};
    messages[3].links = {3, 6};
    addGroup(m_pages, "gap", messages);
    // To 4 falls in the gap, so the walk ends after 3 and never requests 5.
    EXPECT_EQ(runGroups({"gap"}, {4}, {0}), DownloadStatus::Completed);
    EXPECT_EQ(files("gap"), QStringList({"0000001.html", "0000002.html", "0000003.html"}));
    EXPECT_EQ(requests(messageAddress("gap", 5, false)), 0);
}

TEST_F(MessageWorkerTest, WithoutAUserNothingIsRecorded)
{
    // "Profiles" itself holds the login profiles; a run without a user must not touch it.
    writeSetting("Profiles\\norecord", "secret");
    addGroup(m_pages, "norecord", chain(1, 2));
    // Unlike make, this setup has no user name and no sound player.
    SectionWorker::Setup setup;
    setup.groups = {"norecord"};
    setup.options = &m_options;
    SectionWorker::Services services;
    services.pages = &m_pages;
    services.dispatcher = &m_dispatcher;
    services.progress = &m_progress;
    services.pacing = Pacing::scaled(0);
    MessageWorker worker(setup, services, {}, {}, simpleHtmlToText);
    worker.runHere();
    EXPECT_EQ(m_progress.lastStatus.value(0), DownloadStatus::Completed);
    EXPECT_EQ(readSetting("Profiles\\norecord"), "secret");
    MessageWalker model(&m_pages, 0, 0, false, &m_options, {}, {}, "norecord");
    // With no user, the walker reads -1: no record exists.
    EXPECT_EQ(model.readLastMessage(), -1);
}

TEST_F(MessageWorkerTest, OldFormatLayoutAndDatePrefix)
{
    // OldFormat puts files under group/Messages. With the date option on, the page's Date line
    // becomes the file prefix.
    writeTypedSetting("OldFormat", true, SettingType::Boolean);
    m_options.useMessageDateFormat = true;
    addGroup(m_pages, "dated", chain(1, 1));
    EXPECT_EQ(runGroups({"dated"}), DownloadStatus::Completed);
    EXPECT_EQ(QDir(m_root.path() + "/dated/Messages").entryList(QDir::Files),
              QStringList({"_01__05__2004_10_23_AM_0000001.html"}));
    // The new-layout folder is never created.
    EXPECT_FALSE(QDir(m_root.path() + "/Messages").exists());
}

TEST_F(MessageWorkerTest, DetailedHtmlSavesTheSourcePage)
{
    // Detailed HTML saves the source page, the one holding the source cell, and requests it once.
    m_options.downloadDetailMessage = true;
    addGroup(m_pages, "detail", chain(1, 1));
    EXPECT_EQ(runGroups({"detail"}), DownloadStatus::Completed);
    EXPECT_TRUE(read(m_root.path() + "/Messages/detail/0000001.html").contains("class=\"source user\""));
    EXPECT_EQ(requests(messageAddress("detail", 1, true)), 1);
}

TEST_F(MessageWorkerTest, MsgFormatKeepsTheMailFileBesideTheMessageFile)
{
    // Skipped when the converter program is not executable.
    if (!QFileInfo(converterProgram()).isExecutable())
        GTEST_SKIP() << "the converter is not built";
    m_options.messageFormat = MessageFormat::OutlookMsg;
    addGroup(m_pages, "outlook", chain(1, 2));
    EXPECT_EQ(runGroups({"outlook"}), DownloadStatus::Completed);
    // Each .msg is made from the .eml beside it, and both are kept.
    EXPECT_EQ(files("outlook"), QStringList({"0000001.eml", "0000001.msg", "0000002.eml", "0000002.msg"}));
}

// What the walk does with a page that loaded but holds no message (a deleted one):
// nothing is written, nothing replaced, the note says which number, and the record
// passes it, since no later run could get more of it.
TEST_F(MessageWorkerTest, APageWithoutTheMessageIsNotedAndPassed)
{
    // In a mail format the source page of message 2 shows no source; in the HTML
    // format the last message's page links to no message at all.
    const struct { MessageFormat format; int gone; } cases[] = {
        {MessageFormat::OutlookExpress, 2},
        {MessageFormat::Html, 3},
    };
    // A first run saves all three messages. Then the gone message's page is replaced by one
    // without a message, and a second run asks for every message again.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.format));
        m_options.messageFormat = c.format;
        const QString group = QStringLiteral("nosource%1").arg(int(c.format));
        addGroup(m_pages, group, chain(1, 3));
        ASSERT_EQ(runGroups({group}), DownloadStatus::Completed);
        // files is sorted, so index gone-1 is the file of message gone.
        const QString goneFile = m_root.path() + "/Messages/" + group + "/" + files(group).at(c.gone - 1);
        const QByteArray stored = read(goneFile);
        const bool html = c.format == MessageFormat::Html;
        // In the mail case the replacement still links to 3, so the walk can go on.
        m_pages.pages[messageAddress(group, c.gone, !html)] =
            html ? "<html>Message does not exist</html>"
                 : "<html><a href=\"/group/" + group + "/message/3\">3</a>Message does not exist</html>";
        m_progress = RecordingProgress();
        m_log.clear();
        m_options.ignoreDuplicated = false; // ask for every message again
        EXPECT_EQ(runGroups({group}), DownloadStatus::Completed);
        m_options.ignoreDuplicated = true;
        // The file from the first run is unchanged.
        EXPECT_EQ(read(goneFile), stored);
        const QString note = QStringLiteral("Message %1 of %2: the page holds no message, nothing saved").arg(c.gone).arg(group);
        EXPECT_TRUE(m_log.contains(note)) << m_log.join("\n").toStdString();
        EXPECT_TRUE(m_progress.events.contains("ItemText " + note + QStringLiteral(" @%1").arg(c.gone)));
        // Saved=2: the message without content is not counted.
        EXPECT_TRUE(m_progress.events.contains(QStringLiteral("GroupRow 0 Completed First=1 Last=3 Current=3 Saved=2 Archived=0")))
            << m_progress.events.join("\n").toStdString();
        MessageWalker model(&m_pages, 0, 0, false, &m_options, {}, "member", group);
        // The record passes the gone message and reaches 3.
        EXPECT_EQ(model.readLastMessage(), 3);
    }
}

// Fetches and saves that fail, in both kinds of format, on a fresh archive and over
// a good one: the group ends Error with the reason, no earlier file changes, and
// the record stays before the message that failed.
TEST_F(MessageWorkerTest, FailuresEndTheGroupWithTheReasonAndKeepEveryEarlierFile)
{
    struct Case {
        const char *name;
        const char *reason;                      // part of the progress text
        std::function<void(const QString &group)> breakIt;
    };
    // Address of message 3, either its plain page or its source page.
    const auto page3 = [](const QString &group, bool source) { return messageAddress(group, 3, source); };
    // Four ways to break message 3. Both its pages can fail with HTTP 500, redirect to the sign-in
    // address, or show a sign-in form with a password field. Or a folder can stand where its file
    // goes.
    const Case cases[] = {
        {"http500", "could not be fetched: HTTP 500",
         [&](const QString &g) { m_pages.failures[page3(g, false)] = m_pages.failures[page3(g, true)] = "HTTP 500"; }},
        {"signin", "could not be fetched: the service answered with http://login.yahoo.com/config/login",
         [&](const QString &g) {
             m_pages.redirects[page3(g, false)] = m_pages.redirects[page3(g, true)] = "http://login.yahoo.com/config/login";
         }},
        {"signinform", "could not be fetched: the service asked for a sign-in",
         [&](const QString &g) {
             const QString form = "<html><form action=\"http://login.yahoo.com/config/login\" method=post>"
                                  "<a href=\"/group/" + g + "/message/4\">4</a>"
                                  "<input name=login><INPUT TYPE=\"Password\" name=passwd></form></html>";
             m_pages.pages[page3(g, false)] = m_pages.pages[page3(g, true)] = form;
         }},
        {"blocked", "could not be saved: cannot replace",
         [&](const QString &g) {
             // Another program put a folder where the third message's file goes.
             const QString folder = m_root.path() + "/Messages/" + g;
             for (const char *name : {"/0000003.html", "/0000003.eml"}) {
                 QFile::remove(folder + name);
                 QDir().mkpath(folder + name);
             }
         }},
    };
    // Every case runs in HTML and one mail format, on a fresh group and over a fully saved one: 2
    // × 4 × 2 = 16 runs.
    for (const MessageFormat format : {MessageFormat::Html, MessageFormat::OutlookExpress}) {
        for (const Case &c : cases) {
            for (const bool overGoodArchive : {false, true}) {
                // The name joins the case name, the format's number and the archive flag, so no
                // two runs share a group folder.
                const QString group = QStringLiteral("%1%2%3").arg(QLatin1String(c.name)).arg(int(format)).arg(overGoodArchive);
                SCOPED_TRACE(group.toStdString());
                m_options.messageFormat = format;
                addGroup(m_pages, group, chain(1, 4));
                if (overGoodArchive) {
                    ASSERT_EQ(runGroups({group}), DownloadStatus::Completed);
                }
                const QString folder = m_root.path() + "/Messages/" + group;
                // The break comes after the optional good run, so in the blocked case the saved
                // file is replaced by a folder.
                c.breakIt(group);
                // A copy of every file before the failing run. Each must be byte for byte the same
                // afterwards.
                QMap<QString, QByteArray> before;
                for (const QString &file : files(group))
                    before[file] = read(folder + "/" + file);
                m_progress = RecordingProgress();
                m_log.clear();
                writeGroupProfile("member", group, "C:N");

                // Over a good archive every message is asked for again.
                m_options.ignoreDuplicated = !overGoodArchive;
                EXPECT_EQ(runGroups({group}), DownloadStatus::Error);
                m_options.ignoreDuplicated = true;
                for (auto it = before.begin(); it != before.end(); ++it)
                    EXPECT_EQ(read(folder + "/" + it.key()), it.value()) << it.key().toStdString();
                const QStringList reasons = m_progress.events.filter(QLatin1String(c.reason));
                // The reason must appear in exactly one progress event and at least once in the
                // log.
                EXPECT_EQ(reasons.size(), 1) << m_progress.events.join("\n").toStdString();
                EXPECT_FALSE(m_log.filter(QLatin1String(c.reason)).isEmpty());
                MessageWalker model(&m_pages, 0, 0, false, &m_options, {}, "member", group);
                // The record stays at 2, before message 3, which failed.
                EXPECT_EQ(model.readLastMessage(), 2);
            }
        }
    }
}

TEST_F(MessageWorkerTest, AFullDiskEndsTheGroupAndKeepsTheStoredMessages)
{
    addGroup(m_pages, "full", chain(1, 3));
    ASSERT_EQ(runGroups({"full"}), DownloadStatus::Completed);
    const QString first = m_root.path() + "/Messages/full/0000001.html";
    const QByteArray stored = read(first);
    m_progress = RecordingProgress();
    m_options.ignoreDuplicated = false; // every message is written again
    {
        // The limit lasts only for this block, so the reads below work normally.
        const FileSizeLimit full(64); // no message fits any more
        EXPECT_EQ(runGroups({"full"}), DownloadStatus::Error);
    }
    // The failed rewrite of message 1 leaves its old content, and no extra file appears.
    EXPECT_EQ(read(first), stored);
    EXPECT_EQ(files("full"), QStringList({"0000001.html", "0000002.html", "0000003.html"}));
    // The failure names message 1 and its full path.
    EXPECT_FALSE(m_progress.events.filter("Message 1 could not be saved: cannot write " + first).isEmpty())
        << m_progress.events.join("\n").toStdString();
}

// The walk tries the next number when the first page links nowhere; a failed fetch
// there ends the group like any other, and the record stays before it.
TEST_F(MessageWorkerTest, TheRecordNeverPassesAMessageThatWasNotFetched)
{
    QList<CannedMessage> messages = chain(1, 4);
    messages[0].links.clear();
    addGroup(m_pages, "probe", messages);
    // Message 1 links nowhere, so 2 is tried by number, and that fetch fails with HTTP 503.
    m_pages.failures[messageAddress("probe", 2, false)] = "HTTP 503";
    EXPECT_EQ(runGroups({"probe"}), DownloadStatus::Error);
    EXPECT_EQ(files("probe"), QStringList({"0000001.html"}));
    EXPECT_EQ(requests(messageAddress("probe", 3, false)), 0);
    MessageWalker model(&m_pages, 0, 0, false, &m_options, {}, "member", "probe");
    // The record stays at 1, the last message actually fetched.
    EXPECT_EQ(model.readLastMessage(), 1);
}

// With "Skip previously downloaded files" a second run loads no message the archive
// holds, in either layout, and none the service showed to be empty; a message that
// went missing from the archive is found through the list and fetched again.
TEST_F(MessageWorkerTest, SkippingPassesWhatTheArchiveAndTheRecordHold)
{
    QList<CannedMessage> messages = chain(1, 8);
    messages.removeAt(3); // 4 is a gap the links step over
    messages[2].links = {2, 5};
    messages[3].links = {3, 6};
    addGroup(m_pages, "again", messages);
    m_options.messageFormat = MessageFormat::OutlookExpress;
    // Message 6 was deleted: its page shows no source.
    m_pages.pages[messageAddress("again", 6, true)] = "<html><a href=\"/group/again/message/7\">7</a>gone</html>";
    ASSERT_EQ(runGroups({"again"}), DownloadStatus::Completed);
    // Six files: 1, 2, 3, 5, 7 and 8. 4 is a gap and 6 has no source.
    EXPECT_EQ(files("again").size(), 6);

    // The old layout holds message 2 now; message 5 was deleted by the user.
    writeTypedSetting("OldFormat", true, SettingType::Boolean);
    const QString folder = m_root.path() + "/Messages/again/";
    ASSERT_TRUE(QDir().mkpath(m_root.path() + "/again/Messages"));
    // Message 2 is moved into the old layout and 5 is deleted. OldFormat is deleted again before
    // the second run, so the new layout applies.
    ASSERT_TRUE(QFile::rename(folder + "0000002.eml", m_root.path() + "/again/Messages/0000002.eml"));
    ASSERT_TRUE(QFile::remove(folder + "0000005.eml"));
    deleteSetting("OldFormat");
    m_pages.requests.clear();
    m_progress = RecordingProgress();
    m_log.clear();
    EXPECT_EQ(runGroups({"again"}), DownloadStatus::Completed);

    const QStringList messagePages = m_pages.requests.filter("/message/");
    // Only message 5 is fetched. 2 is found in the old layout, 1, 3, 7 and 8 in the new one, and 6
    // is passed by the record.
    EXPECT_EQ(messagePages, QStringList{messageAddress("again", 5, true)});
    // List page 5 is requested once, showing that 5 still exists.
    EXPECT_EQ(m_pages.requests.count(groupUrl("again") + "/messages/5"), 1) << "the list shows that 5 exists";
    EXPECT_TRUE(QFileInfo::exists(folder + "0000005.eml"));
    // Saved=1 is message 5. Archived=5 counts 1, 2, 3, 7 and 8.
    EXPECT_TRUE(m_progress.events.contains("GroupRow 0 Completed First=1 Last=8 Current=8 Saved=1 Archived=5"))
        << m_progress.events.join("\n").toStdString();
    EXPECT_TRUE(m_log.contains("Messages of again: 1 saved, 5 already archived")) << m_log.join("\n").toStdString();
    MessageWalker model(&m_pages, 0, 0, false, &m_options, {}, "member", "again");
    EXPECT_EQ(model.readLastMessage(), 8);

    // A third run loads no message page at all; without skipping every one is loaded.
    m_pages.requests.clear();
    EXPECT_EQ(runGroups({"again"}), DownloadStatus::Completed);
    EXPECT_EQ(m_pages.requests.filter("/message/"), QStringList());
    m_options.ignoreDuplicated = false;
    m_pages.requests.clear();
    EXPECT_EQ(runGroups({"again"}), DownloadStatus::Completed);
    // With skipping off, all seven existing messages are fetched again: 1, 2, 3, 5, 6, 7 and 8.
    EXPECT_EQ(m_pages.requests.filter("/message/").size(), 7);
}

TEST_F(MessageWorkerTest, SavedCountsEachFileOnce)
{
    // The page links to itself, so the service is asked for it again before the walk goes on.
    QList<CannedMessage> messages = chain(1, 3);
    // An absolute link back to message 2 makes the walk fetch it again. Saved=3 below shows it is
    // counted once.
    messages[1].extra = "<a href=\"http://groups.yahoo.com/group/twice/message/2\">again</a>";
    addGroup(m_pages, "twice", messages);
    EXPECT_EQ(runGroups({"twice"}), DownloadStatus::Completed);
    EXPECT_GE(requests(messageAddress("twice", 2, false)), 2);
    EXPECT_TRUE(m_progress.events.contains(QStringLiteral("GroupRow 0 Completed First=1 Last=3 Current=3 Saved=3 Archived=0")))
        << m_progress.events.join("\n").toStdString();
}

// Whatever made the load fail, the stored copy stays and the group ends with Error.
TEST_F(MessageWorkerTest, APageThatDidNotReallyLoadNeverReplacesAStoredMessage)
{
    addGroup(m_pages, "kept", chain(1, 3));
    ASSERT_EQ(runGroups({"kept"}), DownloadStatus::Completed);
    const QString second = m_root.path() + "/Messages/kept/0000002.html";
    const QByteArray stored = read(second);
    const QString page = messageAddress("kept", 2, false);
    m_options.ignoreDuplicated = false; // every message is asked for again
    // Three failure reasons in turn. Each must end the group with Error, appear in the progress
    // events and leave message 2's file unchanged.
    for (const QString &reason : QStringList{"HTTP 500 for " + page, "left the service: http://www.example.com/x",
                                  "page still loading after 120 s: " + page}) {
        SCOPED_TRACE(reason.toStdString());
        m_pages.failures[page] = reason;
        m_progress = RecordingProgress();
        EXPECT_EQ(runGroups({"kept"}), DownloadStatus::Error);
        EXPECT_TRUE(m_progress.events.join('\n').contains(reason)) << m_progress.events.join('\n').toStdString();
        EXPECT_EQ(read(second), stored);
    }
}

TEST_F(MessageWorkerTest, GrabsGroupNamesAndAddresses)
{
    m_options.grabOtherGroups = true;
    m_options.grabOtherUrls = true;
    // The ignore entry is upper case and the image link lower case, yet the link is still left
    // out.
    m_options.ignoreEmbeddedSites = {"XA.YIMG.COM/"};
    QList<CannedMessage> messages = chain(1, 1);
    messages[0].extra = "Write to other-owner@yahoogroups.com or see <a href=\"http://www.example.org/x\">x</a>"
                        " <a href=\"mailto:a@example.org\">m</a> <a href=\"http://xa.yimg.com/kq/p.jpg\">p</a>\n";
    addGroup(m_pages, "grab", messages);
    EXPECT_EQ(runGroups({"grab"}), DownloadStatus::Completed);
    EXPECT_TRUE(settingValueNames("GrabbedGroups").contains("other"));
    // Only the plain web address is grabbed; the mailto and image links are dropped.
    EXPECT_EQ(settingValueNames("GrabbedURLs"), QStringList({"http://www.example.org/x"}));
}

// Writes a shell script with owner-only read, write and execute permission and returns its path.
QString writeScript(const QString &path, const char *body)
{
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray("#!/bin/sh\n") + body);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(MessageConverter, GetsBothPathsAndIsWaitedFor)
{
    QTemporaryDir dir;
    // The script waits 0.2 s, then writes its two arguments joined by "|" into the second path.
    // The expected content proves the converter got both paths in order and was waited for.
    const QString converter = writeScript(dir.path() + "/tessel", "sleep 0.2\nprintf '%s|%s' \"$1\" \"$2\" > \"$2\"\n");
    const SafePath eml = SafePath::below(dir.path(), {"a b", "0000001.eml"});
    const QString msg = dir.path() + "/a b/0000001.msg";
    QString error;
    ASSERT_TRUE(writeMessageFile(eml, "Subject: x\n\nbody\n", &error));
    EXPECT_TRUE(convertMailToMessage(eml.path(), msg, &error, {}, converter)) << error.toStdString();
    QFile written(msg);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), eml.path() + "|" + msg);
    // The .eml file is kept after conversion.
    EXPECT_TRUE(QFileInfo::exists(eml.path()));
}

TEST(MessageConverter, AMissingFailingOrHungConverterIsReported)
{
    QTemporaryDir dir;
    const QString eml = dir.path() + "/0000001.eml";
    const QString msg = dir.path() + "/0000001.msg";
    const QString failing = writeScript(dir.path() + "/failing", "exit 4\n");
    const QString hung = writeScript(dir.path() + "/hung", "exec sleep 600\n");
    QString error;
    // The error for a missing program names it.
    EXPECT_FALSE(convertMailToMessage(eml, msg, &error, {}, dir.path() + "/missing"));
    EXPECT_TRUE(error.contains("missing")) << error.toStdString();
    EXPECT_FALSE(convertMailToMessage(eml, msg, &error, {}, failing));
    EXPECT_TRUE(error.contains("exit code 4")) << error.toStdString();
    // A converter that never ends gives way to a stop request at once.
    int looks = 0;
    // The stop callback answers true on its third call. The converter would sleep 600 s, so the
    // call must end on the stop request instead.
    EXPECT_FALSE(convertMailToMessage(eml, msg, &error, [&looks] { return ++looks > 2; }, hung));
    EXPECT_TRUE(error.contains("stop request")) << error.toStdString();
}

} // namespace
} // namespace brindle
