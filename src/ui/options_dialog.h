#pragma once

#include "ui/form_state.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace brindle {

class DownloadOptions;
class ExtensionListEditor;

// "Options": the download options of "Options.ini" on eight pages chosen in a tree.
// The dialog keeps no options of its own: every activation refills the controls from
// the file (switching to another window and back discards unsaved edits), and store()
// writes a freshly loaded instance with the controls' values back. The page last
// shown is kept in "frmYahooOptions".
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // optionsPath: the options file; the program's own when empty.
    explicit OptionsDialog(QWidget *owner = nullptr, QString optionsPath = QString());

    // Shows the dialog modally; on Ok stores the controls into Options.ini. True when stored.
    static bool edit(QWidget *owner);

    // The page names of the tree, in page order.
    static const QStringList &pageNames();

    // Shows the file's values in the controls.
    void fill();
    // Writes the controls into the file; false (after an error box) when it could not be written.
    bool store();

public slots:
    void done(int result) override;

protected:
    bool event(QEvent *event) override;

private:
    // The controls that edit one option field each.
    template <typename Control, typename Field>
    struct Binding {
        Control *control;
        Field DownloadOptions::*field;
    };

    QWidget *buildGeneralPage();
    QWidget *buildExtensionsPage();
    QWidget *buildEmbeddedPicturePage();
    QWidget *buildAutoClickPage();
    QWidget *buildLoginPage();
    QWidget *buildAdvancedLoginPage();
    QWidget *buildOnCompletionPage();
    QWidget *buildMessagesPage();
    QWidget *buildGroupInfoPage();
    QWidget *buildButtons();
    QCheckBox *addCheck(QWidget *page, const QString &text, const char *name, bool DownloadOptions::*field);
    QSpinBox *addNumber(QWidget *page, const char *name, int minimum, int maximum, int DownloadOptions::*field);
    QPlainTextEdit *addLines(QWidget *page, const char *name, QStringList DownloadOptions::*field);
    QLineEdit *addText(QWidget *page, const char *name, QString DownloadOptions::*field);

    void showOptions(const DownloadOptions &options);
    void readControls(DownloadOptions &options);
    void showPageOfNode();
    void selectNodeOfPage(int page);
    // With relogin off the clear-cache box is unchecked and disabled.
    void applyReloginRule();
    void resetOptions();
    void chooseWaveFile(QLineEdit *box);
    bool saveOrReport(DownloadOptions &options);
    // True when a modal box owned by this dialog is open.
    bool ownBoxOpen() const;

    QString m_optionsPath;
    FormState m_state{QStringLiteral("frmYahooOptions")};
    // Set when the dialog lost the focus to one of its own boxes: coming back from
    // it is no new activation, or the box's edit would be refilled away.
    bool m_awayToOwnBox = false;
    bool m_fileDialogOpen = false;

    QTreeWidget *m_tree = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<Binding<QCheckBox, bool>> m_checks;
    QList<Binding<QSpinBox, int>> m_numbers;
    QList<Binding<QPlainTextEdit, QStringList>> m_lines;
    QList<Binding<QLineEdit, QString>> m_texts;
    QRadioButton *m_downloadAll = nullptr;
    QRadioButton *m_downloadSelected = nullptr;
    ExtensionListEditor *m_include = nullptr;
    ExtensionListEditor *m_exclude = nullptr;
    QCheckBox *m_relogin = nullptr;
    QCheckBox *m_clearCache = nullptr;
    QRadioButton *m_automatedLogin = nullptr;
    QRadioButton *m_manualLogin = nullptr;
    QRadioButton *m_advancedLogin = nullptr;
};

} // namespace brindle
