// The common dialog's pages: texts, which buttons show, what Ok and Cancel hand
// back, the login profiles reached from the login box, and UseCache.
#include "modal_helper.h"
#include "settings/store/program_settings.h"
#include "ui/common_dialog.h"
#include "ui/profiles_dialog.h"
#include "unit/settings_store/settings_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace brindle::test {
namespace {

// Adds no members of its own, so each test runs between SettingsTest's setup and teardown.
class CommonDialogTest : public SettingsTest {};

// Gives the names of the four dialog buttons that are not hidden, always in the order left Ok,
// centre Ok, Profiles, Cancel, so a test can compare the whole button row with one QStringList.
QStringList visibleButtons(QWidget *dialog)
{
    QStringList names;
    // The check is isHidden rather than isVisible because most dialogs here are never shown:
    // isVisible is false for every child of an unshown window, while isHidden reflects only the
    // button's own hide state.
    for (const char *name : {"btOkLeft", "btOkCentre", "btProfiles", "btCancel"}) {
        if (!child<QPushButton>(dialog, name)->isHidden())
            names << QLatin1String(name);
    }
    return names;
}

// Clicks a named button of the dialog; the call blocks when the click opens a modal box.
void click(QWidget *dialog, const char *name)
{
    child<QPushButton>(dialog, name)->click();
}

// For each message kind, checks the caption, that exactly one icon is shown, the line breaks of
// the text and the single default Ok button.
TEST_F(CommonDialogTest, MessageBoxKindsAndButtons)
{
    struct Case {
        MessageKind kind;
        const char *caption;
        const char *icon;
    };
    // The Confirmation caption is expected in lower case, unlike the other three captions.
    const Case cases[] = {{MessageKind::Warning, "Warning", "imgWarning"},
                          {MessageKind::Error, "Error", "imgError"},
                          {MessageKind::Information, "Information", "imgInformation"},
                          {MessageKind::Confirmation, "confirmation", "imgConfirmation"}};
    for (const Case &c : cases) {
        CommonDialog dialog(nullptr);
        // The text is passed with CRLF, and the label is expected to hold a bare LF, so
        // prepareMessage turns "\r\n" into "\n".
        dialog.prepareMessage(QStringLiteral("First line\r\nsecond"), c.kind, false);
        EXPECT_EQ(dialog.windowTitle(), QLatin1String(c.caption));
        EXPECT_EQ(child<QLabel>(&dialog, "lblMessage")->text(), "First line\nsecond");
        // An icon label must be shown exactly when it is the case's icon. For Error, only imgError
        // is unhidden and the other three stay hidden.
        for (const char *icon : {"imgWarning", "imgError", "imgInformation", "imgConfirmation"})
            EXPECT_EQ(!child<QLabel>(&dialog, icon)->isHidden(), QByteArray(icon) == c.icon) << icon;
        // Without the cancel flag, the only button is the centred Ok, and it is the default for
        // Enter.
        EXPECT_EQ(visibleButtons(&dialog), QStringList{"btOkCentre"});
        EXPECT_TRUE(child<QPushButton>(&dialog, "btOkCentre")->isDefault());
    }
    // With the cancel flag true, the left Ok takes the place of the centred one and sits beside
    // Cancel, and it is still the default.
    CommonDialog withCancel(nullptr);
    withCancel.prepareMessage(QStringLiteral("?"), MessageKind::Confirmation, true);
    EXPECT_EQ(visibleButtons(&withCancel), (QStringList{"btOkLeft", "btCancel"}));
    EXPECT_TRUE(child<QPushButton>(&withCancel, "btOkLeft")->isDefault());
}

// The top of a child in the dialog's coordinates.
int topIn(QWidget *dialog, QWidget *child)
{
    // mapTo adds up the offsets of every parent between the child and the dialog, so tops of
    // widgets in different layouts can be compared directly.
    return child->mapTo(dialog, QPoint(0, 0)).y();
}

// Checks that message boxes grow and shrink to fit their text, while the login form keeps the room
// its fields need.
TEST_F(CommonDialogTest, MessageBoxesAreSizedToTheirText)
{
    // The cases cover a one-line question with Cancel, a single word, and five CRLF-separated
    // lines.
    const struct { const char *text; bool withCancel; } cases[] = {
        {"Downloading is in progress. Do you want to stop it ?", true},
        {"Done", false},
        {"A longer report\r\nof several lines\r\nthat the box must show\r\nwhole\r\nand no more", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        CommonDialog dialog(nullptr);
        dialog.prepareMessage(QLatin1String(c.text), MessageKind::Information, c.withCancel);
        // The dialog is shown so that its layout runs and the geometry checked below is real.
        dialog.show();
        auto *text = child<QLabel>(&dialog, "lblMessage");
        // The button measured against depends on the layout: btOkLeft when Cancel is present,
        // btOkCentre otherwise.
        auto *ok = child<QPushButton>(&dialog, c.withCancel ? "btOkLeft" : "btOkCentre");
        // The text is shown whole, and the box is no larger than it and its buttons.
        const int needed = text->heightForWidth(text->width());
        // heightForWidth gives the height the word-wrapped text needs at the label's current
        // width. The label may not be shorter than that.
        EXPECT_GE(text->height(), needed);
        // Allows up to 12 px of slack over the larger of the needed height and 32, so a one-line
        // text such as "Done" may still sit in a 32 px minimum.
        EXPECT_LE(text->height(), std::max(needed, 32) + 12) << "empty space around the text";
        const int textBottom = topIn(&dialog, text) + text->height();
        // The gap from the bottom of the text to the top of the Ok button may be at most 30 px.
        EXPECT_LE(topIn(&dialog, ok) - textBottom, 30) << "empty space between the text and the buttons";
        // At most 20 px may remain between the bottom of the Ok button and the bottom of the
        // dialog.
        EXPECT_LE(dialog.height() - (topIn(&dialog, ok) + ok->height()), 20) << "empty space below the buttons";
        // Hidden before the loop's next dialog is made, so only one box is on screen at a time.
        dialog.hide();
    }
    // The login box keeps the room of its fields.
    CommonDialog login(nullptr);
    // The false flag selects the login form, here with an empty name and password.
    login.preparePassword(QStringLiteral("Yahoo Login."), QString(), QString(), false);
    login.show();
    auto *cache = child<QCheckBox>(&login, "cbUseCache");
    // The bottom of the check box must lie above the top of the Ok button, so the fields are not
    // squeezed by the text-fit sizing that message boxes get.
    EXPECT_LE(topIn(&login, cache) + cache->height(), topIn(&login, child<QPushButton>(&login, "btOkLeft")));
}

// showMessageBox returns true only for Ok. Every way of closing it writes the UseCache setting.
TEST_F(CommonDialogTest, MessageBoxAnswersAndUseCacheOnEveryClose)
{
    writeUseCache(true);
    onNextModal([](QWidget *d) { click(d, "btOkCentre"); });
    // The centred Ok of a plain Information box yields true.
    EXPECT_TRUE(showMessageBox(nullptr, QStringLiteral("Done"), MessageKind::Information));

    // Closing through the window, with no button clicked, counts as not accepted.
    onNextModal([](QWidget *d) { d->close(); });
    EXPECT_FALSE(showMessageBox(nullptr, QStringLiteral("Closed by the window"), MessageKind::Information));

    onNextModal([](QWidget *d) { click(d, "btCancel"); });
    // The trailing true adds Cancel to the Confirmation box, and Cancel yields false.
    EXPECT_FALSE(showMessageBox(nullptr, QStringLiteral("Sure?"), MessageKind::Confirmation, true));

    // The check box is not on a message box's page, but its state is written all the same.
    deleteSetting(QStringLiteral("UseCache"));
    // Only the centred Ok exists here, since the call passes no cancel flag.
    onNextModal([](QWidget *d) { click(d, "btOkCentre"); });
    showMessageBox(nullptr, QStringLiteral("x"), MessageKind::Warning);
    // The setting was deleted just before, so its presence now shows that closing even a Warning
    // box writes UseCache.
    EXPECT_TRUE(settingExists(QStringLiteral("UseCache")));
}

// Input boxes write back to the caller's string or list only on Ok.
TEST_F(CommonDialogTest, InputBoxesKeepTheCallersTextOnCancel)
{
    // text is passed by reference and is the box's starting value.
    QString text = QStringLiteral("before");
    onNextModal([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "Add Group");
        EXPECT_EQ(child<QLabel>(d, "lblInputPrompt")->text(), "Group name:");
        EXPECT_EQ(visibleButtons(d), (QStringList{"btOkLeft", "btCancel"}));
        // The edit is changed before Cancel, so the check after the call shows that the typed text
        // is thrown away.
        child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("typed"));
        click(d, "btCancel");
    });
    EXPECT_FALSE(showInputBox(nullptr, QStringLiteral("Add Group"), QStringLiteral("Group name:"), text));
    EXPECT_EQ(text, "before");

    onNextModal([](QWidget *d) {
        child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("typed"));
        click(d, "btOkLeft");
    });
    EXPECT_TRUE(showInputBox(nullptr, QStringLiteral("Add Group"), QStringLiteral("Group name:"), text));
    // Ok copies the edit's text into the caller's variable.
    EXPECT_EQ(text, "typed");

    // The lines are joined with "\n" in the multi-line edit and split back into a list on Ok.
    QStringList lines{QStringLiteral("one"), QStringLiteral("two")};
    onNextModal([](QWidget *d) {
        auto *edit = child<QPlainTextEdit>(d, "memInput");
        EXPECT_EQ(edit->toPlainText(), "one\ntwo");
        // The vertical scroll bar is set always on, whatever the number of lines.
        EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        edit->setPlainText(QStringLiteral("three\nfour\nfive"));
        click(d, "btOkLeft");
    });
    EXPECT_TRUE(showMultiInputBox(nullptr, QStringLiteral("Groups"), QStringLiteral("One a line"), lines));
    // Three lines typed give a three-item list, replacing the two items that were passed in.
    EXPECT_EQ(lines, (QStringList{"three", "four", "five"}));
}

// Covers the login form, which has a combo, a check box and a Profiles button, and the
// profile-entry form, which has a plain line edit.
TEST_F(CommonDialogTest, PasswordBoxInItsTwoForms)
{
    // Two stored profiles fill the user-name combo of the login form.
    saveLoginProfiles({{QStringLiteral("ann"), QStringLiteral("a-pw")}, {QStringLiteral("bob"), QStringLiteral("b-pw")}});
    // UseCache is stored as false, which the login form must ignore when it starts.
    writeUseCache(false);

    CommonDialog login(nullptr);
    login.preparePassword(QStringLiteral("Yahoo Login."), QStringLiteral("joe"), QStringLiteral("pw"), false);
    auto *names = child<QComboBox>(&login, "cbUserName");
    EXPECT_FALSE(names->isHidden());
    EXPECT_TRUE(child<QLineEdit>(&login, "txtUserName")->isHidden());
    // The passed name is only the edit text. The item list holds just the two stored profiles in
    // their stored order, so the count is 2 and "bob" is at index 1.
    EXPECT_EQ(names->currentText(), "joe");
    EXPECT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(1), "bob");
    EXPECT_TRUE(child<QCheckBox>(&login, "cbUseCache")->isChecked()) << "the login form always starts checked";
    EXPECT_EQ(child<QCheckBox>(&login, "cbUseCache")->text(), "Use cached My Groups ( uncheck for updating groups)");
    // The password field hides its characters.
    EXPECT_EQ(child<QLineEdit>(&login, "txtPassword")->echoMode(), QLineEdit::Password);
    // Only the login form shows the Profiles button between Ok and Cancel.
    EXPECT_EQ(visibleButtons(&login), (QStringList{"btOkLeft", "btProfiles", "btCancel"}));

    CommonDialog profile(nullptr);
    // The true flag selects the profile-entry form: no combo, no check box and no Profiles button.
    profile.preparePassword(QStringLiteral("Add Profile"), QString(), QString(), true);
    EXPECT_TRUE(profile.findChild<QComboBox *>(QStringLiteral("cbUserName"))->isHidden());
    EXPECT_FALSE(child<QLineEdit>(&profile, "txtUserName")->isHidden());
    EXPECT_TRUE(child<QCheckBox>(&profile, "cbUseCache")->isHidden());
    EXPECT_EQ(visibleButtons(&profile), (QStringList{"btOkLeft", "btCancel"}));

    QString user = QStringLiteral("joe"), password = QStringLiteral("pw");
    bool useCache = true;
    // Answers the login box that showPasswordBox opens with a spaced name, a new password and the
    // check box cleared.
    onNextModal([](QWidget *d) {
        // The spaces around the name are on purpose: the check after the call shows that the name
        // comes back untrimmed.
        child<QComboBox>(d, "cbUserName")->setEditText(QStringLiteral("  jim "));
        child<QLineEdit>(d, "txtPassword")->setText(QStringLiteral("jim-pw"));
        child<QCheckBox>(d, "cbUseCache")->setChecked(false);
        click(d, "btOkLeft");
    });
    // user, useCache and password are in-out arguments, and Ok writes all three.
    EXPECT_TRUE(showPasswordBox(nullptr, QStringLiteral("Yahoo Login."), user, false, useCache, password));
    EXPECT_EQ(user, "  jim ");
    EXPECT_EQ(password, "jim-pw");
    EXPECT_FALSE(useCache);
    // The cleared box is also written to the UseCache setting, not only handed back.
    EXPECT_FALSE(readUseCache());

    onNextModal([](QWidget *d) { click(d, "btCancel"); });
    // Cancel returns false and leaves user as the previous call set it.
    EXPECT_FALSE(showPasswordBox(nullptr, QStringLiteral("Yahoo Login."), user, false, useCache, password));
    EXPECT_EQ(user, "  jim ");
}

// The Profiles button opens the profile editor above the login box. A selected profile fills name
// and password, and profiles added in the editor reach the combo.
TEST_F(CommonDialogTest, ProfilesButtonFillsTheLoginBox)
{
    saveLoginProfiles({{QStringLiteral("ann"), QStringLiteral("a-pw")}, {QStringLiteral("bob"), QStringLiteral("b-pw")}});
    CommonDialog login(nullptr);
    login.preparePassword(QStringLiteral("Yahoo Login."), QStringLiteral("joe"), QStringLiteral("pw"), false);
    // Passing &login as the window to skip keeps each handler from acting on the login box itself
    // should it be the active modal widget.
    login.show();

    // Cancelled: nothing changes.
    onNextModal([](QWidget *d) { d->close(); }, &login);
    // The editor is closed without a selection, so the name and password stay as prepared.
    click(&login, "btProfiles");
    EXPECT_EQ(login.userName(), "joe");
    EXPECT_EQ(login.password(), "pw");

    // The second profile selected; the editor also added one, which the list now shows.
    onNextModal(
        [](QWidget *editor) {
            // Armed from inside the editor's modal loop and told to skip the editor, this handler
            // waits for the add-profile box that btAddProfile opens.
            onNextModal(
                [](QWidget *add) {
                    child<QLineEdit>(add, "txtUserName")->setText(QStringLiteral("cy"));
                    child<QLineEdit>(add, "txtPassword")->setText(QStringLiteral("c-pw"));
                    click(add, "btOkLeft");
                },
                editor);
            // The click blocks in the add box's loop until the inner handler clicks Ok, so the
            // list already holds three entries when row 1 is chosen.
            click(editor, "btAddProfile");
            // Row 1 is "bob": the expectations below read bob's name and password after the
            // selection.
            child<QListWidget>(editor, "lbProfile")->setCurrentRow(1);
            click(editor, "btSelect");
        },
        &login);
    click(&login, "btProfiles");
    EXPECT_EQ(login.userName(), "bob");
    EXPECT_EQ(login.password(), "b-pw");
    // The combo is refilled after the editor closes: two stored profiles plus "cy" make 3.
    EXPECT_EQ(child<QComboBox>(&login, "cbUserName")->count(), 3);
    // Closed explicitly because login was shown.
    login.close();
}

} // namespace
} // namespace brindle::test
