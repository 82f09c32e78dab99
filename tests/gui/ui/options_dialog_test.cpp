// The options dialog against a throw-away Options.ini: what Fill shows, what Store
// writes, the relogin and login-process rules, the extension list editors with their
// messages, Reset, the wave file buttons, refilling on activation and the kept page.
#include "modal_helper.h"
#include "platform/ini/ini_file.h"
#include "settings/options/download_options.h"
#include "ui/extension_list_editor.h"
#include "ui/options_dialog.h"
#include "unit/settings_store/settings_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace brindle::test {
namespace {

using Answer = std::function<void(QWidget *)>;

// Clicks a named button; the call blocks for as long as the click keeps a modal box open.
void clickIn(QWidget *box, const char *name)
{
    child<QPushButton>(box, name)->click();
}

// Answers for clickAnswering: the centred Ok of a message, the left Ok of a confirmation or input
// box, and Cancel.
const Answer okCentre = [](QWidget *box) { clickIn(box, "btOkCentre"); };
const Answer okLeft = [](QWidget *box) { clickIn(box, "btOkLeft"); };
const Answer cancel = [](QWidget *box) { clickIn(box, "btCancel"); };

// The answer fills the input box's line edit and accepts it. The text is copied into the lambda so
// the answer outlives the caller's string.
Answer type(const QString &text)
{
    return [text](QWidget *box) {
        child<QLineEdit>(box, "txtInput")->setText(text);
        clickIn(box, "btOkLeft");
    };
}

// What a box of the common dialog shows: "caption: text" of a message, "caption /
// prompt = text" of an input box.
QString describe(QWidget *box)
{
    // Only a visible txtInput marks an input box. Any other box is described as a message, e.g.
    // "Error: You should enter a valid name.".
    if (auto *input = child<QLineEdit>(box, "txtInput"); input && input->isVisible())
        return box->windowTitle() + " / " + child<QLabel>(box, "lblInputPrompt")->text() + " = " + input->text();
    return box->windowTitle() + ": " + child<QLabel>(box, "lblMessage")->text();
}

// Clicks the button and answers the modal boxes it opens, in order; returns what
// each box showed. Boxes beyond the answers fail the test (they are closed).
QStringList clickAnswering(QWidget *parent, const char *button, QList<Answer> answers)
{
    // One entry per box, in the order the boxes opened.
    QStringList seen;
    // The same box stays the active modal widget for several ticks while its answer runs.
    // Remembering it keeps the box from being described and answered twice.
    QPointer<QWidget> handled;
    QTimer timer;
    timer.setInterval(10);
    // The timer is polled every 10 ms from inside the modal loops the click starts, so each box is
    // seen while the code under test waits in it.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // The window holding the button is skipped, so a modal options dialog is not taken for one
        // of its own boxes.
        if (!modal || !modal->isVisible() || modal == handled || modal == parent->window())
            return;
        handled = modal;
        seen << describe(modal);
        // A box beyond the answers is recorded and fails the test, and it is closed so that the
        // click can return.
        if (answers.isEmpty()) {
            ADD_FAILURE() << "unexpected box: " << seen.last().toStdString();
            modal->close();
            return;
        }
        // Answers are used first to last, one per box.
        answers.takeFirst()(modal);
    });
    timer.start();
    // The click returns only after every box it opened has closed, so the count of unused answers
    // below is final.
    child<QPushButton>(parent, button)->click();
    // Answers left over mean fewer boxes opened than the test expected.
    EXPECT_TRUE(answers.isEmpty()) << "boxes that never opened: " << answers.size();
    return seen;
}

// Each test works on the options file at DownloadOptions::filePath, with helpers that write it,
// change it raw, read it back and inspect the extension lists.
class OptionsDialogTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // The path is fetched after SettingsTest::SetUp.
        m_path = DownloadOptions::filePath();
        // Deleted, so each test starts with no options file from an earlier one.
        QFile::remove(m_path);
    }

    // Writes the options as the program would leave them: saved, loaded and saved
    // again, so that a second save of the same values gives the same text.
    void writeOptions(const std::function<void(DownloadOptions &)> &change = {}) const
    {
        DownloadOptions options;
        if (change)
            change(options);
        ASSERT_TRUE(options.save(m_path));
        DownloadOptions loaded;
        // Tests compare the dialog's Store against this loaded-and-saved text byte for byte, so it
        // must be a stable form.
        ASSERT_TRUE(loaded.load(m_path));
        ASSERT_TRUE(loaded.save(m_path));
    }

    // Changes the file behind the options' back (values their save would not write).
    void poke(const std::function<void(IniFile &)> &change) const
    {
        // The change goes straight to the ini file, which allows values such as loginProcess 7 or
        // lowercase extensions that a DownloadOptions save would not produce.
        IniFile ini(m_path);
        change(ini);
        ASSERT_TRUE(ini.save());
    }

    // Loads a fresh copy each call, so every check sees what is on disk now, not what the dialog
    // holds.
    DownloadOptions stored() const
    {
        DownloadOptions options;
        EXPECT_TRUE(options.load(m_path));
        return options;
    }

    // Gives an empty array when the file cannot be opened, for example before anything was
    // written.
    QByteArray fileText() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A checked item reads as "+GIF" and an unchecked one as "-BMP", so one list compares text and
    // ticks together.
    static QStringList listState(QWidget *dialog, const char *list)
    {
        QStringList items;
        auto *widget = child<QListWidget>(dialog, list);
        for (int row = 0; row < widget->count(); ++row)
            items << (widget->item(row)->checkState() == Qt::Checked ? "+" : "-") + widget->item(row)->text();
        return items;
    }

    // Selects the item whose text matches exactly. The ASSERT ends only this helper, so a missing
    // item fails the test without selecting anything.
    static void selectRow(QWidget *dialog, const char *list, const QString &text)
    {
        auto *widget = child<QListWidget>(dialog, list);
        const QList<QListWidgetItem *> found = widget->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        widget->setCurrentItem(found.first());
    }

    QString m_path;
};

// Sets each field to a fixed value so one round trip covers them all. "C:" entries show ticked in
// the list and the others unticked, as the Fill test expects.
void changeEveryField(DownloadOptions &o)
{
    o.saveDir = QStringLiteral("/archive/groups/");
    o.threadCount = 4;
    o.timeOut = 120;
    o.enableDownloadDelay = true;
    o.downloadDelay = 300;
    o.grabOtherGroups = false;
    o.grabOtherUrls = false;
    o.downloadAllFiles = false;
    o.includeExtensions = {"C:GIF", "BMP", "C:JPG"};
    o.excludeExtensions = {"EXE", "C:BAT"};
    o.useMessageDateFormat = true;
    o.debugDownloads = true;
    o.ignoreEmbeddedSites = {"ADS.EXAMPLE", "TRACKER.EXAMPLE/IMG"};
    o.enableAutoClick = false;
    o.autoClickButtons = {"HTTP://EXAMPLE/CONFIRM     OK", "HTTP://EXAMPLE/AGE  YES"};
    o.autoLoginUrl = QStringLiteral("http://login.example/form");
    o.autoLoginErrorUrl = QStringLiteral("login.example/failed");
    o.autoLoginUserNameField = QStringLiteral("user");
    o.autoLoginPasswordField = QStringLiteral("pass");
    o.autoLoginSavePasswordField = QStringLiteral("keep");
    o.autoLoginSignInName = QStringLiteral("go");
    o.autoLoginSignInText = QStringLiteral("Log me in");
    o.enableSoundEvents = true;
    o.successWaveFile = QStringLiteral("/sounds/done.wav");
    o.errorWaveFile = QStringLiteral("/sounds/failed.wav");
    o.loginProcess = 1;
    o.reloginBeforeDownload = true;
    o.clearCacheBeforeDownload = true;
    o.extendedLoginCheck = false;
    o.enableAppLogging = true;
    o.downloadDetailMessage = true;
    o.downloadDiffSizeDuplicates = true;
    o.minTrayAfterCompletion = true;
    o.logoutAfterCompletion = true;
    o.killViewerAfterCompletion = true;
    o.enableAdvancedDelay = true;
    o.advancedDelayMinutes = 25;
    o.advancedDelayMessageCount = 400;
    o.advancedDelayFileCount = 7;
    o.infoCalendar = false;
    o.infoMembers = true;
}

// Fill must show every stored value, and Store must then rewrite the file to the same bytes.
TEST_F(OptionsDialogTest, FillShowsTheFileAndOkWritesTheSameValues)
{
    writeOptions(changeEveryField);
    // The file text as writeOptions left it, kept to compare with what Store writes.
    const QByteArray before = fileText();

    OptionsDialog dialog(nullptr);
    // The title is expected with two spaces after the dash.
    EXPECT_EQ(dialog.windowTitle(), "Options -  Brindle");
    const std::pair<const char *, int> numbers[] = {{"edThreadCount", 4},        {"edTimeOut", 120},
                                                    {"edDownloadDelay", 300},    {"edAdvMessageCount", 400},
                                                    {"edAdvPhotoFilesCount", 7}, {"edAdvDownloadDelayInMins", 25}};
    for (const auto &[name, value] : numbers)
        EXPECT_EQ(child<QSpinBox>(&dialog, name)->value(), value) << name;
    const std::pair<const char *, const char *> texts[] = {{"edAutoLoginSignInText", "Log me in"},
                                                           {"edAutoLoginURL", "http://login.example/form"},
                                                           {"edAutoLoginSignInName", "go"},
                                                           {"edErrorWaveFile", "/sounds/failed.wav"}};
    for (const auto &[name, value] : texts)
        EXPECT_EQ(child<QLineEdit>(&dialog, name)->text(), value) << name;
    // The auto-login address box is hidden, yet Fill still puts the stored address in it.
    EXPECT_TRUE(child<QLineEdit>(&dialog, "edAutoLoginURL")->isHidden());
    EXPECT_EQ(child<QPlainTextEdit>(&dialog, "memIgnoreEmbbededSites")->toPlainText(), "ADS.EXAMPLE\nTRACKER.EXAMPLE/IMG");
    // downloadAllFiles false is shown by the selected-files radio.
    EXPECT_TRUE(child<QRadioButton>(&dialog, "rbDownloadSelectedFiles")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&dialog, "rbManualLogin")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&dialog, "cbClearCache")->isChecked());
    // Clear-cache is enabled because relogin is on.
    EXPECT_TRUE(child<QCheckBox>(&dialog, "cbClearCache")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(&dialog, "cbGrabOtherURLs")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&dialog, "cbInfoCalendar")->isChecked());
    // changeEveryField leaves the links flag alone, so the box shows the value the file already
    // held.
    EXPECT_TRUE(child<QCheckBox>(&dialog, "cbInfoLinks")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&dialog, "cbInfoMembers")->isChecked());
    // The "C:" prefix becomes the tick and is not shown: "C:GIF" appears as "+GIF" and "BMP" as
    // "-BMP".
    EXPECT_EQ(listState(&dialog, "clbIncludeExtensions"), (QStringList{"+GIF", "-BMP", "+JPG"}));

    ASSERT_TRUE(dialog.store());
    // Identical bytes mean Fill and Store cover the same fields with the same values.
    EXPECT_EQ(fileText(), before);

    // The same through the program's entry, with the defaults.
    writeOptions();
    const QByteArray defaults = fileText();
    // edit runs the dialog modally and returns true when Ok was clicked.
    onNextModal([](QWidget *d) { clickIn(d, "btOk"); });
    EXPECT_TRUE(OptionsDialog::edit(nullptr));
    EXPECT_EQ(fileText(), defaults);
    onNextModal([](QWidget *d) { clickIn(d, "btCancel"); });
    // Cancel makes edit return false.
    EXPECT_FALSE(OptionsDialog::edit(nullptr));
}

// Unticking relogin unticks and disables clear-cache, and Store saves both as false. Ticking
// relogin again enables the box without ticking it.
TEST_F(OptionsDialogTest, ReloginRuleThroughStore)
{
    writeOptions([](DownloadOptions &o) {
        o.reloginBeforeDownload = true;
        o.clearCacheBeforeDownload = true;
    });
    OptionsDialog dialog(nullptr);
    auto *relogin = child<QCheckBox>(&dialog, "cbAlwaysRelogin");
    auto *clearCache = child<QCheckBox>(&dialog, "cbClearCache");
    // click() toggles the box and sends its signals, as a user's click would.
    relogin->click();
    EXPECT_FALSE(clearCache->isChecked());
    EXPECT_FALSE(clearCache->isEnabled());
    ASSERT_TRUE(dialog.store());
    // stored() re-reads the file, so this checks what Store wrote.
    EXPECT_FALSE(stored().reloginBeforeDownload);
    EXPECT_FALSE(stored().clearCacheBeforeDownload);

    // Back on: the box may be ticked again, and both are stored.
    relogin->click();
    // Clear-cache is enabled again but stays unticked until it is clicked.
    EXPECT_TRUE(clearCache->isEnabled());
    EXPECT_FALSE(clearCache->isChecked());
    clearCache->click();
    ASSERT_TRUE(dialog.store());
    EXPECT_TRUE(stored().reloginBeforeDownload);
    EXPECT_TRUE(stored().clearCacheBeforeDownload);
}

// Checks which login radio each stored value shows, and what Store writes back for it.
TEST_F(OptionsDialogTest, LoginProcessShownAndStored)
{
    struct Case {
        int inFile;
        const char *shown;
        int storedBack;
    };
    // 7 loads as 2; a negative value also means "ask", and only the three choices are written.
    const Case cases[] = {{0, "rbAutomatedLogin", 0}, {1, "rbManualLogin", 1}, {2, "rbAdvancedLoginDialog", 2},
                          {7, "rbAdvancedLoginDialog", 2}, {-3, "rbAdvancedLoginDialog", 2}};
    for (const Case &c : cases) {
        writeOptions();
        // The raw value is written after the normal options, so only the login-process key differs
        // between cases.
        poke([&](IniFile &ini) { ini.writeInteger("Download", "m_intLoginProcess", c.inFile); });
        OptionsDialog dialog(nullptr);
        // Any value other than 0 or 1, here 7 or -3, shows the advanced-dialog radio, and Store
        // then writes 2.
        EXPECT_TRUE(child<QRadioButton>(&dialog, c.shown)->isChecked()) << c.inFile;
        ASSERT_TRUE(dialog.store());
        EXPECT_EQ(stored().loginProcess, c.storedBack) << c.inFile;
    }
}

TEST_F(OptionsDialogTest, NumbersAreStoredWithTheOptionsLimits)
{
    struct Case {
        const char *box;
        int typed;
        // A pointer to the DownloadOptions field that each case reads back after Store.
        int DownloadOptions::*field;
        int stored;
    };
    // Store raises a timeout of 5 and a delay of 2 to 10. A thread count of 9 and a message count
    // of 2 are written as typed.
    const Case cases[] = {{"edTimeOut", 5, &DownloadOptions::timeOut, 10},
                          {"edTimeOut", 120, &DownloadOptions::timeOut, 120},
                          {"edDownloadDelay", 2, &DownloadOptions::downloadDelay, 10},
                          {"edThreadCount", 9, &DownloadOptions::threadCount, 9},
                          {"edAdvMessageCount", 2, &DownloadOptions::advancedDelayMessageCount, 2}};
    writeOptions();
    for (const Case &c : cases) {
        OptionsDialog dialog(nullptr);
        auto *box = child<QSpinBox>(&dialog, c.box);
        // The box is cleared and the number typed key by key; interpretText commits the typed text
        // to value().
        box->clear();
        QTest::keyClicks(box, QString::number(c.typed));
        box->interpretText();
        // The spin box itself accepts the typed number, so the raising to 10 happens in Store or
        // the options, not in the widget.
        ASSERT_EQ(box->value(), c.typed) << c.box;
        ASSERT_TRUE(dialog.store());
        EXPECT_EQ(stored().*c.field, c.stored) << c.box << " " << c.typed;
    }
}

// Lowercase and mixed-case "c:" entries load as uppercase names without the prefix, ticked when
// prefixed. Store writes a ticked item back as "C:" plus its name.
TEST_F(OptionsDialogTest, ExtensionEntriesShownWithoutPrefixAndStoredWithIt)
{
    writeOptions();
    poke([](IniFile &ini) {
        ini.writeStringList("IncludeExtensions", {"c:gif", "bmp", "C:jpg"});
        ini.writeStringList("ExcludeExtensions", {"exe"});
    });
    OptionsDialog dialog(nullptr);
    // "c:gif" and "C:jpg" both count as prefixed, so the prefix is matched in any case.
    EXPECT_EQ(listState(&dialog, "clbIncludeExtensions"), (QStringList{"+GIF", "-BMP", "+JPG"}));
    EXPECT_EQ(listState(&dialog, "clbExcludeExtensions"), QStringList{"-EXE"});

    // Ticking BMP makes Store write it with the prefix, as "C:BMP".
    child<QListWidget>(&dialog, "clbIncludeExtensions")->item(1)->setCheckState(Qt::Checked);
    ASSERT_TRUE(dialog.store());
    EXPECT_EQ(stored().includeExtensions, (QStringList{"C:GIF", "C:BMP", "C:JPG"}));
    EXPECT_EQ(stored().excludeExtensions, QStringList{"EXE"});
}

// Add refuses names that clean to empty or match an existing item. Other names are added, ticked,
// in their cleaned form.
TEST_F(OptionsDialogTest, AddRefusesEmptyAndDuplicateNames)
{
    writeOptions([](DownloadOptions &o) { o.includeExtensions = {"C:JPG", "GIF"}; });
    OptionsDialog dialog(nullptr);
    dialog.show();
    // The input box as describe reports it, with an empty edit at the start.
    const QString prompt = QStringLiteral("Add new extension / Extension = ");
    const QString duplicate = QStringLiteral("Error: You already have a extension name. Please enter a new name.");
    const QString empty = QStringLiteral("Error: You should enter a valid name.");
    struct Case {
        const char *typed;
        QString refusal; // empty: added
    };
    // One leading dot, case and outer spaces are ignored when comparing: ".jpg", "jpg" and " gif "
    // match JPG and GIF. " .Tif " adds "Tif" and "..bmp" adds ".bmp".
    const Case cases[] = {{".jpg", duplicate}, {"jpg", duplicate}, {" gif ", duplicate}, {"", empty},
                          {"  ", empty},       {".", empty},       {" .Tif ", {}},       {"..bmp", {}}};
    QStringList expected{"+JPG", "-GIF"};
    for (const Case &c : cases) {
        QList<Answer> answers{type(QString::fromUtf8(c.typed))};
        QStringList boxes{prompt};
        // A refused name opens a second box, an error message closed with its centred Ok.
        if (!c.refusal.isEmpty()) {
            answers << okCentre;
            boxes << c.refusal;
        }
        EXPECT_EQ(clickAnswering(&dialog, "btIncludeAdd", answers), boxes) << c.typed;
        // Each accepted name is expected at the end of the list, ticked, in the form
        // cleanExtensionName gives it.
        if (c.refusal.isEmpty())
            expected << "+" + cleanExtensionName(QString::fromUtf8(c.typed));
        EXPECT_EQ(listState(&dialog, "clbIncludeExtensions"), expected) << c.typed;
    }
    // Case is kept and only one leading dot is removed.
    EXPECT_EQ(expected.mid(2), (QStringList{"+Tif", "+.bmp"}));

    // A cancelled input box adds nothing and says nothing.
    EXPECT_EQ(clickAnswering(&dialog, "btIncludeAdd", {cancel}), QStringList{prompt});
    EXPECT_EQ(listState(&dialog, "clbIncludeExtensions"), expected);
}

// For each list, checks the messages of Edit and Delete with no selection, a duplicate and an
// empty name, the delete confirmation, and an empty list.
TEST_F(OptionsDialogTest, EditAndDeleteWithTheirMessages)
{
    writeOptions([](DownloadOptions &o) {
        o.includeExtensions = {"C:JPG", "GIF"};
        o.excludeExtensions = {"C:EXE", "BAT"};
    });
    OptionsDialog dialog(nullptr);
    dialog.show();
    // The two lists differ in a few texts only.
    struct Lists {
        const char *prefix;
        QString editBox;
        QString editDuplicate;
        QString deleteEmpty;
        QString deleteQuestion;
    };
    // The two lists use different texts for the edit box, the duplicate error, the empty-list
    // error and the delete question.
    const Lists lists[] = {
        {"Include", "Edit extension name / Extension Name = ",
         "Error: You already have the extension. Please enter a new name.",
         "Error: You dont have any extension to delete. \n\nAdd some before deleting.",
         "confirmation: Do you really want to delete the selected extension ?"},
        {"Exclude", "Edit group name / Group Name = ",
         "Error: You already have this extension name. Please enter a new name.",
         "Error: You dont have any extensions to delete. \n\nAdd some before deleting.",
         "confirmation: Do you really want to delete the selected extension?"},
    };
    for (const Lists &l : lists) {
        // Object names are built from the prefix, e.g. clbIncludeExtensions, btIncludeEdit and
        // btIncludeDelete.
        const QByteArray list = "clb" + QByteArray(l.prefix) + "Extensions";
        const QByteArray edit = "bt" + QByteArray(l.prefix) + "Edit";
        const QByteArray remove = "bt" + QByteArray(l.prefix) + "Delete";
        const QStringList original = listState(&dialog, list.constData());
        // mid(1) drops the "+" or "-" tick marker from listState's text.
        const QString first = original.at(0).mid(1);
        const QString second = original.at(1).mid(1);
        SCOPED_TRACE(l.prefix);

        // Nothing is selected yet, so Edit and Delete each show an error and change nothing.
        EXPECT_EQ(clickAnswering(&dialog, edit.constData(), {okCentre}),
                  QStringList{"Error: Please select a extension before trying to edit."});
        EXPECT_EQ(clickAnswering(&dialog, remove.constData(), {okCentre}),
                  QStringList{"Error: Please select an extension before trying to delete."});

        selectRow(&dialog, list.constData(), second);
        // Renaming the second item to a spaced, dotted, lowercase form of the first is a
        // duplicate.
        EXPECT_EQ(clickAnswering(&dialog, edit.constData(), {type(" ." + first.toLower()), okCentre}),
                  (QStringList{l.editBox + second, l.editDuplicate}));
        // A name of one space is empty once cleaned.
        EXPECT_EQ(clickAnswering(&dialog, edit.constData(), {type(" "), okCentre}),
                  (QStringList{l.editBox + second, "Error: You should enter a valid name."}));
        // The edited item itself is no duplicate; the tick stays.
        EXPECT_EQ(clickAnswering(&dialog, edit.constData(), {type(second.toLower())}), QStringList{l.editBox + second});
        // The renamed item keeps its tick marker and its place in the list.
        EXPECT_EQ(listState(&dialog, list.constData()), (QStringList{original.at(0), original.at(1).left(1) + second.toLower()}));

        selectRow(&dialog, list.constData(), first);
        // Cancel in the confirmation keeps both items.
        EXPECT_EQ(clickAnswering(&dialog, remove.constData(), {cancel}), QStringList{l.deleteQuestion});
        EXPECT_EQ(listState(&dialog, list.constData()).size(), 2);
        // The left Ok of the confirmation deletes the selected first item.
        EXPECT_EQ(clickAnswering(&dialog, remove.constData(), {okLeft}), QStringList{l.deleteQuestion});
        EXPECT_EQ(listState(&dialog, list.constData()), QStringList{original.at(1).left(1) + second.toLower()});

        // The last item is deleted as well. On the empty list, Edit shows one text for both lists
        // and Delete shows each list's own text.
        selectRow(&dialog, list.constData(), second.toLower());
        clickAnswering(&dialog, remove.constData(), {okLeft});
        EXPECT_EQ(clickAnswering(&dialog, edit.constData(), {okCentre}),
                  QStringList{"Error: You dont have any extensions to Edit. \n\nAdd some before editing."});
        EXPECT_EQ(clickAnswering(&dialog, remove.constData(), {okCentre}), QStringList{l.deleteEmpty});
    }
}

// After confirming, Reset writes the default options to the file at once, and cancelling the
// dialog afterwards does not undo it.
TEST_F(OptionsDialogTest, ResetWritesTheDefaultsAtOnce)
{
    // The text of a plain save of defaults, which the file must equal after a confirmed reset.
    ASSERT_TRUE(DownloadOptions().save(m_path));
    const QByteArray defaults = fileText();
    struct Case {
        Answer answer;
        bool reset;
    };
    // Cancel in the question keeps the changed values. The left Ok resets them.
    const Case cases[] = {{cancel, false}, {okLeft, true}};
    for (const Case &c : cases) {
        writeOptions(changeEveryField);
        const QByteArray changed = fileText();
        OptionsDialog dialog(nullptr);
        dialog.show();
        EXPECT_EQ(clickAnswering(&dialog, "btReset", {c.answer}),
                  QStringList{"Information: Do you really want to clear the options ?"});
        // After a reset, the dialog shows the defaults: thread count 1 and the advanced login
        // radio.
        EXPECT_EQ(child<QSpinBox>(&dialog, "edThreadCount")->value(), c.reset ? 1 : 4);
        EXPECT_EQ(child<QRadioButton>(&dialog, "rbAdvancedLoginDialog")->isChecked(), c.reset);
        // Cancel of the dialog does not undo the reset.
        child<QPushButton>(&dialog, "btCancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Only the confirmed reset changed the file; the cancelled one left the changed text.
        EXPECT_EQ(fileText(), c.reset ? defaults : changed) << c.reset;
    }
}

// Each time the dialog is activated it is refilled from the file, except on return from a box the
// dialog opened itself.
TEST_F(OptionsDialogTest, EveryActivationRefillsButTheDialogsOwnBoxesDoNot)
{
    writeOptions();
    OptionsDialog dialog(nullptr);
    dialog.show();
    // Waiting until the dialog is active makes the activations below real changes of the active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto *threads = child<QSpinBox>(&dialog, "edThreadCount");

    // Away to another window and back: the unsaved edit is gone, the file's value shown.
    threads->setValue(6);
    // Another top-level window takes the focus so the dialog can be activated again.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The unsaved 6 is replaced by 1, the default count writeOptions() stored.
    EXPECT_EQ(threads->value(), 1);

    // Back from the dialog's own input box: the edit and the added item stay.
    threads->setValue(6);
    // The input box belongs to the dialog, so coming back from it does not refill, and both the 6
    // and the added "xyz" stay.
    clickAnswering(&dialog, "btIncludeAdd", {type(QStringLiteral("xyz"))});
    dialog.activateWindow(); // as the window manager does when the box closes
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(threads->value(), 6);
    EXPECT_EQ(listState(&dialog, "clbIncludeExtensions").last(), "+xyz");
}

// Each wave button opens a file picker filtered to wave files and started on the current path, and
// the chosen file replaces the read-only path.
TEST_F(OptionsDialogTest, WaveFileButtonsPickAWaveFile)
{
    // The folder lies under the test's temporary home.
    const QString folder = temporaryHome() + QStringLiteral("sounds/");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Empty files are enough: the picker only lists their names.
    for (const char *name : {"ok.wav", "error.wav", "fanfare.wav", "buzzer.wav"}) {
        QFile wave(folder + QLatin1String(name));
        ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    }
    writeOptions([&](DownloadOptions &o) {
        o.successWaveFile = folder + "ok.wav";
        o.errorWaveFile = folder + "error.wav";
    });
    struct Case {
        const char *button;
        const char *box;
        const char *file;
    };
    // Each button is paired with the box it fills and the file picked for it.
    const Case cases[] = {{"btOpenOnSuccessfulFile", "edSucessWaveFile", "fanfare.wav"},
                          {"btErrorDownloadFile", "edErrorWaveFile", "buzzer.wav"}};
    OptionsDialog dialog(nullptr);
    dialog.show();
    for (const Case &c : cases) {
        auto *box = child<QLineEdit>(&dialog, c.box);
        // The path box is read-only, so only the button can change it.
        EXPECT_TRUE(box->isReadOnly());
        const QString before = box->text();
        QStringList filters;
        QStringList startedWith;
        onNextModal([&](QWidget *modal) {
            // ASSERT inside the lambda ends only the handler when the modal window is not a
            // QFileDialog.
            auto *picker = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(picker, nullptr);
            // Filters and starting selection are read before anything is typed.
            filters = picker->nameFilters();
            startedWith = picker->selectedFiles();
            // Typed as the user would, once the picker has listed its folder in the
            // background and selected its start file there (which would win over typing).
            auto *model = picker->findChild<QFileSystemModel *>();
            ASSERT_NE(model, nullptr);
            // Waits up to 3 s until the picker's model lists all 4 wave files in the folder.
            QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(model->index(folder)), 4, 3000);
            // A short wait lets the picker select its start file before the selection is cleared.
            QTest::qWait(50);
            for (auto *view : picker->findChildren<QAbstractItemView *>())
                view->clearSelection();
            // The picker's own file name field, found by its object name.
            auto *name = picker->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(folder + QLatin1String(c.file));
            // accept is called as a slot, as pressing the picker's accept button would do.
            QMetaObject::invokeMethod(picker, "accept");
        });
        // The click blocks until the picker closes, after which filters and startedWith are
        // filled.
        child<QPushButton>(&dialog, c.button)->click();
        EXPECT_EQ(filters, QStringList{"Wave Files (*.wav)"});
        // The picker starts with the box's current path selected.
        EXPECT_EQ(startedWith, QStringList{before});
        EXPECT_EQ(box->text(), folder + QLatin1String(c.file));
    }
    // Store writes both picked paths to the file.
    ASSERT_TRUE(dialog.store());
    EXPECT_EQ(stored().successWaveFile, folder + "fanfare.wav");
    EXPECT_EQ(stored().errorWaveFile, folder + "buzzer.wav");
}

// The tree and the page stack share one order. The page chosen last is kept for the next dialog,
// even when the dialog is rejected.
TEST_F(OptionsDialogTest, TreeNodesShowTheirPagesAndTheLastPageIsKept)
{
    writeOptions();
    {
        OptionsDialog dialog(nullptr);
        auto *tree = child<QTreeWidget>(&dialog, "tvOptionSelector");
        auto *pages = child<QStackedWidget>(&dialog, "pcOptions");
        // 9 nodes in the order of pageNames, node i showing page i.
        ASSERT_EQ(tree->topLevelItemCount(), 9);
        for (int node = 0; node < 9; ++node) {
            EXPECT_EQ(tree->topLevelItem(node)->text(0), OptionsDialog::pageNames().at(node));
            tree->setCurrentItem(tree->topLevelItem(node));
            EXPECT_EQ(pages->currentIndex(), node);
        }
        // A node of any other text shows the Messages page.
        tree->topLevelItem(0)->setText(0, QStringLiteral("Something else"));
        tree->setCurrentItem(tree->topLevelItem(0));
        // A node text that matches no page name falls back to page 7.
        EXPECT_EQ(pages->currentIndex(), 7);

        // Node 6 is chosen and the dialog rejected, so the next dialog opens on that page.
        tree->setCurrentItem(tree->topLevelItem(6));
        dialog.reject();
    }
    OptionsDialog again(nullptr);
    // The kept page is identified by the page's object name and the node's text.
    EXPECT_EQ(child<QStackedWidget>(&again, "pcOptions")->currentWidget()->objectName(), "tsOnCompletion");
    EXPECT_EQ(child<QTreeWidget>(&again, "tvOptionSelector")->currentItem()->text(0), "On Completion");
}

// When Store cannot write or read the options file, it shows an error with the path and returns
// false.
TEST_F(OptionsDialogTest, AFileThatCannotBeWrittenOrReadIsReportedNotStored)
{
    // A plain file, used below as if it were a folder, so a path inside it cannot be written.
    const QString blocker = temporaryHome() + QStringLiteral("blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder given as the options file cannot be read as one.
    const QString folderPath = temporaryHome() + QStringLiteral("a-folder");
    ASSERT_TRUE(QDir().mkpath(folderPath));
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {blocker + "/Options.ini", "Error: The options could not be saved to " + blocker + "/Options.ini."},
        {folderPath, "Error: The options file " + folderPath + " cannot be read; the options were not saved."},
    };
    for (const Case &c : cases) {
        // The second constructor argument replaces the default options file path.
        OptionsDialog dialog(nullptr, c.path);
        QString shown;
        // Records the single error box that Store opens and closes it with its centred Ok.
        onNextModal([&](QWidget *box) {
            shown = describe(box);
            clickIn(box, "btOkCentre");
        });
        // Store returns false in both cases, after the box has closed.
        EXPECT_FALSE(dialog.store());
        EXPECT_EQ(shown, c.message);
    }
}

} // namespace
} // namespace brindle::test
