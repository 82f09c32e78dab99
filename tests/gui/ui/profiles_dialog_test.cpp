// The profile editor: the rows while it is open and what is stored when it closes.
#include "modal_helper.h"
#include "platform/registry/registry.h"
#include "settings/store/program_settings.h"
#include "settings/store/scrambler.h"
#include "settings/store/settings_store.h"
#include "ui/profiles_dialog.h"
#include "unit/settings_store/settings_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace brindle::test {
namespace {

class ProfilesDialogTest : public SettingsTest {
protected:
    // Answers the next profile box with a user name and a password.
    static void answerProfileBox(const QString &title, const QString &user, const QString &password, QWidget *above)
    {
        onNextModal(
            [=](QWidget *box) {
                EXPECT_EQ(box->windowTitle(), title);
                child<QLineEdit>(box, "txtUserName")->setText(user);
                child<QLineEdit>(box, "txtPassword")->setText(password);
                child<QPushButton>(box, "btOkLeft")->click();
            },
            above);
    }
    // Expects an error box with the text and closes it.
    static void expectError(const QString &text, QWidget *above)
    {
        onNextModal(
            [=](QWidget *box) {
                EXPECT_EQ(box->windowTitle(), "Error");
                EXPECT_EQ(child<QLabel>(box, "lblMessage")->text(), text);
                child<QPushButton>(box, "btOkCentre")->click();
            },
            above);
    }
    static QListWidget *list(QWidget *d) { return child<QListWidget>(d, "lbProfile"); }
    static void click(QWidget *d, const char *name) { child<QPushButton>(d, name)->click(); }
};

TEST_F(ProfilesDialogTest, EmptyListRefusesEveryRowAction)
{
    ProfilesDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Profile Editor");
    EXPECT_EQ(list(&dialog)->count(), 0);
    EXPECT_TRUE(child<QLineEdit>(&dialog, "txtUserName")->text().isEmpty());
    EXPECT_TRUE(child<QPushButton>(&dialog, "btSelect")->isDefault());
    dialog.show();
    const std::pair<const char *, const char *> actions[] = {{"btSelect", "Selecting"}, {"btEditProfile", "editing"},
                                                             {"btDeleteProfile", "deleting"}};
    for (const auto &[button, action] : actions) {
        expectError(QStringLiteral("Please select an item before %1.").arg(QLatin1String(action)), &dialog);
        click(&dialog, button);
        EXPECT_TRUE(dialog.isVisible());
    }
    dialog.close();
    EXPECT_FALSE(dialog.hasSelection());
}

TEST_F(ProfilesDialogTest, RepeatedNamesAreOneStoredValueWithTheLaterPassword)
{
    saveLoginProfiles({{QStringLiteral("ann"), QStringLiteral("first")}});
    ProfilesDialog dialog;
    dialog.show();
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtPassword")->text(), "first");
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtPassword")->echoMode(), QLineEdit::Password);
    child<QCheckBox>(&dialog, "cbShowPassword")->setChecked(true);
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtPassword")->echoMode(), QLineEdit::Normal);

    answerProfileBox(QStringLiteral("Add Profile"), QStringLiteral("ann"), QStringLiteral("second"), &dialog);
    click(&dialog, "btAddProfile");
    EXPECT_EQ(list(&dialog)->count(), 2);
    EXPECT_EQ(list(&dialog)->currentRow(), 1);
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtPassword")->text(), "second");
    dialog.close();
    EXPECT_EQ(readLoginProfiles(), (QList<LoginProfile>{{QStringLiteral("ann"), QStringLiteral("second")}}));
}

TEST_F(ProfilesDialogTest, EditRenamesAndSelectHandsTheProfileBack)
{
    saveLoginProfiles({{QStringLiteral("ann"), QStringLiteral("a")}, {QStringLiteral("bob"), QStringLiteral("b")}});
    ProfilesDialog dialog;
    dialog.show();
    list(&dialog)->setCurrentRow(1);
    answerProfileBox(QStringLiteral("Edit Profile"), QStringLiteral("robert"), QStringLiteral("r"), &dialog);
    click(&dialog, "btEditProfile");
    click(&dialog, "btSelect");
    EXPECT_TRUE(dialog.hasSelection());
    EXPECT_EQ(dialog.selectedProfile(), (LoginProfile{QStringLiteral("robert"), QStringLiteral("r")}));
    EXPECT_EQ(readLoginProfiles(), (QList<LoginProfile>{{QStringLiteral("ann"), QStringLiteral("a")},
                                                        {QStringLiteral("robert"), QStringLiteral("r")}}));
}

TEST_F(ProfilesDialogTest, DeletingEveryRowAndClosingRemovesEveryProfile)
{
    saveLoginProfiles({{QStringLiteral("ann"), QStringLiteral("a")}, {QStringLiteral("bob"), QStringLiteral("b")}});
    // A value written by someone else, as one character per scrambled byte, reads all the same.
    writeSetting(QStringLiteral("Profiles\\cy"), QString::fromLatin1(scramble("c-pw", kUserNameScrambleKey)));
    ProfilesDialog dialog;
    EXPECT_EQ(dialog.profileNames(), (QStringList{"ann", "bob", "cy"}));
    EXPECT_EQ(dialog.profilePasswords().last(), "c-pw");
    dialog.show();
    for (int i = 0; i < 3; ++i)
        click(&dialog, "btDeleteProfile");
    EXPECT_EQ(list(&dialog)->count(), 0);
    EXPECT_TRUE(child<QLineEdit>(&dialog, "txtUserName")->text().isEmpty());
    dialog.close();
    EXPECT_TRUE(readLoginProfiles().isEmpty());
}

} // namespace
} // namespace brindle::test
