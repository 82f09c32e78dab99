#pragma once

#include "common/section.h"
#include "ui/form_state.h"
#include "ui/group_selection.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace brindle {

class GroupTreeModel;

// "Download Options": what a run downloads (the section), where to (the folder last
// used for it), the message format, which groups, and whether to change their order.
// Start checks the choice and closes with Accepted; everything else is a Cancel.
// The group choice, "Change download sequence", "Do not show the picture viewer", the
// message format and the window's placement are kept in "frmYahooChooseOptions".
class StartDownloadDialog : public QDialog {
    Q_OBJECT
public:
    // The download types in the order of the list, with their texts.
    static const QList<Section> &typeSections();

    // currentItem: the main window's current group among the tree's items (see collectGroups).
    StartDownloadDialog(const GroupTreeModel &tree, int currentItem, QWidget *owner = nullptr);

    // Selects the type of the section and runs the type change.
    void selectSection(Section section);
    // The section of the selected type; none when no type is selected.
    std::optional<Section> chosenSection() const;
    // The last type: every section, one after the other (chosenSection() gives none).
    void selectAllSections();
    bool allSectionsChosen() const;
    GroupChoice groupChoice() const;
    QStringList collectGroups() const;
    // Writes the folder field into the setting of the selected type (not for Attachments).
    void saveTypeFolder() const;

    QString folderText() const;
    void setFolderText(const QString &folder);
    bool ignorePreviousDownloads() const;
    void setIgnorePreviousDownloads(bool on);
    bool changeSequence() const;
    bool debugDownloads() const;
    void setDebugDownloads(bool on);
    bool doNotShowViewer() const;
    void setDoNotShowViewer(bool on);
    int messageFormatIndex() const;

    static QString howToImportText();

signals:
    // "Options" and "Help": the main window's commands, run while the dialog stays open.
    void optionsRequested();
    void helpRequested();

public slots:
    void done(int result) override;

private:
    QWidget *buildTypeAndFolder();
    QWidget *buildGroupChoices();
    QWidget *buildChecks();
    QWidget *buildButtons();
    void keepState();
    // The caption of "Change download sequence" and the message format's controls.
    void showTypeControls();
    // The type's controls, and the folder last used for the type (its setting, or the
    // field's text when the setting is blank, which is then kept as the setting).
    void typeChanged();
    void browse();
    void start();
    // The folder of the field, made when missing; false after the message when it cannot be.
    bool makeDestination();

    const GroupTreeModel &m_tree;
    int m_currentItem;
    FormState m_state{QStringLiteral("frmYahooChooseOptions")};

    QComboBox *m_type = nullptr;
    QLineEdit *m_folder = nullptr;
    QLabel *m_formatLabel = nullptr;
    QComboBox *m_format = nullptr;
    QPushButton *m_howToImport = nullptr;
    QList<QPair<QRadioButton *, GroupChoice>> m_choices;
    QCheckBox *m_ignorePrevious = nullptr;
    QCheckBox *m_reorder = nullptr;
    QCheckBox *m_debug = nullptr;
    QCheckBox *m_noViewer = nullptr;
};

} // namespace brindle
