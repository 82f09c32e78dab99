// Conversations: by In-Reply-To and References first, by subject within a window otherwise.
#include "archive/message_threads.h"

#include <gtest/gtest.h>

namespace brindle {
namespace {

// Seconds in one day; message times below are whole days apart.
constexpr qint64 kDay = 24 * 3600;

ThreadInput message(int number, qint64 day, const char *id, QStringList references, const char *subject)
{
    // Times start from a fixed base of 1,000,000,000 seconds, so only the day gaps matter; the
    // initializer order is number, time, id, references, subject.
    return {number, 1'000'000'000 + day * kDay, QString::fromLatin1(id), std::move(references), QString::fromUtf8(subject)};
}

TEST(Threads, ReferencesMakeTheTree)
{
    // In the results, thread is the number of the conversation's first message, and parent 0 means
    // no parent.
    const QHash<int, ThreadPlace> places = threadMessages({
        message(1, 0, "a", {}, "Radio repair"),
        message(2, 1, "b", {"a"}, "Re: Radio repair"),
        message(3, 1, "c", {"a", "b"}, "Re: Re: Radio repair"),
        message(4, 2, "d", {"x-not-archived", "a"}, "Changed the subject"), // nearest known ancestor
        message(5, 2, "e", {}, "Something else"),
        message(6, 3, "f", {"e"}, "Totally different words"),             // the reference wins over the subject
        message(7, 3, "g", {"h"}, "Answer to a later message"),            // only earlier messages are parents
        message(8, 3, "h", {}, "Another topic"),
    });
    EXPECT_EQ(places[1].thread, 1);
    EXPECT_EQ(places[1].parent, 0);
    EXPECT_EQ(places[2].parent, 1);
    // Message 3 lists "a" then "b", and its parent is b (message 2), the last reference, which
    // gives depth 2 on the path 1 to 2 to 3.
    EXPECT_EQ(places[3].parent, 2);
    EXPECT_EQ(places[3].depth, 2);
    EXPECT_EQ(places[4].parent, 1);
    EXPECT_EQ(places[4].thread, 1);
    EXPECT_EQ(places[6].thread, 5);
    // Message 7 refers to h, but h is message 8, which comes later, so 7 starts its own thread.
    EXPECT_EQ(places[7].thread, 7);
    EXPECT_EQ(places[8].thread, 8);
}

TEST(Threads, SubjectsJoinWithinTheWindowOnly)
{
    const QHash<int, ThreadPlace> places = threadMessages({
        message(1, 0, "", {}, "[radio] Swap meet"),
        message(2, 3, "", {}, "RE: Swap meet"),
        message(3, 5, "", {}, "Fwd: re[2]: swap  MEET"),
        message(4, 200, "", {}, "Re: Swap meet"),  // months later: a new conversation
        message(5, 201, "", {}, "AW: Swap meet"),
        message(6, 1, "", {}, ""),                  // no subject joins nothing
        message(7, 1, "", {}, ""),
    });
    EXPECT_EQ(places[2].thread, 1);
    EXPECT_EQ(places[3].thread, 1);
    // Within a subject thread, the parent is the latest earlier message (2), not the first one.
    EXPECT_EQ(places[3].parent, 2);
    EXPECT_EQ(places[4].thread, 4);
    // Message 5 joins 4, the new conversation, and not the old thread of 1.
    EXPECT_EQ(places[5].thread, 4);
    EXPECT_EQ(places[6].thread, 6);
    EXPECT_EQ(places[7].thread, 7);
}

TEST(Threads, SubjectWithoutPrefixes)
{
    // Reply and forward prefixes in several languages, counters such as [3] and bracketed tags all
    // go, blanks collapse to one and the text is lower-cased.
    const std::pair<const char *, const char *> cases[] = {
        {"Re: Hello", "hello"},
        {"RE: Fwd: FW: Hello", "hello"},
        {"Re[3]: Hello", "hello"},
        {"[group-name] Re: [other] Hello  world", "hello world"},
        {"Sv: Vs: Tr: Hej", "hej"},
        {"Réponse: Bonjour", "réponse: bonjour"}, // a word of the subject, not a prefix
        {"Re:", ""},
    };
    for (const auto &[subject, expected] : cases)
        EXPECT_EQ(threadSubject(QString::fromUtf8(subject)), QString::fromUtf8(expected)) << subject;
}

} // namespace
} // namespace brindle
