// The simulated service's data: raw messages, the generator, the fixture reader and
// the fault rules.
#include "groupsim/data_generator.h"
#include "groupsim/fault_rules.h"
#include "groupsim/fixture_loader.h"
#include "groupsim/message_builder.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <set>

using namespace brindle::groupsim;

namespace {

// Decodes one RFC 2047 word "=?UTF-8?B?...?=" or "=?UTF-8?Q?...?=".
std::string decodeWord(const std::string &word)
{
    // Offsets follow the fixed prefix "=?UTF-8?": position 8 is the encoding letter, the payload
    // starts after the following '?' at 10, and the closing "?=" is cut, so 12 characters of
    // framing go.
    const char kind = word.at(8);
    const std::string payload = word.substr(10, word.size() - 12);
    if (kind == 'B')
        return QByteArray::fromBase64(QByteArray::fromStdString(payload)).toStdString();
    // Q words carry '_' for a space and =XX for a byte; turning '=' into '%' lets the percent
    // decoder read the hex, so "Caf=C3=A9" becomes "Caf%C3%A9" and then the UTF-8 bytes of "Café".
    std::string text = payload;
    std::replace(text.begin(), text.end(), '_', ' ');
    std::replace(text.begin(), text.end(), '=', '%');
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

// A soft break "=\r\n" is dropped; any other '=' is read as two hex digits, so "=3D" gives '='.
std::string decodeQuotedPrintable(const std::string &encoded)
{
    std::string text;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // In both escape branches the index moves two on and the loop's increment a third, which
        // steps past the whole escape.
        if (encoded[i] != '=') {
            text += encoded[i];
        } else if (encoded.compare(i, 3, "=\r\n") == 0) {
            i += 2;
        } else {
            text += char(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return text;
}

// Splits on CRLF only; the rest after the last CRLF is always pushed, so text ending in CRLF gives
// a final empty string.
std::vector<std::string> lines(const std::string &raw)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = raw.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(raw.substr(start, end - start));
    lines.push_back(raw.substr(start));
    return lines;
}

// Searches only the header block, stopping at the first empty line, and returns the rest of the
// first line that starts with the name and ": "; continuation lines are not joined, and a missing
// header yields an empty string.
std::string header(const std::string &raw, const std::string &name)
{
    for (const std::string &line : lines(raw)) {
        if (line.empty())
            break;
        if (line.rfind(name + ": ", 0) == 0)
            return line.substr(name.size() + 2);
    }
    return {};
}

} // namespace

TEST(MessageBuilder, HeaderWordsAreShortAndDecodeBack)
{
    // Greek, accented Latin, CJK with an emoji on a long line, and plain ASCII holding the
    // characters that have a meaning inside Q words: '_', '=', '?' and quotes.
    const std::string inputs[] = {"Ελένη Παπαδοπούλου", "Café recommendations in Zürich",
                                  "新年快乐 – happy new year and a very long subject line that needs several words 🎉",
                                  "a_b=c?d \"quoted\""};
    for (const std::string &input : inputs) {
        for (char kind : {'B', 'Q'}) {
            const std::string encoded = encodeHeaderWords(input, kind);
            std::string decoded;
            std::size_t start = 0;
            // The encoded text is words joined by CRLF and one space; each word must stay within
            // 75 characters and hold no space, and the decoded words put together must give the
            // input back.
            while (start < encoded.size()) {
                std::size_t end = encoded.find("\r\n ", start);
                const std::string word = encoded.substr(start, end == std::string::npos ? std::string::npos : end - start);
                EXPECT_LE(word.size(), 75u) << word;
                EXPECT_EQ(word.find(' '), std::string::npos) << word;
                decoded += decodeWord(word);
                // end + 3 skips the CRLF and the folding space.
                start = end == std::string::npos ? encoded.size() : end + 3;
            }
            EXPECT_EQ(decoded, input) << kind;
        }
    }
}

TEST(MessageBuilder, QuotedPrintableEncodesWhatItMustAndWrapsLongLines)
{
    // An '=' is escaped, a space or tab before a line end is escaped so it survives, a bare LF
    // becomes CRLF, each byte above 127 is escaped on its own and an existing CRLF is kept.
    const struct { std::string in; std::string out; } cases[] = {
        {"a=b", "a=3Db"},
        {"trailing \nnext", "trailing=20\r\nnext"},
        {"tab\t\n", "tab=09\r\n"},
        {"caf\xc3\xa9", "caf=C3=A9"},
        {"crlf\r\nkept", "crlf\r\nkept"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quotedPrintable(c.in), c.out) << c.in;

    // 300 plain characters, a two-byte character and 100 '=' signs that each grow to three
    // characters force several soft breaks; every output line must stay within 76 and decoding
    // must restore the input exactly.
    const std::string longLine = std::string(300, 'x') + "\xc3\xa9" + std::string(100, '=');
    const std::string encoded = quotedPrintable(longLine);
    for (const std::string &line : lines(encoded))
        EXPECT_LE(line.size(), 76u);
    EXPECT_EQ(decodeQuotedPrintable(encoded), longLine);
}

TEST(MessageBuilder, ReplyWithHtmlAndAttachmentIsWellFormed)
{
    MessageDraft draft;
    draft.number = 12;
    draft.group = "sample";
    draft.fromName = "José Müller";
    draft.fromEmail = "jose@example.net";
    draft.subject = "Re: Café";
    draft.date = QDateTime(QDate(2004, 1, 5), QTime(10, 23, 45), QTimeZone(-8 * 3600));
    draft.body = "First line\nsee http://www.example.org/x\n";
    draft.htmlBody = "<p>First line</p>";
    draft.encoding = BodyEncoding::QuotedPrintable;
    draft.references = {"a@example.net", "b@example.net"};
    draft.attachments.push_back({"Résumé.txt", "text/plain", "attached"});
    const SimMessage m = buildMessage(draft);

    // The first LF must come right after the first CR, so the first line already ends in CRLF.
    EXPECT_EQ(m.raw.find('\n'), m.raw.find("\r\n") + 1) << "first line end is CRLF";
    // Every LF in the message must be preceded by a CR.
    for (std::size_t at = 0; (at = m.raw.find('\n', at)) != std::string::npos; ++at)
        ASSERT_EQ(m.raw[at - 1], '\r') << "lone LF at " << at;
    // No line of the raw message may exceed 998 characters.
    for (const std::string &line : lines(m.raw))
        EXPECT_LE(line.size(), 998u);
    // The date is written in its own zone of minus eight hours, not converted to UTC.
    EXPECT_EQ(header(m.raw, "Date"), "Mon, 05 Jan 2004 10:23:45 -0800");
    // In-Reply-To holds the last of the references, while References lists all of them, the second
    // on a continuation line.
    EXPECT_EQ(header(m.raw, "In-Reply-To"), "<b@example.net>");
    EXPECT_NE(m.raw.find("References: <a@example.net>\r\n <b@example.net>\r\n"), std::string::npos);
    // In the Q form the space becomes '_' and é becomes =C3=A9.
    EXPECT_EQ(header(m.raw, "Subject"), "=?UTF-8?Q?Re:_Caf=C3=A9?=");
    EXPECT_NE(header(m.raw, "From").find("=?UTF-8?Q?Jos=C3=A9_M=C3=BCller?= <jose@example.net>"), std::string::npos);
    EXPECT_NE(m.raw.find("Content-Type: multipart/mixed"), std::string::npos);
    EXPECT_NE(m.raw.find("Content-Type: multipart/alternative"), std::string::npos);
    // The attachment name is written as an extended parameter with percent-encoded UTF-8.
    EXPECT_NE(m.raw.find("filename*=utf-8''R%C3%A9sum%C3%A9.txt"), std::string::npos);
    // The outer loop repeats the same search twice and only labels failures; each boundary value
    // found must have its closing line "--boundary--" framed by CRLF.
    for (const char *kind : {"mix", "alt"}) {
        static const QRegularExpression boundary(QStringLiteral("boundary=\"([^\"]+)\""));
        for (auto it = boundary.globalMatch(QString::fromStdString(m.raw)); it.hasNext();) {
            const std::string b = it.next().captured(1).toStdString();
            EXPECT_NE(m.raw.find("\r\n--" + b + "--\r\n"), std::string::npos) << kind << " " << b;
        }
    }
    // The display fields keep the decoded Unicode text, not the encoded header words.
    EXPECT_EQ(m.subject, "Re: Café");
    EXPECT_EQ(m.author, "José Müller");
    // The plain text of the message carries the list footer.
    EXPECT_NE(m.text.find("Yahoo! Groups Links"), std::string::npos);
    // The page date has no leading zero on the day and a twelve-hour time with am or pm.
    EXPECT_EQ(pageDate(draft.date), "Mon Jan 5, 2004 10:23 am");
}

TEST(MessageBuilder, RawMessageKeepsItsTextWithCrlfAndReadsDisplayFields)
{
    // Bare LFs become CRLF in raw, the folded Subject is unfolded to "two lines", the quoted name
    // and the address are split, and the +0100 time compares equal to 09:00 UTC.
    const SimMessage m = messageFromRaw(3, "From: \"Ann\" <ann@example.com>\nSubject: two\n lines\n"
                                           "Date: Wed, 01 Jan 2003 10:00:00 +0100\n\nbody\n");
    EXPECT_EQ(m.raw, "From: \"Ann\" <ann@example.com>\r\nSubject: two\r\n lines\r\n"
                     "Date: Wed, 01 Jan 2003 10:00:00 +0100\r\n\r\nbody\r\n");
    EXPECT_EQ(m.subject, "two lines");
    EXPECT_EQ(m.author, "Ann");
    EXPECT_EQ(m.authorEmail, "ann@example.com");
    EXPECT_EQ(m.date.toUTC(), QDateTime(QDate(2003, 1, 1), QTime(9, 0), QTimeZone::utc()));
}

TEST(DataGenerator, RecipeStrings)
{
    QString error;
    // Size suffixes k and m, in either case, are multiples of 1024: 2m is 2097152 bytes and 200M
    // is 209715200.
    const auto recipe = parseGeneratorRecipe("groups=3,messages=2000,seed=7,filesize=2m,bigfile=200M,regional=1,name=Club", &error);
    ASSERT_TRUE(recipe) << error.toStdString();
    EXPECT_EQ(recipe->groups, 3);
    EXPECT_EQ(recipe->messages, 2000);
    EXPECT_EQ(recipe->seed, 7u);
    EXPECT_EQ(recipe->fileSize, 2u * 1024 * 1024);
    EXPECT_EQ(recipe->bigFile, 200u * 1024 * 1024);
    EXPECT_EQ(recipe->regional, 1);
    EXPECT_EQ(recipe->name, "Club");
    // An empty recipe is accepted and leaves every field at its default.
    EXPECT_TRUE(parseGeneratorRecipe("", &error)) << "all defaults";
    // pager takes one separator character, and sessionpages is carried through generate into the
    // data.
    const auto service = parseGeneratorRecipe("pager=;,sessionpages=20", &error);
    ASSERT_TRUE(service) << error.toStdString();
    EXPECT_EQ(service->pagerSeparator, ';');
    EXPECT_EQ(generate(*service).sessionPages, 20);

    // Each string must fail and leave an error text; the error is cleared first so a text from an
    // earlier case cannot make it pass.
    for (const char *bad : {"groups=x", "colour=red", "groups", "deleted=95", "filesize=12q", "messages=-1", "name=",
                            "pager=|", "sessionpages=-2"}) {
        error.clear();
        EXPECT_FALSE(parseGeneratorRecipe(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST(DataGenerator, SameSeedSameData)
{
    // Generation depends only on the recipe: two runs with one seed give identical raw messages in
    // both groups, and changing the seed changes them.
    GeneratorRecipe recipe;
    recipe.groups = 2;
    recipe.messages = 40;
    const SimData a = generate(recipe);
    const SimData b = generate(recipe);
    recipe.seed = 2;
    const SimData c = generate(recipe);
    ASSERT_EQ(a.groups.size(), 2u);
    std::string rawA, rawB, rawC;
    for (std::size_t g = 0; g < 2; ++g) {
        for (const auto &[n, m] : a.groups[g].messages)
            rawA += m.raw;
        for (const auto &[n, m] : b.groups[g].messages)
            rawB += m.raw;
        for (const auto &[n, m] : c.groups[g].messages)
            rawC += m.raw;
    }
    EXPECT_EQ(rawA, rawB);
    EXPECT_NE(rawA, rawC);
}

TEST(DataGenerator, MessagesLookLikeARealArchive)
{
    GeneratorRecipe recipe;
    recipe.groups = 2;
    recipe.messages = 300;
    const SimData data = generate(recipe);
    const SimGroup &group = data.groups[0];
    ASSERT_EQ(group.messages.size(), 300u);
    EXPECT_FALSE(group.deleted.empty());
    // messages is ordered by number, so rbegin is the highest; with 300 kept and some deleted, it
    // must be above 300.
    EXPECT_GT(group.messages.rbegin()->first, 300) << "numbers have gaps";
    // A deleted number is never reachable through message().
    for (int deleted : group.deleted)
        EXPECT_EQ(group.message(deleted), nullptr);

    std::set<std::string> earlierIds;
    std::string all;
    int replies = 0;
    // Going through the messages in number order, a reply's In-Reply-To must equal the Message-ID
    // of a message already seen, and its subject must start with "Re: ".
    for (const auto &[n, m] : group.messages) {
        const std::string inReplyTo = header(m.raw, "In-Reply-To");
        if (!inReplyTo.empty()) {
            ++replies;
            EXPECT_TRUE(earlierIds.count(inReplyTo)) << "message " << n << " answers an unknown message";
            EXPECT_EQ(m.subject.rfind("Re: ", 0), 0u) << n;
        }
        earlierIds.insert(header(m.raw, "Message-ID"));
        all += m.raw;
    }
    EXPECT_GT(replies, 50);
    // Across all messages each transfer encoding, both multipart kinds, both charsets, both header
    // word forms, the list address forms and a link must turn up at least once.
    for (const char *feature :
         {"Content-Transfer-Encoding: quoted-printable", "Content-Transfer-Encoding: base64",
          "Content-Transfer-Encoding: 8bit", "Content-Transfer-Encoding: 7bit", "multipart/alternative",
          "multipart/mixed", "charset=\"iso-8859-1\"", "charset=\"utf-8\"", "=?UTF-8?B?", "=?UTF-8?Q?",
          "simgroup2@yahoogroups.com", "SimGroup1-owner@yahoogroups.com", "http://www.example"})
        EXPECT_NE(all.find(feature), std::string::npos) << feature;
}

TEST(DataGenerator, GroupKindsAndFiles)
{
    QString error;
    // regional=2 gives the first two groups a prefix, and members-only and adult mark the groups
    // after them in order; the first group gets the big file on top of its nine files, and the one
    // user belongs to all five groups.
    const auto recipe = parseGeneratorRecipe("groups=5,messages=3,regional=2,membersonly=1,adult=1,files=9,filesize=1k,bigfile=3m", &error);
    ASSERT_TRUE(recipe);
    const SimData data = generate(*recipe);
    ASSERT_EQ(data.groups.size(), 5u);
    EXPECT_EQ(data.groups[0].prefix, "uk.");
    EXPECT_EQ(data.groups[1].prefix, "de.");
    EXPECT_TRUE(data.groups[2].prefix.empty());
    EXPECT_TRUE(data.groups[2].membersOnly);
    EXPECT_FALSE(data.groups[3].membersOnly || data.groups[3].adult);
    EXPECT_TRUE(data.groups[4].adult);
    EXPECT_EQ(data.groups[0].files.size(), 10u);
    EXPECT_EQ(data.groups[0].file("/Big/bigfile.bin")->size(), 3u * 1024 * 1024);
    EXPECT_EQ(data.groups[1].files.size(), 9u);
    ASSERT_EQ(data.users.size(), 1u);
    EXPECT_EQ(data.users[0].groups.size(), 5u);
}

TEST(FixtureLoader, DemoFixture)
{
    QString error;
    // GROUPSIM_DEMO_FIXTURE is a path fixed at build time.
    const auto data = loadFixtureFile(QStringLiteral(GROUPSIM_DEMO_FIXTURE), &error);
    ASSERT_TRUE(data) << error.toStdString();
    ASSERT_GE(data->groups.size(), 3u);
    int regional = 0, adult = 0, membersOnly = 0;
    for (const SimGroup &g : data->groups) {
        EXPECT_GE(g.messages.size(), 24u) << g.name;
        EXPECT_FALSE(g.deleted.empty()) << g.name;
        regional += !g.prefix.empty();
        adult += g.adult;
        membersOnly += g.membersOnly;
    }
    // The demo data holds exactly one regional, one adult and one members-only group.
    EXPECT_EQ(regional, 1);
    EXPECT_EQ(adult, 1);
    EXPECT_EQ(membersOnly, 1);
    const SimUser *user = data->user("demo_user");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->groups.size(), data->groups.size());

    const SimGroup *radio = data->group("vintageradio");
    ASSERT_NE(radio, nullptr);
    // Message 4 is deleted, and nextNumber(8) gives 10, so 9 holds no message either.
    EXPECT_EQ(radio->message(4), nullptr);
    ASSERT_NE(radio->message(10), nullptr);
    EXPECT_NE(header(radio->message(3)->raw, "In-Reply-To"), "");
    EXPECT_EQ(radio->message(3)->subject, "Re: Welcome to the list");
    EXPECT_EQ(radio->nextNumber(8), 10);
}

TEST(FixtureLoader, MistakesAreReportedWithTheirPlace)
{
    // Each fixture must fail with an error naming the place or key: parse offsets, wrong types,
    // unknown keys, repeated or deleted numbers, replies to unknown messages, bad dates and
    // encodings, invalid group names or names that repeat when case is ignored, file paths without
    // a folder, users without passwords, faults without a match or with a bad status, and bad
    // service settings.
    const struct { const char *json; const char *where; } cases[] = {
        {"{", "offset"},
        {"[]", "JSON object"},
        {R"({"groups":[{"name":"a","colour":"red"}]})", "groups[0]: unknown key \"colour\""},
        {R"({"groups":[{"name":"a","messages":[{"number":2},{"number":2}]}]})", "groups[0].messages[1]"},
        {R"({"groups":[{"name":"a","deleted":[1],"messages":[{"number":1}]}]})", "already used or deleted"},
        {R"({"groups":[{"name":"a","messages":[{"replyTo":5}]}]})", "replyTo"},
        {R"({"groups":[{"name":"a","messages":[{"date":"yesterday"}]}]})", "ISO 8601"},
        {R"({"groups":[{"name":"a","messages":[{"encoding":"uuencode"}]}]})", "uuencode"},
        {R"({"groups":[{"name":"a.b"}]})", "name"},
        {R"({"groups":[{"name":"a"},{"name":"A"}]})", "appears twice"},
        {R"({"groups":[{"name":"a","files":[{"path":"nofolder.txt"}]}]})", "path"},
        {R"({"users":[{"name":"x"}]})", "password"},
        {R"({"faults":[{"match":"*","status":42}]})", "status 42"},
        {R"({"faults":[{"status":500}]})", "match"},
        {R"({"myGroupsPager":"|"})", "myGroupsPager"},
        {R"({"sessionPages":-1})", "sessionPages"},
        {R"({"sessionPages":"ten"})", "sessionPages"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(loadFixture(QByteArray(c.json), &error)) << c.json;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.where))) << c.json << " gave: " << error.toStdString();
    }
    QString error;
    // The smallest valid fixture, with empty lists, still reads the service settings.
    const auto service = loadFixture(QByteArray(R"({"groups":[],"users":[],"myGroupsPager":";","sessionPages":5})"), &error);
    ASSERT_TRUE(service) << error.toStdString();
    EXPECT_EQ(service->pagerSeparator, ';');
    EXPECT_EQ(service->sessionPages, 5);
}

TEST(FixtureLoader, NumbersSkipDeletedOnesAndRepliesThread)
{
    QString error;
    // Messages without a number take the next free one after deleted 2: "first" is 1, the reply is
    // 3 and the raw one keeps 7.
    const auto data = loadFixture(R"({"groups":[{"name":"g","deleted":[2],"messages":[
        {"subject":"first"},{"replyTo":1},{"number":7,"raw":"Subject: raw\n\nx\n"}]}]})", &error);
    ASSERT_TRUE(data) << error.toStdString();
    const SimGroup &g = data->groups[0];
    ASSERT_NE(g.message(1), nullptr);
    ASSERT_NE(g.message(3), nullptr);
    ASSERT_NE(g.message(7), nullptr);
    EXPECT_EQ(g.messages.size(), 3u);
    EXPECT_EQ(g.message(3)->subject, "Re: first");
    EXPECT_EQ(header(g.message(3)->raw, "In-Reply-To"), "<" + messageIdFor("g", 1, "example.com") + ">");
    // A raw text from the fixture only has its line ends turned into CRLF.
    EXPECT_EQ(g.message(7)->raw, "Subject: raw\r\n\r\nx\r\n");
}

TEST(FaultRules, Patterns)
{
    // '*' matches any run of characters, dots and slashes included; the rest must cover the whole
    // address, ignoring case, and '.', '+', spaces and brackets are taken literally.
    const struct { const char *pattern; const char *address; bool match; } cases[] = {
        {"groups.yahoo.com/group/*/message/5", "groups.yahoo.com/group/foo/message/5", true},
        {"groups.yahoo.com/group/*/message/5", "groups.yahoo.com/group/foo/message/55", false},
        {"*/message/5*", "uk.groups.yahoo.com/group/Foo/message/5?source=1", true},
        {"*GROUP/FOO*", "groups.yahoo.com/group/foo/", true},
        {"f1.grp.yahoofs.com/*", "groups.yahoo.com/group/f1.grp.yahoofs.com/", false},
        {"*.txt", "f1.grp.yahoofs.com/v1/x/g/a (1).txt", true},
        {"groups.yahoo.com/group/a+b/", "groups.yahoo.com/group/a+b/", true},
        {"*", "anything", true},
    };
    for (const auto &c : cases) {
        FaultRule rule;
        rule.match = c.pattern;
        EXPECT_EQ(rule.matches(c.address), c.match) << c.pattern << " / " << c.address;
    }
}

TEST(FaultRules, FirstMatchWinsAndSpentRulesGo)
{
    FaultTable table;
    FaultRule once;
    once.match = "*/message/*";
    once.status = 500;
    once.times = 2;
    FaultRule always;
    always.match = "*";
    always.delayMs = 10;
    // Rules are tried in the order added, and take returns the first that matches, counting down
    // its times.
    table.add({once, always});
    EXPECT_EQ(table.take("h/g/message/1")->status, 500);
    // "messages/" does not contain "/message/", so the catch-all answers and the first rule keeps
    // its count.
    EXPECT_EQ(table.take("h/g/messages/")->delayMs, 10);
    EXPECT_EQ(table.take("h/g/message/1")->status, 500);
    // After two uses the 500 rule is removed, and the catch-all, which sets no status, gives 0.
    EXPECT_EQ(table.take("h/g/message/1")->status, 0) << "spent rule gone, the next one matches";
    EXPECT_EQ(table.rules().size(), 1u);
    table.clear();
    EXPECT_FALSE(table.take("h/g/message/1"));
}

TEST(FaultRules, JsonRoundTrip)
{
    QString error;
    // The flags survive the round trip, and the unset status is left out of the output.
    const auto rules = faultRulesFromJson(QJsonValue(QJsonObject{{"match", "*x*"}, {"cutAfter", 100}, {"noContentLength", true},
                                                                 {"loginRequired", true}, {"times", 3}}),
                                          &error);
    ASSERT_TRUE(rules) << error.toStdString();
    ASSERT_EQ(rules->size(), 1u);
    const QJsonObject back = faultRuleToJson(rules->front());
    EXPECT_EQ(back.value("cutAfter").toInt(), 100);
    EXPECT_TRUE(back.value("noContentLength").toBool());
    EXPECT_TRUE(back.value("loginRequired").toBool());
    EXPECT_EQ(back.value("times").toInt(), 3);
    EXPECT_FALSE(back.contains("status"));
    // A delay given as a string, or a flag given as a number, is rejected.
    EXPECT_FALSE(faultRulesFromJson(QJsonValue(QJsonObject{{"match", "*"}, {"delayMs", "slow"}}), &error));
    EXPECT_FALSE(faultRulesFromJson(QJsonValue(QJsonObject{{"match", "*"}, {"loginRequired", 1}}), &error));
}
