#include "ui/dialog_prompts.h"

#include "ui/common_dialog.h"
#include "ui/login_choice_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace brindle {

DialogPrompts::DialogPrompts(QWidget *owner)
    : m_owner(owner)
{
}

bool DialogPrompts::messageBox(const QString &text, MessageKind kind, bool withCancel)
{
    return showMessageBox(m_owner, text, kind, withCancel);
}

void DialogPrompts::plainMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), CommonDialog::displayText(text),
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
    if (dialog.exec() != QDialog::Accepted)
        return LoginChoice::Cancelled;
    return dialog.manualChosen() ? LoginChoice::Manual : LoginChoice::Automatic;
}

void DialogPrompts::openInWebBrowser(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace brindle
