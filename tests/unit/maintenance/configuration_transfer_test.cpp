// Export on one machine, import on another: the settings and the program's files
// arrive whole, a damaged export file does not keep the files back, and a folder that
// is no export, or no place for one, moves nothing.
#include "maintenance/configuration_transfer.h"
#include "support/folder_contents.h"
#include "unit/maintenance/maintenance_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace brindle;
using brindle::test::freshRegistry;
using brindle::test::readFile;
using brindle::test::registryTree;
using brindle::test::testFolder;
using brindle::test::writeFile;

namespace {

// The registry key that fillConfiguration writes under and whose trees the checks compare.
const QString kRoot = QStringLiteral("Software\\Brindle2");

// Writes five values of three types under kRoot and two of its subkeys, the binary one holding a
// zero byte. It also writes two files below the program folder's Data folder. The import test
// counts on these five values and the export test on these two files.
void fillConfiguration(Registry &registry, const QString &programRoot)
{
    registry.write(kRoot, QStringLiteral("StartValue"), RegistryValue::fromString(QStringLiteral("4.3")));
    registry.write(kRoot, QStringLiteral("UMask"), RegistryValue::fromBinary(QByteArray("\x12\x00\x9a", 3)));
    registry.write(kRoot, QStringLiteral("DLMode"), RegistryValue::fromDword(3));
    registry.write(kRoot + QStringLiteral("\\Profiles\\joe"), QStringLiteral("mygroup"), RegistryValue::fromString(QStringLiteral(":C:F:A12")));
    registry.write(kRoot + QStringLiteral("\\frmYahooOptions"), QStringLiteral("nbOptions.ActivePage"), RegistryValue::fromString(QStringLiteral("tsGeneral")));
    writeFile(programRoot + QStringLiteral("Data/Options.ini"), "[General]\r\nThreads=4\r\n");
    writeFile(programRoot + QStringLiteral("Data/Files/joe/mygroup.ini"), "[Files]\r\nCount=1\r\n");
}

TEST(ConfigurationTransfer, ExportThenImportOnAFreshAccount)
{
    auto first = freshRegistry(QStringLiteral("first"));
    const QString firstRoot = testFolder(QStringLiteral("first-data"));
    fillConfiguration(*first, firstRoot);
    // A leftover export file in the program's folder never replaces the fresh one.
    writeFile(firstRoot + QStringLiteral("registry.reg"), "stale");
    // The export goes to a subfolder new/ of the transfer folder.
    const QString folder = testFolder(QStringLiteral("transfer")) + QStringLiteral("new/");

    const ConfigurationTransferReport exported =
        ConfigurationTransfer(TransferDirection::Export, folder, *first, firstRoot).run();
    ASSERT_TRUE(exported.ok()) << exported.problems().join(QLatin1Char('\n')).toStdString();
    // Only the two Data files count as copied; the stale registry.reg in the program folder is not
    // among them.
    EXPECT_EQ(exported.files.filesCopied, 2);
    // The export file starts with the REGEDIT4 header, a blank line and the kRoot key under
    // HKEY_CURRENT_USER, all with CRLF ends.
    EXPECT_TRUE(readFile(folder + QStringLiteral("registry.reg")).startsWith("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brindle2]\r\n"));
    // The export file must carry no read bit for group or others.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("registry.reg")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    auto second = freshRegistry(QStringLiteral("second"));
    // The second program folder is a subfolder Brindle2/ below a fresh test folder.
    const QString secondRoot = testFolder(QStringLiteral("second-data")) + QStringLiteral("Brindle2/");
    const ConfigurationTransferReport imported =
        ConfigurationTransfer(TransferDirection::Import, folder, *second, secondRoot).run();
    ASSERT_TRUE(imported.ok()) << imported.problems().join(QLatin1Char('\n')).toStdString();
    // All five values from fillConfiguration are written, and the whole tree under kRoot must
    // match the first registry.
    EXPECT_EQ(imported.valuesWritten, 5);
    EXPECT_EQ(registryTree(*second, kRoot), registryTree(*first, kRoot));
    EXPECT_EQ(readFile(secondRoot + QStringLiteral("Data/Options.ini")), readFile(firstRoot + QStringLiteral("Data/Options.ini")));
    EXPECT_EQ(readFile(secondRoot + QStringLiteral("Data/Files/joe/mygroup.ini")), "[Files]\r\nCount=1\r\n");
    // The export file feeds the registry step and is not copied into the program folder.
    EXPECT_FALSE(QFileInfo::exists(secondRoot + QStringLiteral("registry.reg")));
}

TEST(ConfigurationTransfer, ADamagedExportFileStillLetsTheFilesCome)
{
    const struct {
        const char *what;
        QByteArray regFile;
        QString error; // start of the registry step's error
    } cases[] = {
        {"bad first line", QByteArray("REGEDIT5\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brindle2]\r\n\"DLMode\"=dword:00000003\r\n"),
         QStringLiteral("Bad file format.  Missing REGEDIT4 in first line.")},
        {"an empty file", QByteArray(), QStringLiteral("Bad file format.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = testFolder(QStringLiteral("transfer"));
        writeFile(folder + QStringLiteral("registry.reg"), c.regFile);
        writeFile(folder + QStringLiteral("Data/Options.ini"), "options");
        auto registry = freshRegistry(QStringLiteral("r"));
        const QString programRoot = testFolder(QStringLiteral("data"));

        const ConfigurationTransferReport report =
            ConfigurationTransfer(TransferDirection::Import, folder, *registry, programRoot).run();
        // A damaged export file is no refusal: refused stays empty and only the registry step
        // fails, writing no value. The file step still copies Data/Options.ini.
        EXPECT_FALSE(report.ok());
        EXPECT_TRUE(report.refused.isEmpty()) << report.refused.toStdString();
        EXPECT_FALSE(report.registryOk);
        EXPECT_TRUE(report.registryError.startsWith(c.error)) << report.registryError.toStdString();
        EXPECT_TRUE(registry->valueNames(kRoot).isEmpty());
        EXPECT_TRUE(report.files.ok);
        EXPECT_EQ(readFile(programRoot + QStringLiteral("Data/Options.ini")), "options");
    }
}

// A folder that is no export, or a place no export belongs, moves nothing at all:
// no setting is read or written, no file copied either way.
TEST(ConfigurationTransfer, AFolderThatCannotTakePartIsRefusedBeforeAnythingMoves)
{
    // The places to refuse are a folder without a plain registry.reg, a missing folder, a pseudo
    // file system or device folder, and an export target in, below or linked into the program
    // folder.
    enum class Place { NoExportFile, PipeAsExportFile, LinkAsExportFile, FolderAsExportFile, Missing, Proc,
                       DevFolder, ProgramRoot, InsideProgramRoot, LinkToProgramRoot };
    const struct {
        const char *what;
        TransferDirection direction;
        Place place;
        const char *reason;
    } cases[] = {
        {"import of a folder without registry.reg", TransferDirection::Import, Place::NoExportFile, "holds no registry.reg at its top"},
        {"import with a pipe as registry.reg", TransferDirection::Import, Place::PipeAsExportFile, "registry.reg is not a plain file"},
        {"import with a link as registry.reg", TransferDirection::Import, Place::LinkAsExportFile, "registry.reg is not a plain file"},
        {"import with a folder as registry.reg", TransferDirection::Import, Place::FolderAsExportFile, "registry.reg is not a plain file"},
        {"import of a missing folder", TransferDirection::Import, Place::Missing, "is not a folder"},
        {"import of /proc", TransferDirection::Import, Place::Proc, "/proc is on a pseudo file system (proc)"},
        {"import of /dev", TransferDirection::Import, Place::DevFolder, "/dev is in /dev"},
        {"export to /proc", TransferDirection::Export, Place::Proc, "/proc is on a pseudo file system (proc)"},
        {"export into the program's folder itself", TransferDirection::Export, Place::ProgramRoot, "lies in the program's own folder"},
        {"export into a folder inside it", TransferDirection::Export, Place::InsideProgramRoot, "lies in the program's own folder"},
        {"export through a link to it", TransferDirection::Export, Place::LinkToProgramRoot, "lies in the program's own folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto registry = freshRegistry(QStringLiteral("r"));
        const QString programRoot = testFolder(QStringLiteral("data"));
        fillConfiguration(*registry, programRoot);
        const QString other = testFolder(QStringLiteral("other"));
        // other holds a Data/Options.ini of its own, so an import that went ahead would overwrite
        // the program folder's copy, and the snapshot check would catch it.
        writeFile(other + QStringLiteral("Data/Options.ini"), "not from an export");
        QString folder = other;
        switch (c.place) {
        case Place::NoExportFile:
            break;
        case Place::PipeAsExportFile:
            // A pipe named registry.reg: opening it for reading would wait for a writer, so it has
            // to be refused by its type.
            ASSERT_EQ(::mkfifo(QFile::encodeName(other + QStringLiteral("registry.reg")).constData(), 0600), 0);
            break;
        case Place::LinkAsExportFile:
            writeFile(other + QStringLiteral("elsewhere.reg"), "REGEDIT4\r\n");
            // The link points at a plain file that even starts with REGEDIT4, yet it is refused
            // because registry.reg itself is a link.
            ASSERT_TRUE(QFile::link(other + QStringLiteral("elsewhere.reg"), other + QStringLiteral("registry.reg")));
            break;
        case Place::FolderAsExportFile:
            ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("registry.reg")));
            break;
        case Place::Missing:
            folder = other + QStringLiteral("missing");
            break;
        case Place::Proc:
            folder = QStringLiteral("/proc");
            break;
        case Place::DevFolder:
            folder = QStringLiteral("/dev");
            break;
        case Place::ProgramRoot:
            folder = programRoot;
            break;
        case Place::InsideProgramRoot:
            // This folder does not exist yet, and the check after the run confirms the refusal did
            // not create it.
            folder = programRoot + QStringLiteral("Data/saved/configuration");
            break;
        case Place::LinkToProgramRoot:
            folder = other + QStringLiteral("link");
            // The link lives outside the program folder but points at its Data folder.
            ASSERT_TRUE(QFile::link(programRoot + QStringLiteral("Data"), folder));
            break;
        }
        // The value count and a map of every file below the program folder with its contents are
        // taken before the run, and both must be unchanged after it.
        const qint64 registryValues = registry->valueNames(kRoot).size();
        const std::map<QString, QByteArray> programFiles = test::filesBelow(programRoot);

        const ConfigurationTransferReport report = ConfigurationTransfer(c.direction, folder, *registry, programRoot).run();
        EXPECT_FALSE(report.ok());
        EXPECT_TRUE(report.refused.contains(QLatin1String(c.reason))) << report.refused.toStdString();
        // The refusal is the first of the report's problems.
        EXPECT_EQ(report.problems().value(0), report.refused);
        EXPECT_EQ(report.files.filesCopied, 0);
        EXPECT_EQ(registry->valueNames(kRoot).size(), registryValues);
        EXPECT_EQ(test::filesBelow(programRoot), programFiles);
        EXPECT_FALSE(QFileInfo::exists(programRoot + QStringLiteral("Data/saved")));
    }
}

TEST(ConfigurationTransfer, RunsInAThreadOfItsOwn)
{
    auto registry = freshRegistry(QStringLiteral("r"));
    const QString programRoot = testFolder(QStringLiteral("data"));
    fillConfiguration(*registry, programRoot);
    const QString folder = testFolder(QStringLiteral("transfer"));

    // startConfigurationTransfer returns a future. The spy's wait runs an event loop for up to 30
    // seconds until the watcher reports finished.
    QFutureWatcher<ConfigurationTransferReport> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(startConfigurationTransfer(ConfigurationTransfer(TransferDirection::Export, folder, *registry, programRoot)));
    ASSERT_TRUE(finished.wait(30000));
    const ConfigurationTransferReport report = watcher.result();
    EXPECT_TRUE(report.ok()) << report.problems().join(QLatin1Char('\n')).toStdString();
    // The report keeps the direction it ran in.
    EXPECT_EQ(report.direction, TransferDirection::Export);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("registry.reg")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Data/Options.ini")));
    // The pool's idle threads go now: later tests start processes, and a process
    // forked beside running threads is more than ThreadSanitizer follows.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
}

} // namespace
