/*
 * A dialog for browsing and editing the stored group name lists. The left list shows the sources
 * from GroupNameLists::sources() and the right list shows the names of the selected source. fill()
 * must be called before the dialog has anything to show. Add, Edit and Delete each work the same
 * way: they resolve the current source, ask for a name or a confirmation, check the name with
 * GroupNameLists::check against the names on screen, and store the change through GroupNameLists.
 * The list widget is updated only after that store succeeds, so it mirrors what was stored.
 */
#include "ui/group_name_manager.h"

#include "ui/common_dialog.h"
#include "ui/named_widget.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle {

namespace {

// Collects every row's text in row order. Add and Edit pass this list to the duplicate check as
// the names already present.
QStringList listed(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

} // namespace

GroupNameManager::GroupNameManager(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Grabbed Groups"));
    auto *heading = new QLabel(QStringLiteral("Group and URL Editor"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);

    m_sourceList = new QListWidget(this);
    m_sourceList->setObjectName(QStringLiteral("lbChoose"));
    m_names = new QListWidget(this);
    m_names->setObjectName(QStringLiteral("lbNames"));
    // currentSource returns null for row -1, so showSource leaves the name list untouched when no
    // source row is current.
    connect(m_sourceList, &QListWidget::currentRowChanged, this, [this] { showSource(); });
    // A double click on a name takes the same path as the Edit button.
    connect(m_names, &QListWidget::itemDoubleClicked, this, [this] { editName(); });

    auto *add = namedButton(QStringLiteral("Add"), "btAdd", this, AutoDefault::Off);
    auto *edit = namedButton(QStringLiteral("Edit"), "btEdit", this, AutoDefault::Off);
    auto *remove = namedButton(QStringLiteral("Delete"), "btDelete", this, AutoDefault::Off);
    auto *close = namedButton(QStringLiteral("Close"), "btCancel", this, AutoDefault::Off);
    connect(add, &QPushButton::clicked, this, &GroupNameManager::addName);
    connect(edit, &QPushButton::clicked, this, &GroupNameManager::editName);
    connect(remove, &QPushButton::clicked, this, &GroupNameManager::deleteName);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *lists = new QHBoxLayout;
    // The stretch factors 1 and 2 give the names list two thirds of the spare width.
    lists->addWidget(m_sourceList, 1);
    lists->addWidget(m_names, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    resize(560, 380);
}

void GroupNameManager::fill()
{
    // Both lists are cleared first, so calling fill again does not leave rows from the earlier
    // sources.
    m_sourceList->clear();
    m_names->clear();
    // currentSource hands out pointers into m_sources. Those pointers must not be kept across a
    // later fill, which replaces the list.
    m_sources = GroupNameLists::sources();
    for (const NameSource &source : m_sources)
        m_sourceList->addItem(source.title);
    // With no sources there is no valid row, currentSource is null, and the name list stays empty.
    // showSource is also called directly, so the names appear even if no row-change signal
    // arrives.
    m_sourceList->setCurrentRow(0);
    showSource();
}

const NameSource *GroupNameManager::currentSource() const
{
    const int row = m_sourceList->currentRow();
    // Returns null both for -1 (no current row) and for a row past the end of m_sources.
    return row >= 0 && row < m_sources.size() ? &m_sources.at(row) : nullptr;
}

void GroupNameManager::showSource()
{
    if (const NameSource *source = currentSource()) {
        // The names are cleared only when there is a source to show, so a missing source keeps
        // what is on screen.
        m_names->clear();
        m_names->addItems(GroupNameLists::names(*source));
    }
}

bool GroupNameManager::refused(NameProblem problem, const QString &duplicateText)
{
    // Empty shows a fixed message and Duplicate shows the caller's text. Any other problem except
    // None is refused without a message.
    if (problem == NameProblem::Empty)
        showMessageBox(this, QStringLiteral("You should enter a valid name."), MessageKind::Error);
    else if (problem == NameProblem::Duplicate)
        showMessageBox(this, duplicateText, MessageKind::Error);
    return problem != NameProblem::None;
}

void GroupNameManager::addName()
{
    const NameSource *source = currentSource();
    if (!source)
        return;
    QString name;
    if (!showInputBox(this, QStringLiteral("Add new Group"), QStringLiteral("Group name"), name))
        return;
    // No row is passed here, so the new name is checked against every name in the list.
    const NameProblem problem = GroupNameLists::check(*source, listed(m_names), name);
    if (refused(problem, QStringLiteral("You already have this Group name. Please enter a new name.")))
        return;
    // The name is stored first; the row appears in the widget only when GroupNameLists::add
    // succeeds.
    if (GroupNameLists::add(*source, name))
        m_names->addItem(name);
    else
        showMessageBox(this, QStringLiteral("The name could not be stored."), MessageKind::Error);
}

void GroupNameManager::editName()
{
    const NameSource *source = currentSource();
    if (!source)
        return;
    // An empty list gets its own message, separate from the one for a missing selection.
    if (m_names->count() == 0) {
        showMessageBox(this, QStringLiteral("You dont have any Group to Edit. \r\n\r\nAdd some before editing."), MessageKind::Error);
        return;
    }
    QListWidgetItem *item = m_names->currentItem();
    // A current item can remain after its selection is cleared, so the item must also be selected
    // to be edited.
    if (!item || !item->isSelected()) {
        showMessageBox(this, QStringLiteral("Please select a group name before trying to edit."), MessageKind::Error);
        return;
    }
    const QString old = item->text();
    QString name = old;
    if (!showInputBox(this, QStringLiteral("Edit Group name"), QStringLiteral("Group Name"), name))
        return;
    // Unlike addName, the edited item's row is passed along with the names.
    const NameProblem problem = GroupNameLists::check(*source, listed(m_names), name, m_names->row(item));
    if (refused(problem, QStringLiteral("You already have the Group name. Please enter a new name.")))
        return;
    // The rename is keyed by the old text, and the widget row changes only if storing succeeds.
    if (GroupNameLists::rename(*source, old, name))
        item->setText(name);
    else
        showMessageBox(this, QStringLiteral("The name could not be stored."), MessageKind::Error);
}

void GroupNameManager::deleteName()
{
    const NameSource *source = currentSource();
    if (!source)
        return;
    if (m_names->count() == 0) {
        showMessageBox(this, QStringLiteral("You dont have any Group name to Delete. \r\n\r\nAdd some before deleting."),
                       MessageKind::Error);
        return;
    }
    QListWidgetItem *item = m_names->currentItem();
    if (!item || !item->isSelected()) {
        showMessageBox(this, QStringLiteral("Please select a group name before trying to delete."), MessageKind::Error);
        return;
    }
    // The dialog stops here unless the confirmation box returns true.
    if (!showMessageBox(this, QStringLiteral("Do you really want to delete the selected Group Name ?"), MessageKind::Confirmation, true))
        return;
    // Deleting a QListWidgetItem takes it out of its list. This happens only after the stored list
    // has dropped the name.
    if (GroupNameLists::remove(*source, item->text()))
        delete item;
    else
        showMessageBox(this, QStringLiteral("The name could not be deleted."), MessageKind::Error);
}

} // namespace brindle
