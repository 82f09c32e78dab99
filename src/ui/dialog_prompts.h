#pragma once

#include "session/session_ports.h"

#include <QPointer>
#include <QWidget>

namespace brindle {

// The session's questions and messages as the desktop program shows them: the
// common dialog, the plain message, the login choice dialog and the user's browser.
class DialogPrompts final : public SessionPrompts {
public:
    explicit DialogPrompts(QWidget *owner = nullptr);

    bool messageBox(const QString &text, MessageKind kind, bool withCancel) override;
    void plainMessage(const QString &text) override;
    bool loginBox(const QString &title, QString &userName, QString &password, bool &useCache) override;
    LoginChoice chooseLogin(DownloadOptions &options) override;
    void openInWebBrowser(const QString &address) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace brindle
