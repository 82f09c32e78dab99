#pragma once

#include "pool/file_transfer.h"

#include <QtGlobal>

#include <functional>
#include <mutex>

namespace brindle {

// Signs in again for the items of a run whose answer was the service's sign-in page.
// Several items may ask at once (the Files pool runs up to nine); one sign-in serves
// them all: an item that asks after another item's sign-in began takes its result
// instead of signing in once more.
class SessionRenewal {
public:
    // Blocks until the session is renewed (the worker runs it in the main thread);
    // false when no sign-in was possible. Empty: nothing can be renewed.
    using SignIn = std::function<bool()>;

    explicit SessionRenewal(SignIn signIn = {}) : m_signIn(std::move(signIn)) {}

    // Read before a request; hand it to renew() when its answer asked for a sign-in.
    quint64 generation() const;
    // Signs in again unless that has happened since `seen`. True when the session is
    // (now) signed in.
    bool renew(quint64 seen);

    // The request, and once more after a renewal when its answer asked for a sign-in.
    template <typename Answer, typename Request, typename AsksForSignIn>
    Answer repeatOnSignIn(const Request &request, const AsksForSignIn &asksForSignIn)
    {
        const quint64 seen = generation();
        Answer answer = request();
        if (asksForSignIn(answer) && renew(seen))
            answer = request();
        return answer;
    }

private:
    SignIn m_signIn;
    mutable std::mutex m_mutex;
    quint64 m_generation = 0;
    bool m_lastResult = false;
};

// A FileTransfer that signs in again once when an answer is the sign-in page, then
// asks again; the second answer is the one that counts.
class RenewingFileTransfer final : public FileTransfer {
public:
    RenewingFileTransfer(FileTransfer &transfer, SessionRenewal &renewal) : m_transfer(transfer), m_renewal(renewal) {}

    Answer toFile(const Request &request, const QString &localPath) override;
    Answer headers(const Request &request) override;
    Answer page(const Request &request) override;

private:
    FileTransfer &m_transfer;
    SessionRenewal &m_renewal;
};

} // namespace brindle
