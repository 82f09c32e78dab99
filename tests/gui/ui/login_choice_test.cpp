// The login choice dialog and the form-state storage it keeps its controls in.
#include "modal_helper.h"
#include "settings/options/download_options.h"
#include "settings/store/settings_store.h"
#include "ui/form_state.h"
#include "ui/login_choice_dialog.h"
#include "unit/settings_store/settings_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Adds nothing to SettingsTest; each test runs between its setup and teardown.
class LoginChoiceTest : public SettingsTest {};

// Checks FormState's reading of yes and no words, and that save and restore bring back each kind
// of control.
TEST_F(LoginChoiceTest, FormStateWordsAndRoundTrip)
{
    // readBool takes any letter case and ignores surrounding spaces, so "TRUE", "yes" and " Y "
    // all read as true.
    for (const char *yes : {"TRUE", "yes", " Y "})
        EXPECT_EQ(FormState::readBool(QLatin1String(yes)), true) << yes;
    for (const char *no : {"False", "NO", "n"})
        EXPECT_EQ(FormState::readBool(QLatin1String(no)), false) << no;
    // Other strings, including "1" and the empty one, never give true.
    for (const char *neither : {"", "1", "maybe"})
        EXPECT_FALSE(FormState::readBool(QLatin1String(neither))) << neither;

    QLineEdit text;
    QCheckBox box;
    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QTabWidget tabs;
    // The pages get object names because the active page is saved under its page's object name.
    for (const char *page : {"tsGeneral", "tsLogin"}) {
        auto *w = new QWidget;
        w->setObjectName(QLatin1String(page));
        tabs.addTab(w, QLatin1String(page));
    }
    // Keys are the form name plus the control's key and a property suffix, e.g.
    // "frmTest\\cbThing.Checked".
    FormState state(QStringLiteral("frmTest"));
    state.addText(&text, QStringLiteral("txtName"));
    state.addChecked(&box, QStringLiteral("cbThing"));
    state.addItemIndex(&combo, QStringLiteral("cmbFormat"));
    state.addActivePage(&tabs, QStringLiteral("nbOptions"));

    text.setText(QStringLiteral("joe"));
    box.setChecked(true);
    combo.setCurrentIndex(2);
    tabs.setCurrentIndex(1);
    // save writes the text as is, the check state as TRUE or FALSE, the index as a number, and the
    // page's object name ("tsLogin" for index 1).
    state.save();
    EXPECT_EQ(readSetting(QStringLiteral("Software\\Brindle2\\frmTest\\txtName.Text")), "joe");
    EXPECT_EQ(readSetting(QStringLiteral("frmTest\\cbThing.Checked")), "TRUE");
    EXPECT_EQ(readSetting(QStringLiteral("frmTest\\cmbFormat.ItemIndex")), "2");
    EXPECT_EQ(readSetting(QStringLiteral("frmTest\\nbOptions.ActivePage")), "tsLogin");

    text.clear();
    box.setChecked(false);
    combo.setCurrentIndex(0);
    tabs.setCurrentIndex(0);
    // "y" replaces the saved "TRUE" to show that restore reads check states through the lenient
    // yes and no words.
    writeSetting(QStringLiteral("frmTest\\cbThing.Checked"), QStringLiteral("y"));
    // Each control is put back from its key after all were reset above.
    state.restore();
    EXPECT_EQ(text.text(), "joe");
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(tabs.currentIndex(), 1);

    // Unreadable values leave the controls alone.
    writeSetting(QStringLiteral("frmTest\\cbThing.Checked"), QStringLiteral("perhaps"));
    // "perhaps" is neither yes nor no, and 9 lies beyond the combo's three items, so restore must
    // skip both.
    writeSetting(QStringLiteral("frmTest\\cmbFormat.ItemIndex"), QStringLiteral("9"));
    state.restore();
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(combo.currentIndex(), 2);
}

// Ok sets loginProcess in the passed options and saves them. Both radios and the remember box are
// also kept as form state.
TEST_F(LoginChoiceTest, ChoiceSetsTheLoginProcessAndIsRemembered)
{
    struct Case {
        int before;
        const char *radio;
        bool remember;
        int after;
        bool manual;
    };
    // Remembering stores the choice (1 manual, 0 automated). Without it the value becomes 2, so
    // the dialog asks again, whichever radio was chosen.
    const Case cases[] = {
        {2, "rbManualLogin", true, 1, true},
        {2, "rbAutomatedLogin", true, 0, false},
        {1, "rbAutomatedLogin", false, 2, false},
        {0, "rbManualLogin", false, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radio);
        DownloadOptions options;
        // The starting value decides which radio or box the handler expects on activation.
        options.loginProcess = c.before;
        LoginChoiceDialog dialog(options);
        // The lambda captures c by reference, which is fine because it runs while exec below is
        // still waiting in this loop pass.
        onNextModal([&](QWidget *d) {
            // Activation shows the stored process: 0 automated, 1 manual, 2 not remembered.
            if (c.before == 0) {
                EXPECT_TRUE(child<QRadioButton>(d, "rbAutomatedLogin")->isChecked());
            } else if (c.before == 1) {
                EXPECT_TRUE(child<QRadioButton>(d, "rbManualLogin")->isChecked());
            } else {
                EXPECT_FALSE(child<QCheckBox>(d, "cbDoNotShow")->isChecked());
            }
            child<QRadioButton>(d, c.radio)->setChecked(true);
            child<QCheckBox>(d, "cbDoNotShow")->setChecked(c.remember);
            child<QPushButton>(d, "btOk")->click();
        });
        // ASSERT ends the test at the first case the dialog does not accept.
        ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(options.loginProcess, c.after);
        EXPECT_EQ(dialog.manualChosen(), c.manual);
        EXPECT_EQ(dialog.automaticChosen(), !c.manual);
        DownloadOptions saved;
        // load() without a path reads the default options file, so the Ok click also saved the
        // options to disk.
        saved.load();
        EXPECT_EQ(saved.loginProcess, c.after);
        EXPECT_EQ(readSetting(QStringLiteral("frmYahooLoginChoice\\cbDoNotShow.Checked")),
                  c.remember ? "TRUE" : "FALSE");
        // The manual radio's state is kept under the dialog's form key, as TRUE or FALSE.
        EXPECT_EQ(readSetting(QStringLiteral("frmYahooLoginChoice\\rbManualLogin.Checked")), c.manual ? "TRUE" : "FALSE");
    }
    // Removes the options file the Ok clicks wrote, so it does not outlast the test.
    QFile::remove(DownloadOptions::filePath());
}

// With neither radio checked, Ok shows a message and keeps the dialog open. Cancel then leaves the
// options and both choice flags untouched.
TEST_F(LoginChoiceTest, OkWithoutAChoiceAsksForOneAndCancelChangesNothing)
{
    DownloadOptions options;
    // 7 is none of the three known values, so it can be checked for unchanged after Cancel.
    options.loginProcess = 7;
    LoginChoiceDialog dialog(options);
    EXPECT_EQ(dialog.windowTitle(), "Login Choice");
    onNextModal([&](QWidget *d) {
        for (const char *name : {"rbAutomatedLogin", "rbManualLogin"}) {
            // Auto-exclusive radio buttons cannot be unchecked directly, so that is turned off
            // before both are cleared.
            child<QRadioButton>(d, name)->setAutoExclusive(false);
            child<QRadioButton>(d, name)->setChecked(false);
        }
        onNextModal(
            [](QWidget *box) {
                EXPECT_EQ(child<QLabel>(box, "lblMessage")->text(), "Please select a type of Login Process");
                child<QPushButton>(box, "btOkCentre")->click();
            },
            d);
        // Ok with no choice blocks in the message box until the inner handler clicks its centred
        // Ok.
        child<QPushButton>(d, "btOk")->click();
        EXPECT_TRUE(d->isVisible());
        child<QPushButton>(d, "btCancel")->click();
    });
    // Cancel rejects the dialog.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(options.loginProcess, 7);
    EXPECT_FALSE(dialog.manualChosen() || dialog.automaticChosen());
}

} // namespace
} // namespace brindle::test
