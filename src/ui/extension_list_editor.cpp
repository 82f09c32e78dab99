/*
 * Implements the include and exclude extension lists. The name rules live in two free functions,
 * cleanExtensionName and checkExtensionName, which need no widgets. The editor builds a group box
 * holding a check list and Add, Edit and Delete buttons. Add and Edit follow one path: input box,
 * clean the name, acceptName, then change the list. Delete asks for confirmation first. setEntries
 * and entries convert between list items and the download options' entry strings.
 */
#include "ui/extension_list_editor.h"

#include "settings/options/download_options.h"
#include "ui/common_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle {

namespace {

// These messages are shared by both lists; the per-list texts come from ExtensionListTexts.
const QString kAddTitle = QStringLiteral("Add new extension");
const QString kAddPrompt = QStringLiteral("Extension");
const QString kAddDuplicate = QStringLiteral("You already have a extension name. Please enter a new name.");
const QString kEmptyName = QStringLiteral("You should enter a valid name.");
const QString kEditEmptyList = QStringLiteral("You dont have any extensions to Edit. \r\n\r\nAdd some before editing.");
const QString kEditNoSelection = QStringLiteral("Please select a extension before trying to edit.");
const QString kDeleteNoSelection = QStringLiteral("Please select an extension before trying to delete.");

// The comparison key for duplicates, so "jpg", " JPG " and "Jpg" all count as the same name.
QString comparable(const QString &name)
{
    return name.trimmed().toUpper();
}

// The item has no owner until it is added to a list; it is made user-checkable so the tick can be
// toggled.
QListWidgetItem *checkItem(const QString &text, bool ticked)
{
    auto *item = new QListWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

const ExtensionListTexts &ExtensionListTexts::include()
{
    // Built once on first call and kept for the program's life, which matters because each editor
    // holds only a reference to it in m_texts.
    static const ExtensionListTexts texts{
        QStringLiteral("Include Extensions"),
        QStringLiteral("Include"),
        QStringLiteral("Edit extension name"),
        QStringLiteral("Extension Name"),
        QStringLiteral("You already have the extension. Please enter a new name."),
        QStringLiteral("You dont have any extension to delete. \r\n\r\nAdd some before deleting."),
        QStringLiteral("Do you really want to delete the selected extension ?"),
    };
    return texts;
}

const ExtensionListTexts &ExtensionListTexts::exclude()
{
    static const ExtensionListTexts texts{
        QStringLiteral("Exclude Extensions"),
        QStringLiteral("Exclude"),
        QStringLiteral("Edit group name"),
        QStringLiteral("Group Name"),
        QStringLiteral("You already have this extension name. Please enter a new name."),
        QStringLiteral("You dont have any extensions to delete. \r\n\r\nAdd some before deleting."),
        QStringLiteral("Do you really want to delete the selected extension?"),
    };
    return texts;
}

// Example: " .jpg " becomes "jpg". Only one dot is removed, so "..jpg" becomes ".jpg".
QString cleanExtensionName(const QString &typed)
{
    QString name = typed.trimmed();
    if (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

ExtensionNameProblem checkExtensionName(const QStringList &items, const QString &name, int skipRow)
{
    // A name of only spaces counts as empty.
    if (name.trimmed().isEmpty())
        return ExtensionNameProblem::Empty;
    const QString wanted = comparable(name);
    // With skipRow -1 every row is compared. When editing, the item's own row is skipped, so
    // saving it unchanged or only re-cased ("Jpg" to "JPG") is not a duplicate.
    for (int row = 0; row < items.size(); ++row) {
        if (row != skipRow && comparable(items.at(row)) == wanted)
            return ExtensionNameProblem::Duplicate;
    }
    return ExtensionNameProblem::None;
}

ExtensionListEditor::ExtensionListEditor(const ExtensionListTexts &texts, QWidget *parent)
    : QWidget(parent)
    , m_texts(texts)
{
    auto *box = new QGroupBox(texts.caption, this);
    m_list = new QListWidget(box);
    // Example: with the include texts the list is named "clbIncludeExtensions" and the buttons
    // "btIncludeAdd", "btIncludeEdit" and "btIncludeDelete".
    m_list->setObjectName(QStringLiteral("clb") + texts.namePrefix + QStringLiteral("Extensions"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    const auto button = [&](const QString &text, const QString &action) {
        auto *b = new QPushButton(text, box);
        b->setObjectName(QStringLiteral("bt") + texts.namePrefix + action);
        return b;
    };
    QPushButton *add = button(QStringLiteral("Add"), QStringLiteral("Add"));
    QPushButton *edit = button(QStringLiteral("Edit"), QStringLiteral("Edit"));
    QPushButton *remove = button(QStringLiteral("Delete"), QStringLiteral("Delete"));
    connect(add, &QPushButton::clicked, this, &ExtensionListEditor::addItem);
    connect(edit, &QPushButton::clicked, this, &ExtensionListEditor::editItem);
    connect(remove, &QPushButton::clicked, this, &ExtensionListEditor::deleteItem);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    auto *inner = new QVBoxLayout(box);
    inner->addWidget(m_list);
    inner->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
}

void ExtensionListEditor::setEntries(const QStringList &entries)
{
    // Replaces the whole list rather than appending to it.
    m_list->clear();
    for (const QString &entry : entries) {
        // The entry is upper-cased before it is split, so both the shown text and the tick test
        // see the upper-case form.
        const QString upper = entry.toUpper();
        m_list->addItem(checkItem(extensionOfEntry(upper), isTickedExtension(upper)));
    }
}

QStringList ExtensionListEditor::entries() const
{
    QStringList result;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        // Rebuilt from each item's current text and tick, in list order.
        result.append(makeExtensionEntry(item->text(), item->checkState() == Qt::Checked));
    }
    return result;
}

QStringList ExtensionListEditor::itemTexts() const
{
    QStringList texts;
    for (int row = 0; row < m_list->count(); ++row)
        texts.append(m_list->item(row)->text());
    return texts;
}

int ExtensionListEditor::selectedRow() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // Single selection mode allows at most one selected item, so the first is the only one.
    return selected.isEmpty() ? -1 : m_list->row(selected.first());
}

void ExtensionListEditor::refuse(const QString &message)
{
    showMessageBox(this, message, MessageKind::Error);
}

bool ExtensionListEditor::acceptName(const QString &name, int skipRow, const QString &duplicateMessage)
{
    // The item texts are read fresh on each check, so edits made since the last check count.
    switch (checkExtensionName(itemTexts(), name, skipRow)) {
    case ExtensionNameProblem::Empty:
        refuse(kEmptyName);
        return false;
    case ExtensionNameProblem::Duplicate:
        refuse(duplicateMessage);
        return false;
    case ExtensionNameProblem::None:
        break;
    }
    return true;
}

void ExtensionListEditor::addItem()
{
    QString typed;
    // Cancelling leaves the list untouched; the input box starts empty.
    if (!showInputBox(this, kAddTitle, kAddPrompt, typed))
        return;
    const QString name = cleanExtensionName(typed);
    // New items start ticked. Example: ".png" is added as "png", but if "PNG" is already listed it
    // is refused as a duplicate.
    if (acceptName(name, -1, kAddDuplicate))
        m_list->addItem(checkItem(name, true));
}

void ExtensionListEditor::editItem()
{
    // The empty-list check comes before the selection check, so an empty list shows its own
    // message.
    if (m_list->count() == 0) {
        refuse(kEditEmptyList);
        return;
    }
    const int row = selectedRow();
    if (row < 0) {
        refuse(kEditNoSelection);
        return;
    }
    // The input box opens with the item's current text.
    QString typed = m_list->item(row)->text();
    if (!showInputBox(this, m_texts.editTitle, m_texts.editPrompt, typed))
        return;
    const QString name = cleanExtensionName(typed);
    if (acceptName(name, row, m_texts.editDuplicate))
        m_list->item(row)->setText(name);
}

void ExtensionListEditor::deleteItem()
{
    if (m_list->count() == 0) {
        refuse(m_texts.deleteEmptyList);
        return;
    }
    const int row = selectedRow();
    if (row < 0) {
        refuse(kDeleteNoSelection);
        return;
    }
    // The item is removed only after confirmation. takeItem hands ownership back, and delete frees
    // it.
    if (showMessageBox(this, m_texts.deleteConfirmation, MessageKind::Confirmation, true))
        delete m_list->takeItem(row);
}

} // namespace brindle
