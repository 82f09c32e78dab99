// The start dialog: which groups each choice takes, the checks of Start with their
// messages, the folder kept per download type, and the state kept between runs.
#include "e2e/browser/browser_test_support.h"
#include "gui/ui/modal_helper.h"
#include "session/group_tree_model.h"
#include "settings/store/program_settings.h"
#include "settings/store/settings_store.h"
#include "support/test_env.h"
#include "ui/group_selection.h"
#include "ui/start_download_dialog.h"
#include "unit/settings_store/settings_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Fixture holding a four-group tree and a folder path that is new for each test; the path is only
// a name until a test makes it.
class StartDownloadDialogTest : public SettingsTest {
protected:
    void SetUp() override
    {
        // The base setup runs first so its temporary home and settings are in place before the
        // tree is filled and the folder path is taken from temporaryHome(). Index 0 of the tree is
        // the root "joe" and the four groups follow as 1 to 4. The spaces around " gamma " are
        // dropped in every expected list below.
        SettingsTest::SetUp();
        // alpha: checked; beta: favourite; gamma: checked favourite; delta: neither.
        m_tree.reset(QStringLiteral("joe"), {{QStringLiteral("alpha"), true, false},
                                             {QStringLiteral("beta"), false, true},
                                             {QStringLiteral(" gamma "), true, true},
                                             {QStringLiteral("delta"), false, false}});
        // s_case goes up on each SetUp, so the first test gets start-1/ and the next start-2/, and
        // no test finds folders left by another. The trailing slash lets tests append names
        // straight onto the path.
        m_folder = temporaryHome() + QStringLiteral("start-%1/").arg(++s_case);
    }

    // Presses Start and returns the message it showed ("" when none did).
    static QString startMessage(StartDownloadDialog &dialog)
    {
        QString shown;
        // The box opened by Start is modal, so the handler is set up before the click and answers
        // the box from inside it. Without it the click would wait for a user. It records "title:
        // text" and presses OK so the click can return.
        onNextModal([&](QWidget *box) {
            shown = box->windowTitle() + QStringLiteral(": ") + child<QLabel>(box, "lblMessage")->text();
            child<QPushButton>(box, "btOkCentre")->click();
        });
        child<QPushButton>(&dialog, "btStart")->click();
        return shown;
    }

    // Shared by all fixture instances; the counter is what keeps the folder names apart.
    static inline int s_case = 0;
    GroupTreeModel m_tree;
    QString m_folder;
};

TEST_F(StartDownloadDialogTest, CollectGroupsForEveryChoice)
{
    struct Case {
        GroupChoice choice;
        int current;
        QStringList expected;
    };
    const QStringList all{"alpha", "beta", "gamma", "delta"};
    // current is a tree index: 0 is the root, 2 is beta, 3 is gamma and -1 means no current group.
    // FromCurrentGroup from 3 takes gamma and every group after it; from the root it takes all
    // four. CheckedFavourites with beta current still gives only gamma, the one group that is both
    // checked and a favourite.
    const Case cases[] = {
        {GroupChoice::CurrentGroup, 2, {"beta"}},
        {GroupChoice::CurrentGroup, 3, {"gamma"}},
        {GroupChoice::CurrentGroup, 0, {}}, // the root
        {GroupChoice::CurrentGroup, -1, {}},
        {GroupChoice::AllGroups, -1, all},
        {GroupChoice::AllChecked, -1, {"alpha", "gamma"}},
        {GroupChoice::FromCurrentGroup, 3, {"gamma", "delta"}},
        {GroupChoice::FromCurrentGroup, 0, all},
        {GroupChoice::FromCurrentGroup, -1, {}},
        {GroupChoice::AllFavourites, -1, {"beta", "gamma"}},
        {GroupChoice::CheckedFavourites, 2, {"gamma"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(collectGroups(c.choice, m_tree, c.current), c.expected) << int(c.choice) << " current " << c.current;

    // A tree with only its root gives no groups for any choice, even with the root current.
    GroupTreeModel rootOnly;
    rootOnly.reset(QStringLiteral("joe"), {});
    for (const Case &c : cases)
        EXPECT_TRUE(collectGroups(c.choice, rootOnly, 0).isEmpty());
}

TEST_F(StartDownloadDialogTest, StartRefusesAChoiceWithoutGroupsAndAFolderThatCannotBeMade)
{
    // The root is current (index 0), so CurrentGroup has nothing to download and Start must
    // refuse.
    StartDownloadDialog dialog(m_tree, 0, nullptr);
    dialog.show();
    dialog.setFolderText(m_folder);
    child<QRadioButton>(&dialog, "cbDLCurrentGroup")->setChecked(true);
    EXPECT_EQ(startMessage(dialog), "Information: Your selection doesnt have any groups to downloads");
    // A refused Start leaves the dialog open.
    EXPECT_TRUE(dialog.isVisible());

    // A folder below a file cannot be made.
    QFile blocker(m_folder + QStringLiteral("file"));
    // The parent is made and a plain file is written inside it. The path asked for next has that
    // file as a parent directory, so mkpath cannot make it.
    ASSERT_TRUE(QDir().mkpath(m_folder));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialog.setFolderText(m_folder + QStringLiteral("file/archive"));
    // AllGroups yields four groups, so this refusal comes from the folder and not the group check.
    child<QRadioButton>(&dialog, "cbDLAllGroups")->setChecked(true);
    EXPECT_EQ(startMessage(dialog),
              "Error: Unable to Create the Destination directory.\n\nPlease select a new directory");
    EXPECT_TRUE(dialog.isVisible());
    // Focus goes back to the folder field, or no widget has focus at all when the test runs
    // without an active window.
    EXPECT_TRUE(child<QLineEdit>(&dialog, "txtDir")->hasFocus() || QApplication::focusWidget() == nullptr);

    child<QComboBox>(&dialog, "cmbDownload")->setCurrentIndex(-1);
    // The folder is still one that cannot be made, yet the message is about the type. The download
    // type is checked before the folder.
    EXPECT_EQ(startMessage(dialog), "Error: Please select a proper Download Type.");

    // A good choice: the folder with its missing parents is made and the dialog accepts.
    child<QComboBox>(&dialog, "cmbDownload")->setCurrentIndex(0);
    // The spaces around the path are trimmed before the folder is made; the check below looks for
    // it without them. Both missing levels, new and archive, are created.
    dialog.setFolderText(QStringLiteral("  ") + m_folder + QStringLiteral("new/archive  "));
    child<QPushButton>(&dialog, "btStart")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(QDir(m_folder + QStringLiteral("new/archive")).exists());
    // After acceptance the dialog's own collectGroups follows the chosen AllGroups.
    EXPECT_EQ(dialog.collectGroups(), (QStringList{"alpha", "beta", "gamma", "delta"}));
}

TEST_F(StartDownloadDialogTest, EachTypeKeepsItsOwnFolder)
{
    // The current group is -1 here because these tests do not depend on it.
    StartDownloadDialog dialog(m_tree, -1, nullptr);
    auto *reorder = child<QCheckBox>(&dialog, "cbReOrder");
    // The stored folder for Files is written before the switch, so the switch must replace the
    // typed "/typed".
    writeDownloadFolder(Section::Files, QStringLiteral("/archive/files"));
    dialog.setFolderText(QStringLiteral("/typed"));
    dialog.selectSection(Section::Files);
    EXPECT_EQ(dialog.folderText(), "/archive/files");
    // This is the label of the reorder box for every type except Messages, which uses "Set Message
    // Start/End.".
    EXPECT_EQ(reorder->text(), "Change Download Sequence.");
    EXPECT_TRUE(child<QComboBox>(&dialog, "cmbMsgFormat")->isHidden());

    // An empty PhotoDLDir: the field keeps its text, which becomes PhotoDLDir.
    dialog.selectSection(Section::Photos);
    EXPECT_EQ(dialog.folderText(), "/archive/files");
    EXPECT_EQ(readDownloadFolder(Section::Photos), "/archive/files");

    // Attachments has no stored folder either, so the same rule as Photos keeps "/elsewhere" in
    // the field.
    dialog.setFolderText(QStringLiteral("/elsewhere"));
    dialog.selectSection(Section::Attachments);
    EXPECT_EQ(dialog.folderText(), "/elsewhere");
    EXPECT_EQ(dialog.chosenSection(), Section::Attachments);

    // Messages shows the format choice and the import help, and like Photos it takes the field's
    // text as its folder. Files keeps its own.
    dialog.selectSection(Section::Messages);
    EXPECT_EQ(reorder->text(), "Set Message Start/End.");
    EXPECT_FALSE(child<QComboBox>(&dialog, "cmbMsgFormat")->isHidden());
    EXPECT_FALSE(child<QPushButton>(&dialog, "btHowToImport")->isHidden());
    EXPECT_EQ(dialog.folderText(), "/elsewhere");
    EXPECT_EQ(readDownloadFolder(Section::Messages), "/elsewhere");
    EXPECT_EQ(readDownloadFolder(Section::Files), "/archive/files");
}

TEST_F(StartDownloadDialogTest, ChoicesAreKeptBetweenRuns)
{
    {
        // The block makes the dialog end before the settings are read, so whatever is written on
        // reject or on destruction is already stored.
        StartDownloadDialog dialog(m_tree, -1, nullptr);
        // These are the choices on a fresh settings store: all checked groups and message format
        // 1.
        EXPECT_TRUE(child<QRadioButton>(&dialog, "cbDLAllCheckedGroups")->isChecked());
        EXPECT_EQ(child<QComboBox>(&dialog, "cmbMsgFormat")->currentIndex(), 1);
        child<QRadioButton>(&dialog, "cbDLAllFavoriteGroups")->setChecked(true);
        child<QCheckBox>(&dialog, "cbReOrder")->setChecked(false);
        child<QCheckBox>(&dialog, "cbDoNotShowViewer")->setChecked(true);
        child<QComboBox>(&dialog, "cmbMsgFormat")->setCurrentIndex(3);
        // The choices are stored even when the dialog is cancelled.
        dialog.reject();
    }
    // Check boxes are stored as "TRUE"/"FALSE" and combo indexes as decimal text, under the form's
    // name with the control and property after it.
    EXPECT_EQ(readSetting(QStringLiteral("frmYahooChooseOptions\\cbDLAllFavoriteGroups.Checked")), "TRUE");
    EXPECT_EQ(readSetting(QStringLiteral("frmYahooChooseOptions\\cbDLAllCheckedGroups.Checked")), "FALSE");
    EXPECT_EQ(readSetting(QStringLiteral("frmYahooChooseOptions\\cmbMsgFormat.ItemIndex")), "3");
    EXPECT_TRUE(settingExists(QStringLiteral("frmYahooChooseOptions\\WindowPlacement")));

    StartDownloadDialog again(m_tree, -1, nullptr);
    EXPECT_TRUE(child<QRadioButton>(&again, "cbDLAllFavoriteGroups")->isChecked());
    EXPECT_EQ(again.groupChoice(), GroupChoice::AllFavourites);
    EXPECT_FALSE(again.changeSequence());
    EXPECT_TRUE(again.doNotShowViewer());
    EXPECT_EQ(again.messageFormatIndex(), 3);
    // Stored as words the program also reads back.
    writeSetting(QStringLiteral("frmYahooChooseOptions\\cbReOrder.Checked"), QStringLiteral("y"));
    // "y" instead of "TRUE" is still read as checked.
    StartDownloadDialog third(m_tree, -1, nullptr);
    EXPECT_TRUE(third.changeSequence());
}

TEST_F(StartDownloadDialogTest, HowToImportExplainsTheMailFormats)
{
    StartDownloadDialog dialog(m_tree, -1, nullptr);
    // The import help button is shown only for Messages, so the type is chosen before the click.
    dialog.selectSection(Section::Messages);
    QString shown;
    onNextModal([&](QWidget *box) {
        shown = child<QLabel>(box, "lblMessage")->text();
        child<QPushButton>(box, "btOkCentre")->click();
    });
    child<QPushButton>(&dialog, "btHowToImport")->click();
    // Only the start and end of the long help text are compared.
    EXPECT_TRUE(shown.startsWith("Messages downloaded using outlook express/ Windows Mail .eml file format\ncan be"));
    EXPECT_TRUE(shown.endsWith("MS Outlook/Thunderbird to transfer the groups messages"));
}

} // namespace
} // namespace brindle::test
