/*
 * Holds the session's credentials and passes each change straight to the CredentialStore; the
 * settings-backed store forwards to the program-settings functions.
 */
#include "session/session_state.h"

#include "common/secret_text.h"
#include "common/text_utils.h"
#include "settings/store/program_settings.h"

namespace brindle {

void SettingsCredentialStore::storeUserName(const QString &userName)
{
    brindle::storeUserName(userName);
}

void SettingsCredentialStore::storePassword(const QString &password)
{
    brindle::storePassword(password);
}

SessionState::SessionState(CredentialStore &store)
    : m_store(store)
{
}

void SessionState::loadStoredCredentials()
{
    setUserName(readUserName());
    setPassword(readPassword());
}

void SessionState::setUserName(const QString &userName)
{
    m_userName = userName;
    m_store.storeUserName(userName);
}

void SessionState::setPassword(const QString &password)
{
    // Trimming comes before the secret registration and the store, so the hidden, stored and
    // checked values are the same text.
    m_password = trim(password);
    hideSecret(m_password);
    m_store.storePassword(m_password);
}

bool SessionState::hasCredentials() const
{
    // A user name or password made only of spaces counts as missing.
    return !trim(m_userName).isEmpty() && !trim(m_password).isEmpty();
}

} // namespace brindle
