/*
 * Keeps control values in the settings store. Each add call records a widget, its value name with
 * a property suffix, and how to read or write it. restore() applies each stored value under
 * formName\valueName, and save() writes the current value of every control. Controls must be added
 * before either call. Widgets are held by QPointer, so ones destroyed since are skipped.
 */
#include "ui/form_state.h"

#include "settings/store/settings_store.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace brindle {

namespace {

// The page container of an ActivePage control: a tab widget or a stacked widget.
int pageCount(const QWidget *pages)
{
    // Only the two addActivePage overloads record this property, so a widget that is not a tab
    // widget here is a QStackedWidget.
    if (const auto *tabs = qobject_cast<const QTabWidget *>(pages))
        return tabs->count();
    return static_cast<const QStackedWidget *>(pages)->count();
}

QWidget *pageAt(const QWidget *pages, int index)
{
    if (const auto *tabs = qobject_cast<const QTabWidget *>(pages))
        return tabs->widget(index);
    return static_cast<const QStackedWidget *>(pages)->widget(index);
}

QWidget *currentPage(const QWidget *pages)
{
    if (const auto *tabs = qobject_cast<const QTabWidget *>(pages))
        return tabs->currentWidget();
    return static_cast<const QStackedWidget *>(pages)->currentWidget();
}

void setCurrentPage(QWidget *pages, int index)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(pages))
        tabs->setCurrentIndex(index);
    else
        static_cast<QStackedWidget *>(pages)->setCurrentIndex(index);
}

} // namespace

FormState::FormState(QString formName)
    : m_formName(std::move(formName))
{
}

void FormState::addText(QLineEdit *edit, const QString &controlName)
{
    add(edit, controlName, Property::Text, ".Text");
}

void FormState::addChecked(QAbstractButton *button, const QString &controlName)
{
    add(button, controlName, Property::Checked, ".Checked");
}

void FormState::addItemIndex(QComboBox *box, const QString &controlName)
{
    add(box, controlName, Property::ItemIndex, ".ItemIndex");
}

void FormState::addActivePage(QTabWidget *tabs, const QString &controlName)
{
    add(tabs, controlName, Property::ActivePage, ".ActivePage");
}

void FormState::addActivePage(QStackedWidget *pages, const QString &controlName)
{
    add(pages, controlName, Property::ActivePage, ".ActivePage");
}

void FormState::addPlacement(QWidget *window)
{
    // The value name is fixed, so the path is always formName\WindowPlacement.
    m_controls.append({window, QStringLiteral("WindowPlacement"), Property::Placement});
}

void FormState::add(QWidget *widget, const QString &controlName, Property property, const char *suffix)
{
    m_controls.append({widget, controlName + QLatin1String(suffix), property});
}

QString FormState::path(const Control &control) const
{
    // Example: "frmYahooBrowser\txtManualUserName.Text".
    return m_formName + QLatin1Char('\\') + control.valueName;
}

void FormState::restore() const
{
    for (const Control &control : m_controls) {
        // A missing value leaves the control as it is; a destroyed widget is skipped.
        if (control.widget && settingExists(path(control)))
            apply(control, readSetting(path(control)));
    }
}

void FormState::save() const
{
    for (const Control &control : m_controls) {
        // Every live control is written on each save, changed or not.
        if (control.widget)
            writeSetting(path(control), current(control));
    }
}

std::optional<bool> FormState::readBool(const QString &text)
{
    // Example: " yes " reads as true; "1" or "" reads as none.
    const QString word = text.trimmed().toUpper();
    if (word == QLatin1String("TRUE") || word == QLatin1String("YES") || word == QLatin1String("Y"))
        return true;
    if (word == QLatin1String("FALSE") || word == QLatin1String("NO") || word == QLatin1String("N"))
        return false;
    return std::nullopt;
}

QString FormState::boolText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

void FormState::apply(const Control &control, const QString &stored)
{
    switch (control.property) {
    case Property::Text:
        static_cast<QLineEdit *>(control.widget.data())->setText(stored);
        break;
    case Property::Checked:
        // An unreadable word leaves the button's state unchanged.
        if (const auto checked = readBool(stored))
            static_cast<QAbstractButton *>(control.widget.data())->setChecked(*checked);
        break;
    case Property::ItemIndex: {
        auto *box = static_cast<QComboBox *>(control.widget.data());
        bool ok = false;
        const int index = stored.toInt(&ok);
        // -1 is accepted and means no current item. Out-of-range or non-numeric text is ignored:
        // "3" in a three-item box changes nothing.
        if (ok && index >= -1 && index < box->count())
            box->setCurrentIndex(index);
        break;
    }
    case Property::ActivePage: {
        QWidget *pages = control.widget.data();
        for (int i = 0; i < pageCount(pages); ++i)
            if (!stored.isEmpty() && pageAt(pages, i)->objectName() == stored)
                setCurrentPage(pages, i);
        break;
    }
    case Property::Placement:
        // The value is Base64 text of saveGeometry()'s bytes, decoded back before restoring.
        control.widget->restoreGeometry(QByteArray::fromBase64(stored.toLatin1()));
        break;
    }
}

QString FormState::current(const Control &control)
{
    switch (control.property) {
    case Property::Text:
        return static_cast<QLineEdit *>(control.widget.data())->text();
    case Property::Checked:
        return boolText(static_cast<QAbstractButton *>(control.widget.data())->isChecked());
    case Property::ItemIndex:
        return QString::number(static_cast<QComboBox *>(control.widget.data())->currentIndex());
    case Property::ActivePage: {
        const QWidget *page = currentPage(control.widget.data());
        // With no current page an empty string is stored, which restore then ignores.
        return page ? page->objectName() : QString();
    }
    case Property::Placement:
        return QString::fromLatin1(control.widget->saveGeometry().toBase64());
    }
    // Only reached for a value outside the enum.
    return {};
}

} // namespace brindle
