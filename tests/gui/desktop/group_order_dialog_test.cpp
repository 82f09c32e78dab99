// The group order dialog: moving rows above and below others, the Messages page with
// its ranges and stored positions, and how From and To texts are read.
#include "gui/ui/modal_helper.h"
#include "settings/store/group_profile.h"
#include "ui/group_order_dialog.h"
#include "ui/reorder_list.h"
#include "unit/settings_store/settings_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace brindle::test {
namespace {

class GroupOrderDialogTest : public SettingsTest {};

// Reads every column of one top-level row, in order.
QStringList rowTexts(const QTreeWidget *list, int row)
{
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

TEST_F(GroupOrderDialogTest, RowsMoveAboveOrBelowTheTarget)
{
    using Place = ReorderList::Place;
    struct Case {
        int from;
        int target;
        Place place;
        QStringList expected;
    };
    // Each case starts from a,b,c,d. Moving a (0) above c (2) takes a out and puts it before c,
    // giving b,a,c,d. A row moved onto itself, or to a target past the end such as 9, leaves the
    // order unchanged.
    const Case cases[] = {
        {0, 2, Place::Above, {"b", "a", "c", "d"}}, {0, 2, Place::Below, {"b", "c", "a", "d"}},
        {3, 0, Place::Above, {"d", "a", "b", "c"}}, {3, 0, Place::Below, {"a", "d", "b", "c"}},
        {1, 3, Place::Below, {"a", "c", "d", "b"}}, {1, 1, Place::Below, {"a", "b", "c", "d"}},
        {0, 9, Place::Above, {"a", "b", "c", "d"}},
    };
    for (const Case &c : cases) {
        // With false as the second argument there is no Messages page: the list is "elTreeNormal",
        // and firstMessages stays empty.
        GroupOrderDialog dialog({"a", "b", "c", "d"}, false, {}, nullptr);
        EXPECT_EQ(dialog.list()->objectName(), "elTreeNormal");
        dialog.list()->moveRow(c.from, c.target, c.place);
        EXPECT_EQ(dialog.groupNames(), c.expected) << c.from << "->" << c.target;
        EXPECT_TRUE(dialog.firstMessages().isEmpty());
    }
}

TEST_F(GroupOrderDialogTest, MessagesPageShowsRangesAndTheStoredPosition)
{
    // The stored profile ":C:N:A57" gives alpha a last position of 57, and "C:N" carries none,
    // which is shown as 0.
    writeGroupProfile(QStringLiteral("joe"), QStringLiteral("alpha"), QStringLiteral(":C:N:A57"));
    writeGroupProfile(QStringLiteral("joe"), QStringLiteral("beta"), QStringLiteral("C:N"));
    // The lambda is how the dialog reads each group's stored last message. The name " alpha "
    // appears trimmed in its row.
    GroupOrderDialog dialog({QStringLiteral(" alpha "), QStringLiteral("beta")}, true,
                            [](const QString &group) { return readLastMessage(QStringLiteral("joe"), group); }, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "ReOrder Groups");
    EXPECT_EQ(child<QLabel>(&dialog, "lbHelp")->text(), "Drag and Drop the groups to reorder and Double click to Edit.");
    QTreeWidget *list = dialog.list();
    EXPECT_EQ(list->objectName(), "elTreeAttach");
    // The columns are name, From, To and the stored last position.
    EXPECT_EQ(rowTexts(list, 0), (QStringList{"alpha", "0", "0", "57"}));
    EXPECT_EQ(rowTexts(list, 1), (QStringList{"beta", "0", "0", "0"}));

    // The range editor: "12a" is kept in the row but counts as 0 for the run.
    QStringList editorStart;
    // The range editor is modal, so its handler is registered before editRow opens it.
    onNextModal([&](QWidget *editor) {
        editorStart = {editor->windowTitle(), child<QLineEdit>(editor, "txtGroup")->text(),
                       child<QLineEdit>(editor, "txtLastPos")->text()};
        child<QLineEdit>(editor, "txtFrom")->setText(QStringLiteral("12a"));
        child<QLineEdit>(editor, "txtTo")->setText(QStringLiteral("300"));
        child<QPushButton>(editor, "btOk")->click();
    });
    dialog.editRow(0);
    EXPECT_EQ(editorStart, (QStringList{"Edit Message Options", "alpha", "57"}));
    EXPECT_EQ(rowTexts(list, 0), (QStringList{"alpha", "12a", "300", "57"}));

    // Cancel discards the edit, so beta's row keeps its zeros even though From was typed.
    onNextModal([](QWidget *editor) {
        child<QLineEdit>(editor, "txtFrom")->setText(QStringLiteral("40"));
        child<QPushButton>(editor, "btCancel")->click();
    });
    dialog.editRow(1);
    EXPECT_EQ(rowTexts(list, 1), (QStringList{"beta", "0", "0", "0"}));
    dialog.editRow(7); // no such row: nothing opens

    // Ranges travel with their groups when rows move.
    dialog.list()->moveRow(1, 0, ReorderList::Place::Above);
    EXPECT_EQ(dialog.groupNames(), (QStringList{"beta", "alpha"}));
    EXPECT_EQ(dialog.firstMessages(), (QList<int>{0, 0}));
    // After the move, beta comes first with 0. Alpha's From "12a" counts as 0 and its To is 300.
    EXPECT_EQ(dialog.lastMessages(), (QList<int>{0, 300}));
}

TEST_F(GroupOrderDialogTest, FromAndToTextsAreNumbersOnlyWhenAllDigits)
{
    // Only all-digit texts that fit count: " 7" and "-3" do not, "99999999999" is too large and
    // gives 0, and leading zeros are accepted, so "007" gives 7.
    const QList<QPair<QString, int>> cases{{"12", 12}, {"0", 0},   {"12a", 0},         {"", 0},
                                           {" 7", 0},  {"-3", 0},  {"99999999999", 0}, {"007", 7}};
    for (const auto &[text, number] : cases)
        EXPECT_EQ(GroupOrderDialog::messageNumber(text), number) << text.toStdString();
}

} // namespace
} // namespace brindle::test
