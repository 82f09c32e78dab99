// The tool windows behind the main window's commands: the group name manager, the
// update window against the maker's site (groupsim on loopback as the HTTP proxy),
// and the configuration export and import through the commands.
#include "common/app_folders.h"
#include "gui/ui/modal_helper.h"
#include "groupsim/fixture_loader.h"
#include "groupsim/groupsim_server.h"
#include "maintenance/configuration_transfer.h"
#include "session/group_cache.h"
#include "settings/options/download_options.h"
#include "settings/store/data_files.h"
#include "settings/store/settings_store.h"
#include "support/groupsim_process.h"
#include "support/log_capture.h"
#include "support/recording_shell.h"
#include "ui/busy_window.h"
#include "ui/desktop_tool_commands.h"
#include "ui/group_name_manager.h"
#include "ui/update_window.h"
#include "unit/settings_store/settings_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Closes the next message box with Ok and hands back "caption: text".
void acceptNextMessage(QString *shown, QWidget *above = nullptr)
{
    onNextModal([shown](QWidget *box) {
        *shown = box->windowTitle() + QStringLiteral(": ") + child<QLabel>(box, "lblMessage")->text();
        auto *centre = child<QPushButton>(box, "btOkCentre");
        (centre->isVisible() ? centre : child<QPushButton>(box, "btOkLeft"))->click();
    }, above);
}

void answerNextInput(const QString &text, QString *title = nullptr, QString *startText = nullptr, QWidget *above = nullptr)
{
    onNextModal([=](QWidget *box) {
        if (title)
            *title = box->windowTitle();
        auto *line = child<QLineEdit>(box, "txtInput");
        if (startText)
            *startText = line->text();
        line->setText(text);
        child<QPushButton>(box, "btOkLeft")->click();
    }, above);
}

class GroupNameManagerTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        QFile::remove(grabbedGroupsFile());
        QFile::remove(grabbedUrlsFile());
        GroupCache(QStringLiteral("joe")).cache({QStringLiteral("alpha"), QStringLiteral("beta")});
        m_dialog.fill();
    }
    QListWidget *sources() { return child<QListWidget>(&m_dialog, "lbChoose"); }
    QListWidget *names() { return child<QListWidget>(&m_dialog, "lbNames"); }
    QStringList shownNames()
    {
        QStringList all;
        for (int i = 0; i < names()->count(); ++i)
            all << names()->item(i)->text();
        return all;
    }
    void click(const char *button) { child<QPushButton>(&m_dialog, button)->click(); }

    GroupNameManager m_dialog;
};

TEST_F(GroupNameManagerTest, ListsEverySourceAndEditsAnAccountsCache)
{
    EXPECT_EQ(m_dialog.windowTitle(), "Grabbed Groups");
    ASSERT_EQ(sources()->count(), 5);
    EXPECT_EQ(sources()->item(0)->text(), "[Grabbed Groups]");
    EXPECT_EQ(sources()->item(4)->text(), "joe");
    EXPECT_EQ(sources()->currentRow(), 0);
    EXPECT_TRUE(shownNames().isEmpty());

    sources()->setCurrentRow(4);
    EXPECT_EQ(shownNames(), QStringList({"alpha", "beta"}));

    // A name that differs only in case is refused; a new one is stored at once.
    QString title, shown;
    answerNextInput(QStringLiteral(" Alpha "), &title);
    acceptNextMessage(&shown);
    click("btAdd");
    EXPECT_EQ(title, "Add new Group");
    EXPECT_EQ(shown, "Error: You already have this Group name. Please enter a new name.");
    answerNextInput(QStringLiteral("gamma"));
    click("btAdd");
    EXPECT_EQ(shownNames(), QStringList({"alpha", "beta", "gamma"}));
    EXPECT_EQ(GroupCache(QStringLiteral("joe")).profile(QStringLiteral("gamma")), QString());

    // Edit needs a selected name; a double click edits it.
    names()->clearSelection();
    acceptNextMessage(&shown);
    click("btEdit");
    EXPECT_EQ(shown, "Error: Please select a group name before trying to edit.");
    names()->setCurrentRow(0);
    QString startText;
    answerNextInput(QStringLiteral("BETA"), &title, &startText);
    acceptNextMessage(&shown);
    emit names()->itemDoubleClicked(names()->item(0));
    EXPECT_EQ(title, "Edit Group name");
    EXPECT_EQ(startText, "alpha");
    EXPECT_EQ(shown, "Error: You already have the Group name. Please enter a new name.");
    answerNextInput(QStringLiteral("omega"));
    click("btEdit");
    EXPECT_EQ(GroupCache(QStringLiteral("joe")).load(), QStringList({"omega", "beta", "gamma"}));

    // Delete asks first; Cancel keeps the name.
    names()->setCurrentRow(1);
    onNextModal([&](QWidget *box) {
        shown = child<QLabel>(box, "lblMessage")->text();
        child<QPushButton>(box, "btCancel")->click();
    });
    click("btDelete");
    EXPECT_EQ(shown, "Do you really want to delete the selected Group Name ?");
    EXPECT_EQ(shownNames(), QStringList({"omega", "beta", "gamma"}));
    acceptNextMessage(&shown);
    click("btDelete");
    EXPECT_EQ(shownNames(), QStringList({"omega", "gamma"}));
    EXPECT_EQ(GroupCache(QStringLiteral("joe")).load(), QStringList({"omega", "gamma"}));
}

TEST_F(GroupNameManagerTest, EmptyListsAndEmptyNames)
{
    QString shown;
    acceptNextMessage(&shown);
    click("btEdit");
    EXPECT_EQ(shown, "Error: You dont have any Group to Edit. \n\nAdd some before editing.");
    acceptNextMessage(&shown);
    click("btDelete");
    EXPECT_EQ(shown, "Error: You dont have any Group name to Delete. \n\nAdd some before deleting.");
    answerNextInput(QStringLiteral("   "));
    acceptNextMessage(&shown);
    click("btAdd");
    EXPECT_EQ(shown, "Error: You should enter a valid name.");

    // The data file gets the name as a key of DATA.
    answerNextInput(QStringLiteral("somegroup"));
    click("btAdd");
    QFile file(grabbedGroupsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[DATA]\nsomegroup=y\n"));
}

class NoFolders final : public FolderChooser {
public:
    QString chooseFolder(QWidget *, const QString &) override { return {}; }
};

class UpdateWindowTest : public ::testing::Test {
protected:
    void serve(const char *fixture)
    {
        QString error;
        auto data = groupsim::loadFixture(QByteArray(fixture), &error);
        ASSERT_TRUE(data) << error.toStdString();
        m_server = std::make_unique<groupsim::GroupsimServer>(std::move(*data));
        ASSERT_GT(m_server->start(0), 0);
        useProxy(QString::fromStdString(m_server->proxyUrl()));
    }
    void TearDown() override
    {
        m_window.reset();
        if (m_server) {
            m_server->requestStop();
            m_server->wait();
        }
    }
    // Shows the window (which starts a check) and waits for the check to end.
    void showAndWait()
    {
        m_window = std::make_unique<UpdateWindow>(m_shell, m_options, nullptr, QStringLiteral("4.3"));
        m_window->show();
        EXPECT_TRUE(m_window->isChecking());
        EXPECT_FALSE(button("btCheck")->isEnabled());
        EXPECT_FALSE(button("btClose")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isChecking(), 30000);
        EXPECT_TRUE(button("btCheck")->isEnabled());
        EXPECT_TRUE(button("btClose")->isEnabled());
    }
    QPushButton *button(const char *name) { return child<QPushButton>(m_window.get(), name); }
    QLabel *currentVersion() { return child<QLabel>(m_window.get(), "lblCurrentVersion"); }
    QStringList logLines() { return child<QPlainTextEdit>(m_window.get(), "memLog")->toPlainText().split(QLatin1Char('\n')); }

    std::unique_ptr<groupsim::GroupsimServer> m_server;
    RecordingShell m_shell;
    DownloadOptions m_options;
    std::unique_ptr<UpdateWindow> m_window;
};

TEST_F(UpdateWindowTest, NewerVersionInBoldOpensItsAddress)
{
    serve(R"({"updateInfo": "[Update]\r\nversion=4.4\r\nMsg=Brindle 4.4 is out\r\nURLToOpen=http://www.marrowsoft.example/brindle/\r\n"})");
    showAndWait();
    EXPECT_EQ(m_window->windowTitle(), "Check Updates");
    EXPECT_EQ(child<QLabel>(m_window.get(), "lblInstalledVersion")->text(), shownVersion(QStringLiteral("4.3")));
    EXPECT_EQ(currentVersion()->text(), shownVersion(QStringLiteral("4.4")));
    EXPECT_TRUE(currentVersion()->font().bold());
    EXPECT_EQ(logLines(), QStringList({"New Version Available : ", " ", "Brindle 4.4 is out"}));
    EXPECT_EQ(m_shell.openedTexts(), QStringList({"http://www.marrowsoft.example/brindle/"}));

    // "Update Site" opens the address the update file named.
    button("btOpenSite")->click();
    EXPECT_EQ(m_shell.openedTexts().last(), "http://www.marrowsoft.example/brindle/");
}

TEST_F(UpdateWindowTest, AddressesThatAreNoWebPagesAreNotOpened)
{
    for (const char *address : {"javascript:alert(1)", "file:///usr/bin/xterm"}) {
        SCOPED_TRACE(address);
        serve(QStringLiteral(R"({"updateInfo": "[Update]\nversion=5\nURLToOpen=%1\n"})").arg(QLatin1String(address)).toUtf8().constData());
        showAndWait();
        EXPECT_TRUE(m_shell.opened.isEmpty());
        EXPECT_EQ(logLines().last(), QStringLiteral("Not opened, not a web address: ") + QLatin1String(address));
        button("btOpenSite")->click();
        EXPECT_EQ(m_shell.openedTexts(), QStringList({"http://www.marrowsoft.example/"}));
        m_shell.opened.clear();
        TearDown();
    }
}

TEST_F(UpdateWindowTest, ThreeFailuresAndAWindowThatStaysResponsive)
{
    // Each answer waits, so the check's lines must reach the window while it runs.
    serve(R"({"faults": [{"match": "www.marrowsoft.example/marrowupdate.ini", "delayMs": 400}]})");
    m_window = std::make_unique<UpdateWindow>(m_shell, m_options, nullptr, QStringLiteral("4.3"));
    m_window->show();
    QTRY_VERIFY_WITH_TIMEOUT(logLines().contains(QStringLiteral("Server - 1 Failed.")), 20000);
    EXPECT_TRUE(m_window->isChecking());
    m_window->close(); // refused while the check runs
    EXPECT_TRUE(m_window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isChecking(), 30000);
    EXPECT_EQ(logLines(), QStringList({"Check Updates Failed.", "Please visit http://www.marrowsoft.example/ for updates."}));
    EXPECT_TRUE(m_shell.opened.isEmpty());

    // "Check" runs it again.
    button("btCheck")->click();
    EXPECT_TRUE(m_window->isChecking());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isChecking(), 30000);
    EXPECT_EQ(logLines().first(), "Check Updates Failed.");
}

TEST_F(UpdateWindowTest, TheCommandShowsTheWindowModally)
{
    serve("{}");
    QString title;
    QStringList lines;
    onNextModal([&](QWidget *window) {
        title = window->windowTitle();
        auto *close = child<QPushButton>(window, "btClose");
        QTRY_VERIFY_WITH_TIMEOUT(close->isEnabled(), 30000);
        lines = child<QPlainTextEdit>(window, "memLog")->toPlainText().split(QLatin1Char('\n'));
        close->click();
    });
    NoFolders folders;
    DesktopToolCommands tools(m_shell, m_options, folders);
    tools.checkForUpdates(nullptr);
    EXPECT_EQ(title, "Check Updates");
    EXPECT_EQ(lines.value(0), "Check Updates Failed.");
}

// Records what the commands ask of the busy window.
class RecordingBusy final : public BusyIndicator {
public:
    QStringList calls;
    void openBusy(const QString &caption, int count) override { calls << QStringLiteral("open %1 %2").arg(caption).arg(count); }
    void setBusyStatus(const QString &text) override { calls << QStringLiteral("status ") + text; }
    void setBusyCaption(const QString &caption) override { calls << QStringLiteral("caption ") + caption; }
    void closeBusy() override { calls << QStringLiteral("close"); }
};

class AnsweredFolders final : public FolderChooser {
public:
    QString answer;
    QStringList captions;
    QString chooseFolder(QWidget *, const QString &caption) override
    {
        captions << caption;
        return answer;
    }
};

class ConfigurationCommandsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        QDir(programDataRoot()).removeRecursively();
        m_saved = temporaryHome() + QStringLiteral("saved-configuration/");
        QDir(m_saved).removeRecursively();
        QDir().mkpath(m_saved);
    }
    void run(TransferDirection direction)
    {
        if (direction == TransferDirection::Export)
            m_tools.exportConfiguration(nullptr, m_busy);
        else
            m_tools.importConfiguration(nullptr, m_busy);
        QTRY_VERIFY_WITH_TIMEOUT(!m_tools.isTransferring(), 30000);
    }

    RecordingShell m_shell;
    DownloadOptions m_options;
    AnsweredFolders m_folders;
    RecordingBusy m_busy;
    DesktopToolCommands m_tools{m_shell, m_options, m_folders};
    QString m_saved;
};

TEST_F(ConfigurationCommandsTest, ExportThenImportRestoresTheRegistryAndTheDataFiles)
{
    writeSetting(QStringLiteral("FilesDLDir"), QStringLiteral("/archive/files"));
    const QString dataFile = grabbedGroupsFile();
    QDir().mkpath(dataFolder());
    {
        QFile file(dataFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[DATA]\nalpha=y\n");
    }

    m_folders.answer = m_saved;
    run(TransferDirection::Export);
    EXPECT_EQ(m_busy.calls, QStringList({"open Exporting... 100", "status Exporting the Configuration Files...", "close"}));
    ASSERT_TRUE(m_tools.lastTransfer());
    EXPECT_TRUE(m_tools.lastTransfer()->ok()) << m_tools.lastTransfer()->problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(m_saved + QStringLiteral("registry.reg")));

    // Lose both, then bring them back.
    deleteSetting(QStringLiteral("FilesDLDir"));
    QDir(programDataRoot()).removeRecursively();
    m_busy.calls.clear();
    run(TransferDirection::Import);
    EXPECT_EQ(m_busy.calls, QStringList({"open Importing... 100", "status Importing the Configuration Files...", "close"}));
    EXPECT_EQ(m_folders.captions, QStringList({"Select a configuration save Dir", "Select a configuration Dir"}));
    EXPECT_EQ(readSetting(QStringLiteral("FilesDLDir")), "/archive/files");
    QFile file(dataFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[DATA]\nalpha=y\n"));
}

TEST_F(ConfigurationCommandsTest, CancelledFolderDialogAndFailedTransfer)
{
    m_folders.answer.clear();
    m_tools.exportConfiguration(nullptr, m_busy);
    EXPECT_FALSE(m_tools.isTransferring());
    EXPECT_TRUE(m_busy.calls.isEmpty());

    // A folder that is a plain file: the export fails, says so in the log and in an
    // error box, and the busy window goes.
    const QString notAFolder = m_saved + QStringLiteral("plain-file");
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    m_folders.answer = notAFolder;
    LogCapture captured;
    QString shown;
    acceptNextMessage(&shown);
    run(TransferDirection::Export);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Error: The configuration was not exported completely.")))
        << shown.toStdString();
    EXPECT_EQ(m_busy.calls.last(), "close");
    ASSERT_TRUE(m_tools.lastTransfer());
    EXPECT_FALSE(m_tools.lastTransfer()->ok());
    EXPECT_TRUE(captured.text().contains(QStringLiteral("Problem with Export Thread"))) << captured.text().toStdString();
}

// The options dialog and the help through the same commands the main window calls.
class ToolCommandsTest : public SettingsTest {};

TEST_F(ToolCommandsTest, OptionsShowTheDialogAndHelpOpensTheHelpPage)
{
    RecordingShell shell;
    DownloadOptions options;
    NoFolders folders;
    DesktopToolCommands tools(shell, options, folders);

    QString title;
    onNextModal([&](QWidget *dialog) {
        title = dialog->windowTitle();
        child<QPushButton>(dialog, "btCancel")->click();
    });
    EXPECT_FALSE(tools.showOptions(nullptr, options)) << "Cancel stores nothing";
    EXPECT_EQ(title, "Options -  Brindle");

    // The build puts the help beside the programs, as the install puts it in the data folder.
    tools.showHelp(nullptr);
    ASSERT_EQ(shell.opened.size(), 1);
    const QUrl help = shell.opened.first();
    EXPECT_EQ(help, QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/brindlehelp.html")));
    QFile page(help.toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    EXPECT_TRUE(text.contains("<title>Brindle Help</title>"));
    EXPECT_TRUE(text.contains("id=\"import\"")) << "how to import into mail programs";
}

} // namespace
} // namespace brindle::test
