#include "ui/form_state.h"

#include "settings/store/settings_store.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace brindle {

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

void FormState::add(QWidget *widget, const QString &controlName, Property property, const char *suffix)
{
    m_controls.append({widget, controlName + QLatin1String(suffix), property});
}

QString FormState::path(const Control &control) const
{
    return m_formName + QLatin1Char('\\') + control.valueName;
}

void FormState::restore() const
{
    for (const Control &control : m_controls) {
        if (control.widget && settingExists(path(control)))
            apply(control, readSetting(path(control)));
    }
}

void FormState::save() const
{
    for (const Control &control : m_controls) {
        if (control.widget)
            writeSetting(path(control), current(control));
    }
}

std::optional<bool> FormState::readBool(const QString &text)
{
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
        if (const auto checked = readBool(stored))
            static_cast<QAbstractButton *>(control.widget.data())->setChecked(*checked);
        break;
    case Property::ItemIndex: {
        auto *box = static_cast<QComboBox *>(control.widget.data());
        bool ok = false;
        const int index = stored.toInt(&ok);
        if (ok && index >= -1 && index < box->count())
            box->setCurrentIndex(index);
        break;
    }
    case Property::ActivePage: {
        auto *tabs = static_cast<QTabWidget *>(control.widget.data());
        for (int i = 0; i < tabs->count(); ++i)
            if (!stored.isEmpty() && tabs->widget(i)->objectName() == stored)
                tabs->setCurrentIndex(i);
        break;
    }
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
        const QWidget *page = static_cast<QTabWidget *>(control.widget.data())->currentWidget();
        return page ? page->objectName() : QString();
    }
    }
    return {};
}

} // namespace brindle
