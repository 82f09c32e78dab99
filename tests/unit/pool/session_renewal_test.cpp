// Signing in again inside a pool: an answer that asks for a sign-in is asked again once
// after a sign-in, and items that ask at the same time share one sign-in.
#include "pool/item_fetch.h"
#include "pool/session_renewal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace brindle {
namespace {

// Answers the sign-in page until `signedIn` is set; counts the requests.
class SignInWall final : public FileTransfer {
public:
    // Set by the sign-in callback; each answer depends on its value at the moment the request
    // began.
    std::atomic<bool> signedIn{false};
    std::atomic<int> requests{0};
    // Every request waits here until this many requests have come (0: none waits).
    int gatherAt = 0;

    Answer toFile(const Request &, const QString &) override { return answer(); }
    Answer headers(const Request &) override { return answer(); }
    Answer page(const Request &) override { return answer(); }

private:
    Answer answer()
    {
        // Read before counting and waiting, so a request that began before the sign-in still gets
        // the sign-in page, even if signing in happens while it waits.
        const bool before = signedIn.load();
        const int number = ++requests;
        // The first gatherAt requests block until that many have arrived, so every item meets the
        // sign-in page together. notify_all wakes earlier waiters to recheck the count, and the
        // 10-second limit keeps a broken renewal from hanging the test.
        if (gatherAt > 0 && number <= gatherAt) {
            std::unique_lock lock(m_mutex);
            m_all.notify_all();
            m_all.wait_for(lock, std::chrono::seconds(10), [&] { return requests.load() >= gatherAt; });
        }
        Answer a;
        // Before sign-in the answer is the sign-in page with EACCES; after it, a plain success
        // with status 200.
        a.ok = before;
        a.statusCode = 200;
        a.fault = before ? TransferFault::None : TransferFault::SignInPage;
        a.errorCode = before ? 0 : EACCES;
        return a;
    }

    std::mutex m_mutex;
    std::condition_variable m_all;
};

TEST(SessionRenewal, ASignInPageIsAskedAgainOnceAfterASignIn)
{
    const struct {
        const char *name;
        bool signInWorks;
        bool hasSignIn;
        int requests;
        bool ok;
    } cases[] = {
        {"signed in again", true, true, 2, true},
        {"the sign-in fails", false, true, 1, false},
        {"no account to sign in with", false, false, 1, false},
    };
    // A working sign-in costs one extra request, the repeat. A failing sign-in or an empty SignIn
    // gets no repeat, so one request and the sign-in page fault come back.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SignInWall wall;
        int signIns = 0;
        SessionRenewal renewal(c.hasSignIn ? SessionRenewal::SignIn([&] {
            ++signIns;
            wall.signedIn = c.signInWorks;
            return c.signInWorks;
        })
                                           : SessionRenewal::SignIn());
        RenewingFileTransfer transfer(wall, renewal);
        const FileTransfer::Answer answer = transfer.page({QStringLiteral("http://h/view"), {}, 1000});
        EXPECT_EQ(answer.ok, c.ok);
        EXPECT_EQ(answer.fault, c.ok ? TransferFault::None : TransferFault::SignInPage);
        EXPECT_EQ(wall.requests.load(), c.requests);
        EXPECT_EQ(signIns, c.hasSignIn ? 1 : 0);
    }
}

TEST(SessionRenewal, ItemsThatAskTogetherShareOneSignIn)
{
    constexpr int kItems = 8;
    SignInWall wall;
    wall.gatherAt = kItems;
    std::atomic<int> signIns{0};
    SessionRenewal renewal([&] {
        ++signIns;
        wall.signedIn = true;
        return true;
    });
    RenewingFileTransfer transfer(wall, renewal);
    std::atomic<int> stored{0};
    std::vector<std::thread> items;
    for (int i = 0; i < kItems; ++i)
        items.emplace_back([&] { stored += transfer.toFile({QStringLiteral("http://h/f"), {}, 1000}, QString()).ok; });
    for (std::thread &item : items)
        item.join();
    // Eight requests meet the wall together and one sign-in serves them all. Each then repeats
    // once, giving 16 requests and eight successes.
    EXPECT_EQ(signIns.load(), 1);
    EXPECT_EQ(stored.load(), kItems);
    EXPECT_EQ(wall.requests.load(), 2 * kItems);
}

TEST(SessionRenewal, PageRetriesStopAtASignInPage)
{
    SignInWall wall;
    // Even with retries allowed, a sign-in page ends the page fetch after its first request.
    const FileTransfer::Answer answer = getPageWithRetries(wall, QStringLiteral("http://h/view"), {}, 1);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(wall.requests.load(), 1) << "asking again cannot get past a sign-in";
}

} // namespace
} // namespace brindle
