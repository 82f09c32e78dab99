#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QWidget;

namespace brindle {

// Keeps chosen properties of a window's controls between runs, in the settings
// store: the key named after the window ("frmYahooBrowser") holds one string value
// per property, named "control.Property" ("txtManualUserName.Text"). Booleans are
// written "TRUE" or "FALSE" and read from "TRUE", "YES", "Y", "FALSE", "NO", "N"
// (any case); numbers in decimal. A value that is missing or cannot be read leaves
// the control as it is.
class FormState {
public:
    explicit FormState(QString formName);

    // The controls to keep, each under its name in the store.
    void addText(QLineEdit *edit, const QString &controlName);        // .Text
    void addChecked(QAbstractButton *button, const QString &controlName); // .Checked
    void addItemIndex(QComboBox *box, const QString &controlName);    // .ItemIndex
    void addActivePage(QTabWidget *tabs, const QString &controlName); // .ActivePage (the page's object name)
    void addActivePage(QStackedWidget *pages, const QString &controlName);
    // The window's position, size and state, as one value "WindowPlacement". A
    // placement off every screen of this desktop is brought back onto one.
    void addPlacement(QWidget *window);

    void restore() const;
    void save() const;

    // "TRUE", "YES", "Y" / "FALSE", "NO", "N"; none for anything else.
    static std::optional<bool> readBool(const QString &text);
    static QString boolText(bool value);

private:
    enum class Property { Text, Checked, ItemIndex, ActivePage, Placement };
    struct Control {
        QPointer<QWidget> widget;
        QString valueName;
        Property property;
    };

    void add(QWidget *widget, const QString &controlName, Property property, const char *suffix);
    QString path(const Control &control) const;
    static void apply(const Control &control, const QString &stored);
    static QString current(const Control &control);

    QString m_formName;
    QList<Control> m_controls;
};

} // namespace brindle
