/*
 * Answers the session's prompts with modal dialogs parented to m_owner, or hands an address to the
 * Shell. chooseLogin turns the login choice dialog's outcome into a LoginChoice value.
 */
#include "ui/dialog_prompts.h"

#include "platform/shell/shell.h"
#include "ui/common_dialog.h"
#include "ui/login_choice_dialog.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QMessageBox>

namespace brindle {

DialogPrompts::DialogPrompts(Shell &shell, QWidget *owner)
    : m_shell(shell)
    , m_owner(owner)
{
}

bool DialogPrompts::messageBox(const QString &text, MessageKind kind, bool withCancel)
{
    return showMessageBox(m_owner, text, kind, withCancel);
}

void DialogPrompts::plainMessage(const QString &text)
{
    // A box with no icon, the program caption, text passed through CommonDialog::displayText, and
    // only an OK button.
    QMessageBox box(QMessageBox::NoIcon, MainWindow::caption(), CommonDialog::displayText(text),
                    QMessageBox::Ok, m_owner);
    box.exec();
}

bool DialogPrompts::loginBox(const QString &title, QString &userName, QString &password, bool &useCache)
{
    return showPasswordBox(m_owner, title, userName, false, useCache, password);
}

LoginChoice DialogPrompts::chooseLogin(DownloadOptions &options)
{
    LoginChoiceDialog dialog(options, m_owner);
    // Closing or cancelling the dialog gives Cancelled, whatever option was selected in it.
    if (dialog.exec() != QDialog::Accepted)
        return LoginChoice::Cancelled;
    // Once accepted, the dialog's manualChosen() alone decides between Manual and Automatic.
    return dialog.manualChosen() ? LoginChoice::Manual : LoginChoice::Automatic;
}

void DialogPrompts::openInWebBrowser(const QString &address)
{
    m_shell.openAddress(address);
}

} // namespace brindle
