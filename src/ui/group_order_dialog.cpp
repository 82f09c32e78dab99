/*
 * Builds the reorder dialog around two ReorderList pages inside a tab widget whose tab bar is
 * hidden. Only the page chosen by the messages flag is ever shown, and list() returns that page
 * for every later call. On a messages run each row holds a name, From, To and Old Pos, with Old
 * Pos filled from the StoredPosition callback; a double click edits the row through
 * MessageRangeDialog. After the dialog closes, callers read groupNames and, on messages runs,
 * firstMessages and lastMessages, which parse the row texts with messageNumber.
 */
#include "ui/group_order_dialog.h"

#include "common/text_utils.h"
#include "ui/message_range_dialog.h"
#include "ui/reorder_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace brindle {

namespace {

// These are the column positions of Attach rows. NameColumn 0 is also the only column of the
// Normal page, which is why groupNames can use it for both pages.
enum AttachColumn { NameColumn = 0, FromColumn = 1, ToColumn = 2, OldPosColumn = 3 };

// The first column stretches and the last does not, so extra width goes to the group name.
ReorderList *makeList(const char *name, const QStringList &columns, QWidget *parent)
{
    auto *view = new ReorderList(parent);
    view->setObjectName(QLatin1String(name));
    view->setHeaderLabels(columns);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->header()->setStretchLastSection(false);
    return view;
}

// Trims the text and accepts anything toInt accepts. For example, " 12 " gives 12, "-3" gives -3
// and "abc" gives 0. This is used only to seed the range editor.
int numberOrZero(const QString &text)
{
    bool ok = false;
    const int value = trim(text).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

int GroupOrderDialog::messageNumber(const QString &text)
{
    // Unlike numberOrZero, the text must be digits only. "12" gives 12, while " 12" and "-3" give
    // 0, and a digit string too large for int fails toInt and also gives 0. The regex is static,
    // so it is built once.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

GroupOrderDialog::GroupOrderDialog(const QStringList &groups, bool messages, const StoredPosition &storedPosition,
                                   QWidget *owner)
    : QDialog(owner)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("frmYahooReorder"));
    setWindowTitle(QStringLiteral("ReOrder Groups"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_help = new QLabel(this);
    m_help->setObjectName(QStringLiteral("lbHelp"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("nbReorder"));
    // With the tab bar hidden, the page is chosen only by the setCurrentWidget calls below.
    m_pages->tabBar()->hide();
    m_attach = makeList("elTreeAttach",
                    {QStringLiteral("Group Name"), QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Old Pos")},
                    m_pages);
    m_normal = makeList("elTreeNormal", {QStringLiteral("Group Name")}, m_pages);
    m_pages->addTab(m_attach, QStringLiteral("Attach"));
    m_pages->addTab(m_normal, QStringLiteral("Normal"));

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btStart"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btClose"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_help);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    // The dialog is wider on a messages run to fit the four Attach columns.
    resize(messages ? 520 : 360, 400);

    if (messages) {
        m_pages->setCurrentWidget(m_attach);
        m_help->setText(QStringLiteral("Drag and Drop the groups to reorder and Double click to Edit."));
        for (const QString &group : groups) {
            // The lookup uses the trimmed name, and a missing callback counts as -1. Stored values
            // of 0 or less are shown as "0": -1 shows "0", 57 shows "57". From and To always start
            // at "0".
            const int stored = storedPosition ? storedPosition(trim(group)) : -1;
            m_attach->addRow({trim(group), QStringLiteral("0"), QStringLiteral("0"),
                              QString::number(stored > 0 ? stored : 0)});
        }
        // The clicked item is turned back into its row index for editRow.
        connect(m_attach, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem *item) { editRow(m_attach->indexOfTopLevelItem(item)); });
    } else {
        m_pages->setCurrentWidget(m_normal);
        m_help->setText(QStringLiteral("Drag and Drop the groups to reorder"));
        for (const QString &group : groups)
            m_normal->addRow({group});
    }
    // Makes the first row current when there is one.
    if (list()->topLevelItemCount() > 0)
        list()->setCurrentItem(list()->topLevelItem(0));
}

void GroupOrderDialog::editRow(int row)
{
    QTreeWidgetItem *item = m_attach->topLevelItem(row);
    // Does nothing on a Normal run, and for a row out of range, where topLevelItem returns null.
    if (!m_messages || !item)
        return;
    MessageRangeDialog editor(this);
    // numberOrZero means a cell with an unreadable text opens in the editor as 0.
    editor.setValues(item->text(NameColumn), numberOrZero(item->text(FromColumn)), numberOrZero(item->text(ToColumn)),
                     numberOrZero(item->text(OldPosColumn)));
    if (editor.exec() != QDialog::Accepted)
        return;
    // The editor's texts are stored as they come. They are parsed only later by messageNumber, so
    // any text that is not all digits counts as 0.
    item->setText(NameColumn, editor.groupText());
    item->setText(FromColumn, editor.fromText());
    item->setText(ToColumn, editor.toText());
    item->setText(OldPosColumn, editor.lastPositionText());
}

QStringList GroupOrderDialog::groupNames() const
{
    QStringList names;
    for (int row = 0; row < list()->topLevelItemCount(); ++row)
        names.append(trim(list()->topLevelItem(row)->text(NameColumn)));
    return names;
}

QList<int> GroupOrderDialog::columnNumbers(int column) const
{
    QList<int> numbers;
    // Returns an empty list on a Normal run. On a messages run the numbers line up row by row with
    // groupNames.
    if (!m_messages)
        return numbers;
    for (int row = 0; row < m_attach->topLevelItemCount(); ++row)
        numbers.append(messageNumber(m_attach->topLevelItem(row)->text(column)));
    return numbers;
}

QList<int> GroupOrderDialog::firstMessages() const
{
    return columnNumbers(FromColumn);
}

QList<int> GroupOrderDialog::lastMessages() const
{
    return columnNumbers(ToColumn);
}

} // namespace brindle
