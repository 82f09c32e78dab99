#pragma once

#include "engine/driver/session_hooks.h"
#include "session/account_groups.h"
#include "session/group_tree_model.h"
#include "session/login_controller.h"
#include "session/my_groups_reader.h"
#include "session/service_login.h"
#include "session/session_ports.h"
#include "session/session_state.h"

#include <QTextStream>

namespace brindle {

class DownloadOptions;
class PageRetrieval;

// The session's questions and messages on a terminal: messages are printed (errors
// to the error stream), confirmations are taken as given, the login box answers with
// the credentials of the command line, and no web browser is ever opened.
class TerminalPrompts final : public SessionPrompts {
public:
    TerminalPrompts(QTextStream &out, QTextStream &err);
    void setCredentials(const QString &userName, const QString &password);

    bool messageBox(const QString &text, MessageKind kind, bool withCancel) override;
    void plainMessage(const QString &text) override;
    bool loginBox(const QString &title, QString &userName, QString &password, bool &useCache) override;
    LoginChoice chooseLogin(DownloadOptions &options) override;
    void openInWebBrowser(const QString &address) override;

private:
    QTextStream &m_out;
    QTextStream &m_err;
    QString m_userName;
    QString m_password;
};

// No main window on a terminal.
class TerminalWindow final : public SessionWindow {
public:
    void showLoggedIn() override {}
    void showLoggedOut() override {}
    void setStatusText(const QString &) override {}
    void openBusy(const QString &, int) override {}
    void setBusyStatus(const QString &) override {}
    void setBusyCaption(const QString &) override {}
    void resetBusy() override {}
    void saveSection() override {}
    void addGroups() override {}
    void bringToFront() override {}
};

// Keeps the credentials until the login has succeeded; only then are they stored.
class PendingCredentials final : public CredentialStore {
public:
    void storeUserName(const QString &userName) override { m_userName = userName; }
    void storePassword(const QString &password) override { m_password = password; }
    // Writes them to the settings store (the password not while NoPass holds).
    void commit() const;

private:
    QString m_userName;
    QString m_password;
};

// brindle-cli's session: the login, logout and group list commands, and the sign-in
// before a download, on the program's browser. Main thread only.
class CliSession {
public:
    CliSession(PageRetrieval &retrieval, DownloadOptions &options, QTextStream &out, QTextStream &err);

    // The automatic login with these credentials; stores them on success. Exit status.
    int login(const QString &userName, const QString &password);
    // Signs the browser out and forgets the stored password. Exit status.
    int logout();
    // Prints the stored account's groups, from the cache or (refresh) from My Groups.
    int groups(bool refresh);

    // Signs in with the stored credentials when there are some (true when signed in),
    // and installs the login check that signs in again when a page asks for it.
    bool signInForDownload();
    SessionHooks workerHooks() { return m_service.workerHooks(); }

    const SessionState &state() const { return m_session; }

    // "[x] name" or "[ ] name", with " (favourite)".
    static QString groupLine(const GroupTreeModel::Group &group);

private:
    bool useStoredCredentials();
    void printGroups();

    PageRetrieval &m_retrieval;
    DownloadOptions &m_options;
    QTextStream &m_out;
    QTextStream &m_err;
    PendingCredentials m_credentials;
    SessionState m_session{m_credentials};
    TerminalPrompts m_prompts;
    TerminalWindow m_window;
    GroupTreeModel m_tree;
    ServiceLogin m_service;
    MyGroupsReader m_reader;
    AccountGroups m_groups;
    LoginController m_login;
};

} // namespace brindle
