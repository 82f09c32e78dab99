// Export on one machine, import on another: the settings and the program's files
// arrive whole, and a damaged or missing export file does not keep the files back.
#include "maintenance/configuration_transfer.h"
#include "unit/maintenance/maintenance_test_support.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace brindle;
using brindle::test::freshRegistry;
using brindle::test::readFile;
using brindle::test::registryTree;
using brindle::test::testFolder;
using brindle::test::writeFile;

namespace {

const QString kRoot = QStringLiteral("Software\\Brindle2");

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
    const QString folder = testFolder(QStringLiteral("transfer")) + QStringLiteral("new/");

    const ConfigurationTransferReport exported =
        ConfigurationTransfer(TransferDirection::Export, folder, *first, firstRoot).run();
    ASSERT_TRUE(exported.ok()) << exported.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exported.files.filesCopied, 2);
    EXPECT_TRUE(readFile(folder + QStringLiteral("registry.reg")).startsWith("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brindle2]\r\n"));
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("registry.reg")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    auto second = freshRegistry(QStringLiteral("second"));
    const QString secondRoot = testFolder(QStringLiteral("second-data")) + QStringLiteral("Brindle2/");
    const ConfigurationTransferReport imported =
        ConfigurationTransfer(TransferDirection::Import, folder, *second, secondRoot).run();
    ASSERT_TRUE(imported.ok()) << imported.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(imported.valuesWritten, 5);
    EXPECT_EQ(registryTree(*second, kRoot), registryTree(*first, kRoot));
    EXPECT_EQ(readFile(secondRoot + QStringLiteral("Data/Options.ini")), readFile(firstRoot + QStringLiteral("Data/Options.ini")));
    EXPECT_EQ(readFile(secondRoot + QStringLiteral("Data/Files/joe/mygroup.ini")), "[Files]\r\nCount=1\r\n");
    EXPECT_FALSE(QFileInfo::exists(secondRoot + QStringLiteral("registry.reg")));
}

TEST(ConfigurationTransfer, ABadOrMissingExportFileStillLetsTheFilesCome)
{
    enum class Kind { File, Missing, Pipe };
    struct Case {
        const char *what;
        Kind kind;
        QByteArray regFile;
        QString error; // start of the registry step's error
    };
    const QList<Case> cases = {
        {"bad first line", Kind::File, QByteArray("REGEDIT5\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brindle2]\r\n\"DLMode\"=dword:00000003\r\n"),
         QStringLiteral("Bad file format.  Missing REGEDIT4 in first line.")},
        {"no export file", Kind::Missing, {}, QStringLiteral("cannot read ")},
        {"a pipe in its place", Kind::Pipe, {}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = testFolder(QStringLiteral("transfer"));
        if (c.kind == Kind::File)
            writeFile(folder + QStringLiteral("registry.reg"), c.regFile);
        if (c.kind == Kind::Pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("registry.reg")).constData(), 0600), 0);
        }
        writeFile(folder + QStringLiteral("Data/Options.ini"), "options");
        auto registry = freshRegistry(QStringLiteral("r"));
        const QString programRoot = testFolder(QStringLiteral("data"));

        const ConfigurationTransferReport report =
            ConfigurationTransfer(TransferDirection::Import, folder, *registry, programRoot).run();
        EXPECT_FALSE(report.ok());
        EXPECT_FALSE(report.registryOk);
        EXPECT_TRUE(report.registryError.startsWith(c.error)) << report.registryError.toStdString();
        EXPECT_FALSE(report.registryError.isEmpty());
        EXPECT_TRUE(registry->valueNames(kRoot).isEmpty());
        EXPECT_TRUE(report.files.ok);
        EXPECT_EQ(readFile(programRoot + QStringLiteral("Data/Options.ini")), "options");
    }
}

TEST(ConfigurationTransfer, RunsInAThreadOfItsOwn)
{
    auto registry = freshRegistry(QStringLiteral("r"));
    const QString programRoot = testFolder(QStringLiteral("data"));
    fillConfiguration(*registry, programRoot);
    const QString folder = testFolder(QStringLiteral("transfer"));

    QFutureWatcher<ConfigurationTransferReport> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(startConfigurationTransfer(ConfigurationTransfer(TransferDirection::Export, folder, *registry, programRoot)));
    ASSERT_TRUE(finished.wait(30000));
    const ConfigurationTransferReport report = watcher.result();
    EXPECT_TRUE(report.ok()) << report.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(report.direction, TransferDirection::Export);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("registry.reg")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Data/Options.ini")));
}

} // namespace
