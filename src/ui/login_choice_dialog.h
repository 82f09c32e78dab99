#pragma once

#include "ui/form_state.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace brindle {

class DownloadOptions;

// "Login Choice": the automated or the manual login, and whether to remember the
// choice (options.loginProcess 0 or 1; 2 asks every time). Ok saves the options.
// The three controls' states are kept in "frmYahooLoginChoice".
class LoginChoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginChoiceDialog(DownloadOptions &options, QWidget *owner = nullptr);

    bool manualChosen() const { return m_manual; }
    bool automaticChosen() const { return m_automatic; }

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void confirm();

    DownloadOptions &m_options;
    FormState m_state{QStringLiteral("frmYahooLoginChoice")};
    QRadioButton *m_automated = nullptr;
    QRadioButton *m_manualLogin = nullptr;
    QCheckBox *m_remember = nullptr;
    bool m_manual = false;
    bool m_automatic = false;
};

} // namespace brindle
