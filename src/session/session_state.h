#pragma once

#include "common/login_state.h"

#include <QString>

namespace brindle {

// Where the session's credentials are kept between runs.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual void storeUserName(const QString &userName) = 0;
    virtual void storePassword(const QString &password) = 0;
};

// The settings store: UMask and, unless NoPass says otherwise, Persistence, both scrambled.
class SettingsCredentialStore final : public CredentialStore {
public:
    void storeUserName(const QString &userName) override;
    void storePassword(const QString &password) override;
};

// The session of the main window: the account's credentials and the login state.
// Setting the user name or the password stores it at once. The password is also
// registered as a secret, so it never reaches the log.
class SessionState {
public:
    explicit SessionState(CredentialStore &store);

    // The credentials stored by an earlier run (they are set, and so stored again).
    void loadStoredCredentials();

    const QString &userName() const { return m_userName; }
    void setUserName(const QString &userName);
    const QString &password() const { return m_password; }
    // Stored trimmed.
    void setPassword(const QString &password);
    bool hasCredentials() const;

    LoginState loginState() const { return m_loginState; }
    void setLoginState(LoginState state) { m_loginState = state; }

    // Failed form logins since the last successful one.
    int loginFailureCount() const { return m_loginFailureCount; }
    void countLoginFailure() { ++m_loginFailureCount; }
    void resetLoginFailures() { m_loginFailureCount = 0; }

    // Show the account's groups from the cache rather than from the service.
    bool useCachedGroups() const { return m_useCachedGroups; }
    void setUseCachedGroups(bool use) { m_useCachedGroups = use; }

    // The number of groups of the last successful login.
    int groupCount() const { return m_groupCount; }
    void setGroupCount(int count) { m_groupCount = count; }

private:
    CredentialStore &m_store;
    QString m_userName;
    QString m_password;
    LoginState m_loginState = LoginState::None;
    int m_loginFailureCount = 0;
    bool m_useCachedGroups = true;
    int m_groupCount = 0;
};

} // namespace brindle
