#pragma once

#include <QPushButton>
#include <QString>

#include <utility>

namespace brindle {

// A control of the program's windows, created with its object name: tests, the form
// state and the windows' own lookups find controls by it.
template <typename Widget, typename... Args>
Widget *namedWidget(const char *name, Args &&...args)
{
    auto *widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Whether Enter may press a button that has the focus (Qt's rule for dialogs), or only
// the dialog's default button.
enum class AutoDefault { AsQt, Off };

inline QPushButton *namedButton(const QString &text, const char *name, QWidget *parent,
                                AutoDefault autoDefault = AutoDefault::AsQt)
{
    auto *button = namedWidget<QPushButton>(name, text, parent);
    if (autoDefault == AutoDefault::Off)
        button->setAutoDefault(false);
    return button;
}

} // namespace brindle
