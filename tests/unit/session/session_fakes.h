#pragma once

#include "session/session_ports.h"
#include "session/session_state.h"
#include "settings/options/download_options.h"

#include <QStringList>

#include <functional>

namespace brindle::test {

// Records every question and message, and answers as told.
class FakePrompts final : public SessionPrompts {
public:
    QStringList shown;             // "box:KIND:text", "plain:text", "login:title", "choice"
    bool messageAnswer = false;    // Ok or Cancel for boxes with Cancel
    bool loginAnswer = true;
    QString loginUser, loginPassword; // what the user types (applied on Ok)
    bool loginUseCache = true;
    QString loginStartUser, loginStartPassword; // what the box started with
    // chooseLogin returns this value on every call, so by default the dialog counts as cancelled.
    LoginChoice choice = LoginChoice::Cancelled;
    int choiceSetsLoginProcess = -1; // the dialog's effect on the options, when >= 0
    QStringList opened;

    // The kind is recorded as its integer value. A box without Cancel always answers Ok, whatever
    // messageAnswer holds.
    bool messageBox(const QString &text, MessageKind kind, bool withCancel) override
    {
        shown << QStringLiteral("box:%1:%2").arg(int(kind)).arg(text);
        return withCancel ? messageAnswer : true;
    }
    void plainMessage(const QString &text) override { shown << QStringLiteral("plain:") + text; }
    // The title and the starting values are recorded even when the box is cancelled. A cancel
    // leaves userName, password and useCache exactly as the caller passed them.
    bool loginBox(const QString &title, QString &userName, QString &password, bool &useCache) override
    {
        shown << QStringLiteral("login:") + title;
        loginStartUser = userName;
        loginStartPassword = password;
        if (!loginAnswer)
            return false;
        userName = loginUser;
        password = loginPassword;
        useCache = loginUseCache;
        return true;
    }
    // The options are changed only when choiceSetsLoginProcess is zero or more, so the default -1
    // leaves loginProcess untouched.
    LoginChoice chooseLogin(DownloadOptions &options) override
    {
        shown << QStringLiteral("choice");
        if (choiceSetsLoginProcess >= 0)
            options.loginProcess = choiceSetsLoginProcess;
        return choice;
    }
    void openInWebBrowser(const QString &address) override { opened << address; }
};

// Records what the session does to the main window.
class FakeWindow final : public SessionWindow {
public:
    QStringList events;
    QString status;
    QString busyStatus;

    void showLoggedIn() override { events << QStringLiteral("loggedIn"); }
    void showLoggedOut() override { events << QStringLiteral("loggedOut"); }
    void setStatusText(const QString &text) override { status = text; }
    // Records the caption together with the count, for example "busy:Reading:3".
    void openBusy(const QString &caption, int count) override
    {
        events << QStringLiteral("busy:%1:%2").arg(caption).arg(count);
    }
    void setBusyStatus(const QString &text) override { busyStatus = text; }
    void setBusyCaption(const QString &) override {}
    void resetBusy() override {}
    void saveSection() override { events << QStringLiteral("saveSection"); }
    void addGroups() override { events << QStringLiteral("addGroups"); }
    void bringToFront() override {}
};

class FakeConsole final : public ConsoleHost {
public:
    QStringList events;
    ManualLoginResult result;
    // Runs while the manual login is open, after "modal" has been recorded and before result is
    // returned. This lets a test change state in the middle of the login.
    std::function<void()> duringLogin;

    void flash() override { events << QStringLiteral("flash"); }
    void setManualLoginMode(bool on) override { events << (on ? QStringLiteral("panel on") : QStringLiteral("panel off")); }
    ManualLoginResult runManualLogin() override
    {
        events << QStringLiteral("modal");
        if (duringLogin)
            duringLogin();
        return result;
    }
    void hideConsole() override { events << QStringLiteral("close"); }
};

// Keeps the credentials in memory instead of the store.
class MemoryCredentials final : public CredentialStore {
public:
    // Each store call appends one tagged entry, so both the order and the number of writes can be
    // checked.
    QStringList stored;
    void storeUserName(const QString &userName) override { stored << QStringLiteral("user:") + userName; }
    void storePassword(const QString &password) override { stored << QStringLiteral("password:") + password; }
};

} // namespace brindle::test
