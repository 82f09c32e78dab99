#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace brindle {

// What one extension list says to the user; the include and exclude lists differ
// only in these texts.
struct ExtensionListTexts {
    QString caption;            // "Include Extensions"
    QString namePrefix;         // object names: "clb" + prefix + "Extensions", "bt" + prefix + "Add", ...
    QString editTitle;          // input box of Edit
    QString editPrompt;
    QString editDuplicate;      // Edit to a name that another item has
    QString deleteEmptyList;    // Delete with an empty list
    QString deleteConfirmation; // Delete's question

    static const ExtensionListTexts &include();
    static const ExtensionListTexts &exclude();
};

// Why a typed extension name is refused.
enum class ExtensionNameProblem { None, Empty, Duplicate };

// The name as the list keeps it: trimmed, one leading "." removed.
QString cleanExtensionName(const QString &typed);
// Checks a cleaned name against the items; equal means equal once trimmed and in
// upper case. skipRow is the item being edited (-1 when adding).
ExtensionNameProblem checkExtensionName(const QStringList &items, const QString &name, int skipRow);

// A check list of extensions with Add, Edit and Delete. The entries it takes and
// gives are those of the download options: "C:" + extension when ticked.
class ExtensionListEditor : public QWidget {
    Q_OBJECT
public:
    ExtensionListEditor(const ExtensionListTexts &texts, QWidget *parent = nullptr);

    // Each entry shown in upper case without its "C:", ticked when it had one.
    void setEntries(const QStringList &entries);
    QStringList entries() const;

    void addItem();
    void editItem();
    void deleteItem();

private:
    QStringList itemTexts() const;
    // The selected item's row; -1 when none is selected.
    int selectedRow() const;
    // Shows the message as an error box.
    void refuse(const QString &message);
    // True when the name may go into the list; otherwise the refusal is shown.
    bool acceptName(const QString &name, int skipRow, const QString &duplicateMessage);

    const ExtensionListTexts &m_texts;
    QListWidget *m_list = nullptr;
};

} // namespace brindle
