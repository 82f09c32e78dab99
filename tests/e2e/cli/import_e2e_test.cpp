// brindle-cli import as a user runs it: another archiver's folder and an mbox go
// into an archive, the summary and exit status say what happened, and the imported
// messages are found by search and written by export at once.
#include "support/cli_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

using test::CliResult;

// Fixtures shared with the unit tests of the importer; the path is fixed at compile time.
const QString kFixtures = QStringLiteral(BRINDLE_SOURCE_DIR "/tests/unit/import/fixtures");

CliResult runCli(const QStringList &arguments)
{
    // The default setup, except that each run may take up to 120 seconds.
    test::CliSetup setup;
    setup.timeoutMs = 120000;
    return test::runBrindleCli(arguments, setup);
}

TEST(ImportCommand, ImportedMessagesAreSearchedAndExported)
{
    QTemporaryDir archive;
    QTemporaryDir out;
    // The same command is run twice so the second run can show what importing an unchanged source
    // again does.
    const QStringList folderImport{QStringLiteral("import"), kFixtures + QStringLiteral("/archiver-group"),
                                   QStringLiteral("--dir"), archive.path()};
    const CliResult imported = runCli(folderImport);
    // Two damaged messages and a missing attachment: imported all the same, but not status 0.
    EXPECT_EQ(imported.exitCode, 1) << imported.errors.toStdString();
    EXPECT_TRUE(imported.output.contains(QStringLiteral("Group: BrassHands"))) << imported.output.toStdString();
    EXPECT_TRUE(imported.output.contains(QStringLiteral("messages: 4 imported, 0 unchanged, 0 conflicting, 2 damaged")))
        << imported.output.toStdString();
    EXPECT_TRUE(imported.output.contains(QStringLiteral("Index: %1/index.html").arg(archive.path())));
    // The damaged file is named by its path relative to the imported folder.
    EXPECT_TRUE(imported.errors.contains(QStringLiteral("archiver-group/email/4_raw.json: damaged JSON")))
        << imported.errors.toStdString();

    // The same source into the same archive adds nothing: all 4 messages count as unchanged, and
    // the 2 damaged ones are reported again.
    const CliResult again = runCli(folderImport);
    EXPECT_TRUE(again.output.contains(QStringLiteral("messages: 0 imported, 4 unchanged, 0 conflicting, 2 damaged")))
        << again.output.toStdString();

    const CliResult search = runCli({QStringLiteral("search"), QStringLiteral("euphonium"), QStringLiteral("--dir"), archive.path()});
    ASSERT_EQ(search.exitCode, 0) << search.errors.toStdString();
    // trimmed() drops the trailing newline so that a single result line splits into exactly 6
    // tab-separated fields; a second matching line would change the count and stop the test.
    const QStringList fields = search.output.trimmed().split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 6) << search.output.toStdString();
    EXPECT_EQ(fields.at(0), QStringLiteral("BrassHands"));
    // Fields 2, 3 and 5 are not checked.
    EXPECT_EQ(fields.at(1), QStringLiteral("2"));
    EXPECT_EQ(fields.at(4), QStringLiteral("Euphonium for sale"));

    // The mbox is written into a separate temporary folder, apart from the archive.
    const QString mbox = out.path() + QStringLiteral("/brass.mbox");
    const CliResult exported = runCli({QStringLiteral("export"), QStringLiteral("--group"), QStringLiteral("BrassHands"),
                                       QStringLiteral("--mbox"), mbox, QStringLiteral("--dir"), archive.path()});
    ASSERT_EQ(exported.exitCode, 0) << exported.errors.toStdString();
    EXPECT_TRUE(exported.output.contains(QStringLiteral("4 messages of BrassHands written"))) << exported.output.toStdString();
    QFile written(mbox);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The message body itself must appear in the written file, not only in the summary.
    EXPECT_TRUE(written.readAll().contains("My old euphonium is for sale."));

    // A clean mailbox import exits 0; the new group is searchable at once.
    const CliResult box = runCli({QStringLiteral("import"), kFixtures + QStringLiteral("/brass.mbox"), QStringLiteral("--group"),
                                  QStringLiteral("BrassMail"), QStringLiteral("--dir"), archive.path()});
    // An mbox needs --group to name the new group; with no damage the status is 0.
    EXPECT_EQ(box.exitCode, 0) << box.errors.toStdString();
    const CliResult found = runCli({QStringLiteral("search"), QStringLiteral("flugelhorn"), QStringLiteral("--group"),
                                    QStringLiteral("BrassMail"), QStringLiteral("--dir"), archive.path()});
    ASSERT_EQ(found.exitCode, 0) << found.errors.toStdString();
    // A search limited to the new group finds the message straight after the import, with no
    // separate indexing step.
    EXPECT_TRUE(found.output.startsWith(QStringLiteral("BrassMail\t11\t"))) << found.output.toStdString();
}

TEST(ImportCommand, BadCommandLinesAndSourcesAreSaidClearly)
{
    QTemporaryDir archive;
    // Each case pairs a command line with its expected exit status and a piece of text that must
    // appear on standard error.
    const struct {
        QStringList arguments;
        int exitCode;
        const char *message;
    } cases[] = {
        {{QStringLiteral("import"), QStringLiteral("--dir"), archive.path()}, 2, "give one folder or mailbox"},
        {{QStringLiteral("import"), kFixtures + QStringLiteral("/brass.mbox"), QStringLiteral("--group"), QStringLiteral("a/b"),
          QStringLiteral("--dir"), archive.path()}, 2, "a/b"},
        {{QStringLiteral("import"), kFixtures + QStringLiteral("/brass.mbox"), QStringLiteral("--dir"), archive.path()}, 1,
         "give the group's name"},
        {{QStringLiteral("import"), kFixtures + QStringLiteral("/README.md"), QStringLiteral("--group"), QStringLiteral("G"),
          QStringLiteral("--dir"), archive.path()}, 1, "no mbox file"},
    };
    // Status 2 goes with command-line mistakes; status 1 goes with a missing group name or a
    // source that is not an mbox.
    for (const auto &c : cases) {
        // Every failure inside this loop is printed with the command line of its case.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CliResult result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(QLatin1String(c.message))) << result.errors.toStdString();
    }
}

} // namespace
} // namespace brindle
