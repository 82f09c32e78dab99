// brindle-cli settings export and import as processes of their own: the
// configuration of one account arrives whole in a fresh one, a damaged export
// file is reported without keeping the files back, and the exit status says which.
#include "platform/registry/registry.h"
#include "support/cli_process.h"
#include "support/folder_contents.h"
#include "unit/maintenance/maintenance_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace brindle {
namespace {

// The registry key that fillAccount writes under and that the import checks read back.
const QString kRoot = QStringLiteral("Software\\Brindle2");

using test::CliResult;

// Runs brindle-cli with home as HOME (and the XDG folders below it).
CliResult runCli(const QString &home, const QStringList &arguments)
{
    // The timeout of 60000 ms bounds each run. This also limits the /proc and /sys cases, whose
    // copy would never end.
    test::CliSetup setup;
    setup.home = home;
    setup.timeoutMs = 60000;
    return test::runBrindleCli(arguments, setup);
}

QString registryFile(const QString &home)
{
    // home is joined without a separator, so callers must pass a folder path that ends in '/'.
    return home + QStringLiteral(".config/brindle/registry.sqlite3");
}

QString programRoot(const QString &home)
{
    return home + QStringLiteral(".local/share/Brindle2/");
}

// Writes seven registry values, four under kRoot and three in subkeys, plus three INI files with
// CRLF line ends. The seven values are what the import reports at ": 7 values".
void fillAccount(const QString &home)
{
    Registry registry(registryFile(home));
    registry.write(kRoot, QStringLiteral("StartValue"), RegistryValue::fromString(QStringLiteral("4.3")));
    // The explicit length of 5 keeps the embedded zero byte. The value's quote and backslash bytes
    // must also survive the export's escaping for the registry trees to compare equal.
    registry.write(kRoot, QStringLiteral("Persistence"), RegistryValue::fromBinary(QByteArray("\x8c\x00\x11\"\\", 5)));
    registry.write(kRoot, QStringLiteral("UpdatedCheckedOn"), RegistryValue::fromBinary(QByteArray(8, '\x40')));
    registry.write(kRoot, QStringLiteral("DLMode"), RegistryValue::fromDword(2));
    // With no length given, the byte array stops at the first zero, so this value is exactly the
    // two bytes shown.
    registry.write(kRoot + QStringLiteral("\\Profiles"), QStringLiteral("joe"), RegistryValue::fromBinary(QByteArray("\x01\x02")));
    registry.write(kRoot + QStringLiteral("\\Profiles\\joe"), QStringLiteral("VintageRadio"), RegistryValue::fromString(QStringLiteral(":C:F:A27")));
    // An empty string value checks that empty data round-trips through export and import.
    registry.write(kRoot + QStringLiteral("\\GrabbedGroups"), QStringLiteral("other-group"), RegistryValue::fromString(QString()));
    test::writeFile(programRoot(home) + QStringLiteral("Data/Options.ini"), "[Download]\r\nintThreadCount=3\r\n");
    test::writeFile(programRoot(home) + QStringLiteral("Data/Files/joe/VintageRadio.ini"), "[Files]\r\nCount=2\r\n");
    test::writeFile(programRoot(home) + QStringLiteral("Data/GrabbedGroups.ini"), "[DATA]\r\nsome-group=y\r\n");
}

TEST(CliSettings, ExportOnOneAccountImportOnAnother)
{
    const QString first = test::testFolder(QStringLiteral("first"));
    const QString second = test::testFolder(QStringLiteral("second"));
    const QString folder = test::testFolder(QStringLiteral("moved")) + QStringLiteral("settings");
    fillAccount(first);

    const CliResult exported = runCli(first, {QStringLiteral("settings"), QStringLiteral("export"), folder});
    ASSERT_EQ(exported.exitCode, 0) << exported.errors.toStdString();
    EXPECT_TRUE(exported.output.contains(QStringLiteral("Settings written to ") + folder + QStringLiteral("/registry.reg")))
        << exported.output.toStdString();

    const CliResult imported = runCli(second, {QStringLiteral("settings"), QStringLiteral("import"), folder});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors.toStdString();
    // The seven values are the ones written by fillAccount.
    EXPECT_TRUE(imported.output.contains(QStringLiteral(": 7 values"))) << imported.output.toStdString();
    EXPECT_TRUE(imported.errors.isEmpty()) << imported.errors.toStdString();

    {
        const Registry from(registryFile(first));
        const Registry to(registryFile(second));
        // Whole subtrees are compared, so a value that was lost, added or altered in type or bytes
        // fails the check.
        EXPECT_EQ(test::registryTree(to, kRoot), test::registryTree(from, kRoot));
    }
    for (const char *file : {"Data/Options.ini", "Data/Files/joe/VintageRadio.ini", "Data/GrabbedGroups.ini"})
        EXPECT_EQ(test::readFile(programRoot(second) + QLatin1String(file)), test::readFile(programRoot(first) + QLatin1String(file))) << file;
    // registry.reg is read during import but not copied into the program folder along with the
    // data files.
    EXPECT_FALSE(QFileInfo::exists(programRoot(second) + QStringLiteral("registry.reg")));
    // No browser was started: it would have made its profile folder.
    EXPECT_FALSE(QFileInfo::exists(second + QStringLiteral(".local/share/brindle/browser")));
}

TEST(CliSettings, DamagedExportFileIsReportedAndTheFilesStillCome)
{
    const QString home = test::testFolder(QStringLiteral("home"));
    const QString folder = test::testFolder(QStringLiteral("damaged"));
    test::writeFile(folder + QStringLiteral("registry.reg"),
                    "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brindle2]\r\n\"DLMode\"=dword:00000001\r\n[HKEY_CURRENT_USER]\r\n");
    test::writeFile(folder + QStringLiteral("Data/Options.ini"), "options");

    const CliResult result = runCli(home, {QStringLiteral("settings"), QStringLiteral("import"), folder});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errors.contains(QStringLiteral("Syntax error in reg file %1registry.reg at line 5").arg(folder)))
        << result.errors.toStdString();
    // Even with exit status 1, the data files from the export folder still arrive.
    EXPECT_EQ(test::readFile(programRoot(home) + QStringLiteral("Data/Options.ini")), "options");
    const Registry registry(registryFile(home));
    EXPECT_EQ(registry.read(kRoot, QStringLiteral("DLMode")), RegistryValue::fromDword(1));
}

TEST(CliSettings, ExitStatusOfCommandLineMistakes)
{
    const QString home = test::testFolder(QStringLiteral("home"));
    const QList<QStringList> mistakes = {
        {"settings"},
        {"settings", "export"},
        {"settings", "copy", "x"},
        {"settings", "export", "a", "b"},
        {"settings", "import", "--bogus", "x"},
    };
    for (const QStringList &arguments : mistakes) {
        const CliResult result = runCli(home, arguments);
        // Usage mistakes exit with status 2 and an error prefixed "brindle-cli: ". A folder that
        // does not exist is a failed run instead, with exit status 1.
        EXPECT_EQ(result.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.errors.startsWith(QStringLiteral("brindle-cli: "))) << result.errors.toStdString();
    }
    const CliResult missing = runCli(home, {QStringLiteral("settings"), QStringLiteral("import"), home + QStringLiteral("nowhere")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.errors.contains(QStringLiteral("is not a folder"))) << missing.errors.toStdString();

    const CliResult help = runCli(home, {QStringLiteral("settings"), QStringLiteral("--help")});
    // Help for the settings command exits with status 0 and shows the export usage.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains(QStringLiteral("brindle-cli settings export DIR")));
}

// Folders that are no export, and places an export does not belong: each is refused
// with the reason and exit status 1, and nothing moves. The test's timeout bounds
// these runs too: a copy of /proc would not end.
TEST(CliSettings, FoldersThatCannotTakePartAreRefusedAndNothingMoves)
{
    const QString home = test::testFolder(QStringLiteral("home"));
    fillAccount(home);
    const std::map<QString, QByteArray> programFiles = test::filesBelow(programRoot(home));
    // These are the three INI files written by fillAccount. Each case below compares against this
    // snapshot.
    ASSERT_EQ(programFiles.size(), 3u);
    const QString notExport = test::testFolder(QStringLiteral("not-an-export"));
    test::writeFile(notExport + QStringLiteral("Data/Options.ini"), "not from an export");
    test::writeFile(notExport + QStringLiteral("Documents/letter.txt"), "a letter");
    const struct {
        const char *action;
        QString folder;
        const char *reason;
    } cases[] = {
        {"import", QStringLiteral("/proc"), "/proc is on a pseudo file system (proc)"},
        {"import", QStringLiteral("/sys"), "/sys is on a pseudo file system (sysfs)"},
        {"import", notExport, "holds no registry.reg at its top"},
        {"export", programRoot(home), "lies in the program's own folder"},
        {"export", programRoot(home) + QStringLiteral("Data/backup"), "lies in the program's own folder"},
        {"export", QStringLiteral("/proc/brindle-settings"), "is on a pseudo file system (proc)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.folder.toStdString());
        const CliResult result = runCli(home, {QStringLiteral("settings"), QLatin1String(c.action), c.folder});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.errors.contains(QLatin1String(c.reason))) << result.errors.toStdString();
        // The action is inserted into the message, for example "nothing was imported" or "nothing
        // was exported".
        EXPECT_TRUE(result.errors.contains(QStringLiteral("nothing was %1ed").arg(QLatin1String(c.action))))
            << result.errors.toStdString();
        EXPECT_FALSE(result.output.contains(QStringLiteral("Files copied"))) << result.output.toStdString();
        // The program's files are checked after every case, so a refused run that overwrote
        // anything fails at that case.
        EXPECT_EQ(test::filesBelow(programRoot(home)), programFiles);
    }
    // The refused export into Data/backup must not even create that folder.
    EXPECT_FALSE(QFileInfo::exists(programRoot(home) + QStringLiteral("Data/backup")));
    const Registry registry(registryFile(home));
    // DLMode still holds the value 2 written by fillAccount, so no refused import changed the
    // registry.
    EXPECT_EQ(registry.read(kRoot, QStringLiteral("DLMode")), RegistryValue::fromDword(2));
}

} // namespace
} // namespace brindle
