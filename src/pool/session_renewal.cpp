/*
 * Counts sign-ins with a generation number under one mutex, so items that meet the sign-in page
 * together cause a single sign-in. Each FileTransfer call is wrapped in
 * SessionRenewal::repeatOnSignIn.
 */
#include "pool/session_renewal.h"

#include "common/log.h"

namespace brindle {

quint64 SessionRenewal::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

bool SessionRenewal::renew(quint64 seen)
{
    std::lock_guard lock(m_mutex);
    // Two items that read generation 4 both call renew(4): the first raises it to 5 and signs in
    // while holding the lock, and the second waits, sees 5 and takes that result.
    if (m_generation != seen)
        return m_lastResult;
    ++m_generation;
    if (!m_signIn) {
        log(QStringLiteral("The service asks for a sign-in, and there is no account to sign in with"));
        m_lastResult = false;
        return false;
    }
    log(QStringLiteral("The service asks for a sign-in; signing in again"));
    m_lastResult = m_signIn();
    if (!m_lastResult)
        log(QStringLiteral("Signing in again failed"));
    return m_lastResult;
}

FileTransfer::Answer RenewingFileTransfer::toFile(const Request &request, const QString &localPath)
{
    return m_renewal.repeatOnSignIn<Answer>([&] { return m_transfer.toFile(request, localPath); }, asksForSignIn);
}

FileTransfer::Answer RenewingFileTransfer::headers(const Request &request)
{
    return m_renewal.repeatOnSignIn<Answer>([&] { return m_transfer.headers(request); }, asksForSignIn);
}

FileTransfer::Answer RenewingFileTransfer::page(const Request &request)
{
    return m_renewal.repeatOnSignIn<Answer>([&] { return m_transfer.page(request); }, asksForSignIn);
}

} // namespace brindle
