#pragma once

#include <QDialog>

namespace brindle {

class Shell;

// "About - Brindle 4.3": the program's name and version, the maker and the maker's
// pages (opened in the user's browser), and "Thanks", which closes it.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    AboutWindow(Shell &shell, QWidget *owner = nullptr);

    static QString title();
};

} // namespace brindle
