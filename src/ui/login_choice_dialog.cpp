/*
 * Asks whether login is automated or manual and stores the answer in
 * DownloadOptions::loginProcess. The value is 0 for automated or 1 for manual when the choice is
 * remembered, and 2 when it should be asked again. m_state restores the buttons' states at
 * construction and saves them whenever the dialog ends. showEvent then overrides them from
 * loginProcess each time the dialog is shown. confirm writes and saves the options and records the
 * choice in m_manual and m_automatic.
 */
#include "ui/login_choice_dialog.h"

#include "settings/options/download_options.h"
#include "ui/common_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brindle {

namespace {

QLabel *explanation(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // The indent sets each explanation in under its radio button.
    label->setIndent(20);
    return label;
}

} // namespace

LoginChoiceDialog::LoginChoiceDialog(DownloadOptions &options, QWidget *owner)
    : QDialog(owner)
    , m_options(options)
{
    setObjectName(QStringLiteral("frmYahooLoginChoice"));
    setWindowTitle(QStringLiteral("Login Choice"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_automated = new QRadioButton(QStringLiteral("Automated Login :"), this);
    m_automated->setObjectName(QStringLiteral("rbAutomatedLogin"));
    // Automated is checked by default, until m_state.restore below applies any saved state.
    m_automated->setChecked(true);
    m_manualLogin = new QRadioButton(QStringLiteral("Manual Login"), this);
    m_manualLogin->setObjectName(QStringLiteral("rbManualLogin"));
    m_remember = new QCheckBox(QStringLiteral("Remember the selection and do not show this Window again"), this);
    m_remember->setObjectName(QStringLiteral("cbDoNotShow"));
    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_automated);
    layout->addWidget(explanation(
        QStringLiteral("This Option will enable the Program to input the username and password directly by the Program."),
        this));
    layout->addWidget(m_manualLogin);
    layout->addWidget(explanation(QStringLiteral("This Option will allow you to enter the user name and password to "
                                                 "yahoo. If you have trouble using automated Login, use this option "
                                                 "to login to Yahoo."),
                                  this));
    layout->addWidget(m_remember);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(ok, &QPushButton::clicked, this, &LoginChoiceDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Each saved state uses the widget's object name as its key.
    m_state.addChecked(m_remember, QStringLiteral("cbDoNotShow"));
    m_state.addChecked(m_automated, QStringLiteral("rbAutomatedLogin"));
    m_state.addChecked(m_manualLogin, QStringLiteral("rbManualLogin"));
    m_state.restore();
}

void LoginChoiceDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // loginProcess wins over the restored states. 0 and 1 pick a button, 2 only unchecks Remember
    // and leaves the buttons as restored, and any other value changes nothing.
    switch (m_options.loginProcess) {
    case 0:
        m_automated->setChecked(true);
        break;
    case 1:
        m_manualLogin->setChecked(true);
        break;
    case 2:
        m_remember->setChecked(false);
        break;
    default:
        break;
    }
}

void LoginChoiceDialog::confirm()
{
    if (!m_automated->isChecked() && !m_manualLogin->isChecked()) {
        showMessageBox(this, QStringLiteral("Please select a type of Login Process"), MessageKind::Error);
        return;
    }
    const bool manual = m_manualLogin->isChecked();
    // For example, Remember with Manual stores 1, and without Remember 2 is stored whichever
    // button is picked.
    if (m_remember->isChecked())
        m_options.loginProcess = manual ? 1 : 0;
    else
        m_options.loginProcess = 2;
    m_manual = manual;
    m_automatic = !manual;
    // The options are saved before the dialog is accepted.
    m_options.save();
    accept();
}

void LoginChoiceDialog::done(int result)
{
    // done runs for accept, reject and closing alike, so the buttons' states are saved even on
    // Cancel.
    m_state.save();
    QDialog::done(result);
}

} // namespace brindle
