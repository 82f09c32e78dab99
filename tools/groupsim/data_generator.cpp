/*
 * Builds the simulator's data from a recipe. parseGeneratorRecipe turns the --generate text into a
 * GeneratorRecipe, and generate makes each group's messages, files and photos from it. Every draw
 * comes from a SimRandom whose seed is derived by mixSeed from the recipe seed, the group index
 * and the group name, so the same recipe gives the same draws. generateMessages builds drafts with
 * varied authors, scripts, replies and MIME forms and hands them to buildMessage; generateFiles
 * and generatePhotos only record paths, sizes and seeds. The added batch of messages uses a seed
 * of its own and continues the numbering.
 */
#include "groupsim/data_generator.h"

#include "common/service_hosts.h"
#include "groupsim/message_builder.h"
#include "groupsim/sim_http.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <map>

namespace brindle::groupsim {

std::uint64_t SimRandom::next()
{
    // Each call moves the state on by a fixed step and scrambles the result with xor-shifts and
    // multiplications, so a given seed always yields the same sequence.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t mixSeed(std::uint64_t seed, const std::string &salt)
{
    // Each byte of the salt is folded in with an xor then a multiplication, and the result goes
    // through one SimRandom step, so the seed and the salt together pick the value.
    std::uint64_t h = 1469598103934665603ULL ^ seed;
    for (unsigned char c : salt)
        h = (h ^ c) * 1099511628211ULL;
    return SimRandom(h).next();
}

namespace {

struct Person {
    const char *name;
    const char *email;
    // Used to present each message's date in the author's own offset.
    int utcOffsetMinutes;
};

// The last entry has an empty name, which makes the signature fall back to the address.
const std::array<Person, 12> kPeople = {{
    {"José Müller", "jose.mueller@example.net", 60},
    {"Åsa Lindqvist", "asa.lindqvist@example.se", 60},
    {"山田 太郎", "taro.yamada@example.jp", 540},
    {"Ελένη Παπαδοπούλου", "eleni.p@example.gr", 120},
    {"Jean-François Dupont", "jf.dupont@example.fr", 60},
    {"Mary O'Brien", "mary.obrien@example.com", -300},
    {"Bob Smith", "bob.smith@example.com", -480},
    {"Иван Петров", "ivan.petrov@example.ru", 180},
    {"Zoë Kowalczyk", "zoe.k@example.pl", 60},
    {"Ahmed Hassan", "ahmed.hassan@example.org", 120},
    {"Linda Chen", "linda.chen@example.org", -420},
    {"", "anonymous-poster@example.com", 0},
}};

const std::array<const char *, 14> kTopics = {
    "Meeting next week",
    "Café recommendations in Zürich",
    "Photos from the trip",
    "Привет всем!",
    "Question about the files section",
    "Naïve question about résumés",
    "新年快乐 – happy new year",
    "Garden club — spring plans",
    "Lost password, please help",
    "Re-scheduling the picnic",
    "Kurze Frage zu den Übungen",
    "Ideas for the newsletter",
    "FYI: server move this weekend",
    "Σχετικά με τη συνάντηση",
};

// Sentences in Latin-1 can go into ISO-8859-1 messages; the others need UTF-8.
const std::array<const char *, 10> kLatinSentences = {
    "Thanks everyone for coming along last time, it was great to see so many of you.",
    "I have put the minutes in the files section so that nobody has to dig through old mail.",
    "The café on the corner serves a crème brûlée that is worth the trip on its own.",
    "Could somebody bring a projector? Ours is broken again and the repair shop is closed.",
    "Les réunions auront lieu le mardi à partir de dix-neuf heures, comme d'habitude.",
    "Bitte denkt an die Beiträge für das nächste Treffen, wir sammeln sie bis Freitag.",
    "Please keep replies on the list so that everybody can follow the discussion.",
    "We still need two volunteers for the stand; drop me a line if you can help.",
    "The weather forecast looks fine, so the picnic goes ahead as planned.",
    "Señora Núñez asked me to pass on her thanks for the flowers.",
};

// These hold characters outside Latin-1 and are only drawn for Script::Any.
const std::array<const char *, 6> kWideSentences = {
    "Всем спасибо за встречу, было очень интересно.",
    "写真をアップロードしました。ご覧ください。",
    "Ευχαριστώ πολύ για τις φωτογραφίες!",
    "Zażółć gęślą jaźń – the usual test sentence, sorry.",
    "新年快乐，万事如意！",
    "Emoji test: 🎉 party on Saturday 🎈",
};

// What a later reply needs from a recent message. Its id and reference chain are extended, its
// topic makes the "Re:" subject, and its author, first line and date form the quote.
struct MessageInfo {
    int number;
    std::string messageId;
    std::vector<std::string> references;
    std::string topic;
    std::string author;
    std::string firstLine;
    QDateTime date;
};

std::string wrap(const std::string &utf8, int width)
{
    // Splitting skips empty pieces, so runs of spaces collapse to one.
    const QStringList words = QString::fromStdString(utf8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString out;
    int column = 0;
    for (const QString &word : words) {
        // Greedy filling: with width 10, "aaa bbb cccc" gives "aaa bbb" (7 columns), then 7 + 1 +
        // 4 = 12 > 10 puts "cccc" on a new line. A word longer than width still stands alone on
        // its line, and columns count UTF-16 units.
        if (column > 0 && column + 1 + word.size() > width) {
            out += QLatin1Char('\n');
            column = 0;
        } else if (column > 0) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += int(word.size());
    }
    return out.toStdString();
}

// Limits the sentences a message may use: Ascii only pure-ASCII ones, Latin1 the Latin-1 list, and
// Any the wide list as well.
enum class Script { Ascii, Latin1, Any };

bool isAsciiText(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 128; });
}

std::string pickSentence(SimRandom &rng, Script script)
{
    // Only Any may draw a wide sentence, and only when rng.percent(25) holds.
    if (script == Script::Any && rng.percent(25))
        return kWideSentences[std::size_t(rng.below(int(kWideSentences.size())))];
    // Retries until the draw fits; for Ascii this ends because the list holds sentences that are
    // pure ASCII.
    while (true) {
        const std::string s = kLatinSentences[std::size_t(rng.below(int(kLatinSentences.size())))];
        if (script != Script::Ascii || isAsciiText(s))
            return s;
    }
}

std::string mentionOfOtherGroup(SimRandom &rng, const SimGroup &group, const std::vector<std::string> &others, int number)
{
    // With no other groups, the placeholder name "othergroup" is used.
    const std::string other = others.empty() ? std::string("othergroup") : others[std::size_t(rng.below(int(others.size())))];
    const std::string domain = hosts::GROUP_MAIL_DOMAIN;
    // Six kinds of mention: addresses at the group mail domain, plain links, and a link to the
    // other group's archive on the group host.
    switch (rng.below(6)) {
    case 0:
        return "You might also like " + other + "@" + domain + ", they talk about the same things.";
    case 1:
        return "Questions about the list go to " + group.name + "-owner@" + domain + " as always.";
    case 2:
        return "To join the sister list, mail " + other + "-subscribe@" + domain + " (it is free).";
    case 3:
        // number % 9 + 1 keeps the page between day1 and day9.
        return "Pictures are up at http://www.example.org/trips/day" + std::to_string(number % 9 + 1) + ".html for now.";
    case 4:
        return "The recipe is here: http://www.example.com/recipes?id=" + std::to_string(1000 + number)
            + "&lang=en and the map at http://maps.example.net/p/" + std::to_string(number) + " .";
    default:
        return "Old archive: http://" + std::string(hosts::GROUP_HOST) + "/group/" + other + "/messages/1";
    }
}

std::string bodyText(SimRandom &rng, int targetSize, Script script, const std::string &mention)
{
    std::string paragraph;
    // Aims at half the target plus rng.below(target), but never under 40 bytes. Sentences are
    // added whole, so the paragraph may overshoot.
    const int size = std::max(40, targetSize / 2 + rng.below(std::max(1, targetSize)));
    while (int(paragraph.size()) < size)
        paragraph += (paragraph.empty() ? "" : " ") + pickSentence(rng, script);
    std::string body = wrap(paragraph, 72) + "\n";
    if (!mention.empty())
        body += "\n" + wrap(mention, 72) + "\n";
    return body;
}

bool isLatin1(const std::string &utf8)
{
    // Checks UTF-16 units, so anything beyond code point 255, including surrogate pairs, fails.
    for (QChar c : QString::fromStdString(utf8))
        if (c.unicode() > 255)
            return false;
    return true;
}

AttachmentDraft makeAttachment(SimRandom &rng, int number)
{
    AttachmentDraft a;
    // Half are small CRLF text files with non-ASCII in both name and content; the rest are a fixed
    // 20-byte GIF start followed by random bytes.
    if (rng.percent(50)) {
        a.name = "Résumé " + std::to_string(number) + ".txt";
        a.mimeType = "text/plain";
        a.content = "Attached notes for message " + std::to_string(number) + "\r\nSecond line – ünïcödé\r\n";
    } else {
        a.name = "chart" + std::to_string(number) + ".gif";
        a.mimeType = "image/gif";
        a.content = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,", 20);
        for (int i = 0; i < 40 + rng.below(200); ++i)
            a.content += char(rng.below(256));
    }
    return a;
}

// Picks the character set, transfer encoding and MIME structure of one message.
void chooseForm(SimRandom &rng, MessageDraft &draft, int number)
{
    // Ten forms: 3 and 4 quoted-printable, 5 base64, 6 quoted-printable with an HTML part made
    // from the first body line, 7 an attachment, 8 ISO-8859-1 if the text fits, and the rest 8-bit
    // UTF-8.
    const int form = rng.below(10);
    draft.encoding = BodyEncoding::EightBit;
    draft.charset = "utf-8";
    switch (form) {
    case 3:
    case 4:
        draft.encoding = BodyEncoding::QuotedPrintable;
        break;
    case 5:
        draft.encoding = BodyEncoding::Base64;
        break;
    case 6:
        draft.encoding = BodyEncoding::QuotedPrintable;
        draft.htmlBody = "<html><body><p>" + draft.body.substr(0, draft.body.find('\n')) + "</p><p><b>Sent from the web.</b></p></body></html>";
        break;
    case 7:
        draft.attachments.push_back(makeAttachment(rng, number));
        break;
    case 8:
        // Only when every character of body and subject fits Latin-1; otherwise the message stays
        // 8-bit UTF-8.
        if (isLatin1(draft.body) && isLatin1(draft.subject)) {
            draft.charset = "iso-8859-1";
            draft.encoding = BodyEncoding::QuotedPrintable;
        }
        break;
    default:
        break;
    }
    // An all-ASCII body still at 8-bit with no HTML part is sent as 7-bit us-ascii. Forms that
    // changed the encoding keep it, while form 7 can still be downgraded.
    if (isAsciiText(draft.body) && draft.encoding == BodyEncoding::EightBit && draft.htmlBody.empty()) {
        draft.charset = "us-ascii";
        draft.encoding = BodyEncoding::SevenBit;
    }
}

std::string quoteOf(const MessageInfo &parent)
{
    return "On " + pageDate(parent.date) + ", " + parent.author + " wrote:\n> " + parent.firstLine + "\n\n";
}

std::optional<std::uint64_t> parseSize(const std::string &text)
{
    // Accepts digits with an optional k, m or g suffix in either case, in powers of 1024: "4k"
    // gives 4096 and "2M" gives 2097152. Empty text, or anything toULongLong rejects, gives
    // nullopt.
    if (text.empty())
        return std::nullopt;
    std::uint64_t factor = 1;
    std::string digits = text;
    const char last = char(std::tolower(static_cast<unsigned char>(text.back())));
    if (last == 'k' || last == 'm' || last == 'g') {
        factor = last == 'k' ? 1024ULL : last == 'm' ? 1024ULL * 1024 : 1024ULL * 1024 * 1024;
        digits.pop_back();
    }
    bool ok = false;
    const qulonglong value = QString::fromStdString(digits).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::uint64_t(value) * factor;
}

} // namespace

void generateMessages(SimGroup &group, int count, std::uint64_t seed, const GeneratorRecipe &style,
                      const std::vector<std::string> &otherGroups)
{
    // The group name salts the seed, so groups handed one seed still draw differently.
    SimRandom rng(mixSeed(seed, group.name));
    // Numbering and the clock continue from the highest existing message, which is how the added
    // batch follows the first one.
    const int lastNumber = group.messages.empty() ? 0 : group.messages.rbegin()->first;
    // Without messages, the clock starts at a fixed day plus rng.below(400) days.
    QDateTime date = group.messages.empty()
        ? QDateTime(QDate(2002, 3, 1), QTime(9, 0), QTimeZone::utc()).addDays(rng.below(400))
        : group.messages.rbegin()->second.date.toUTC();
    std::deque<MessageInfo> recent;
    int number = lastNumber;
    // made counts only the messages actually built, so exactly count messages are made however
    // many numbers are skipped.
    for (int made = 0; made < count;) {
        ++number;
        // A number already marked deleted is skipped, and others are deleted at deletedPercent.
        // Either way it is recorded in group.deleted and the number is used up.
        if (group.deleted.count(number) || rng.percent(style.deletedPercent)) {
            group.deleted.insert(number);
            continue;
        }
        // Each message comes 600 seconds plus rng.below(40 * 3600) seconds after the previous one.
        date = date.addSecs(600 + rng.below(40 * 3600));
        const Person &who = kPeople[std::size_t(rng.below(int(kPeople.size())))];
        MessageDraft draft;
        draft.number = number;
        draft.group = group.name;
        draft.fromName = who.name;
        draft.fromEmail = who.email;
        // Stored in the author's offset: 540 minutes gives UTC+09:00.
        draft.date = date.toOffsetFromUtc(who.utcOffsetMinutes * 60);
        // A reply picks its parent from recent, which holds the last messages made.
        const bool reply = !recent.empty() && rng.percent(style.replyPercent);
        const MessageInfo *parent = reply ? &recent[std::size_t(rng.below(int(recent.size())))] : nullptr;
        const std::string topic = parent ? parent->topic : kTopics[std::size_t(rng.below(int(kTopics.size())))];
        draft.subject = parent ? "Re: " + topic : topic;
        if (parent) {
            // The reply's references are the parent's chain plus the parent's own id.
            draft.references = parent->references;
            draft.references.push_back(parent->messageId);
        }
        const int pick = rng.below(10);
        // pick 0 or 1 gives Ascii, 2 to 4 Latin1, and the rest Any.
        const Script script = pick < 2 ? Script::Ascii : pick < 5 ? Script::Latin1 : Script::Any;
        const std::string mention = rng.percent(35) ? mentionOfOtherGroup(rng, group, otherGroups, number) : std::string();
        // An Ascii message quotes its parent only when the quote itself is pure ASCII, so the body
        // keeps to its script.
        const std::string quote = parent && (script != Script::Ascii || isAsciiText(quoteOf(*parent))) ? quoteOf(*parent) : std::string();
        draft.body = quote + bodyText(rng, style.bodySize, script, mention);
        // Uses the name unless it is empty or would break an Ascii message, in which case it falls
        // back to the address.
        const std::string signature = who.name[0] && (script != Script::Ascii || isAsciiText(who.name)) ? who.name : who.email;
        draft.body += "\n-- \n" + signature + "\n";
        draft.listFooter = rng.percent(70);
        chooseForm(rng, draft, number);
        // The id's domain is the part of the sender's address after the @.
        draft.messageId = messageIdFor(group.name, number, draft.fromEmail.substr(draft.fromEmail.find('@') + 1));

        SimMessage message = buildMessage(draft);
        MessageInfo info{number, draft.messageId, draft.references, topic, message.author,
                         draft.body.substr(0, draft.body.find('\n')), draft.date};
        recent.push_back(std::move(info));
        // Only the last 15 messages stay eligible as parents.
        if (recent.size() > 15)
            recent.pop_front();
        group.messages.emplace(number, std::move(message));
        ++made;
    }
}

// With a depth, the folders are the top and a chain of that many nested folders.
std::string generatedFolder(int index, int depth)
{
    static const std::array<const char *, 4> folders = {"", "/Documents", "/Documents/Archive 2003", "/Pictures"};
    // Without a depth, the four fixed folders cycle with the index, the first being the top level.
    if (depth <= 0)
        return folders[std::size_t(index) % folders.size()];
    std::string folder;
    // With depth 2, indexes 0, 1, 2 and 3 give the top, "/Level 1", "/Level 1/Level 2", then the
    // top again.
    for (int level = 1; level <= index % (depth + 1); ++level)
        folder += "/Level " + std::to_string(level);
    return folder;
}

void generateFiles(SimGroup &group, int count, std::uint64_t size, std::uint64_t seed, int depth)
{
    static const std::array<const char *, 9> names = {
        "readme.txt", "Meeting notes & minutes.doc", "Résumé – Jean.pdf", "What is this?.txt", "budget:2004.xls",
        "photo 01.jpg", "schedule.csv", "map.gif", "club archive.zip"};
    for (int i = 0; i < count; ++i) {
        SimFile file;
        std::string name = names[std::size_t(i) % names.size()];
        // Past the first round, a counter prefix keeps names unique: index 9 gives "1 readme.txt"
        // and index 18 "2 readme.txt".
        if (i >= int(names.size()))
            name = std::to_string(i / int(names.size())) + " " + name;
        file.path = generatedFolder(i, depth) + "/" + name;
        // Files hold a size and a seed rather than content.
        file.generatedSize = size;
        // Salting with the group name and path gives each file its own seed.
        file.seed = mixSeed(seed, group.name + file.path);
        group.files.push_back(std::move(file));
    }
}

void generatePhotos(SimGroup &group, int count, int albums, std::uint64_t size, std::uint64_t seed)
{
    static const std::array<const char *, 4> names = {"Holidays", "Trips/2005", "Club & Friends", "Garden: spring"};
    SimPhotos &photos = group.photos;
    const std::size_t firstAlbum = photos.albums.size();
    for (int k = 0; k < albums; ++k) {
        SimAlbum album;
        // Album ids count on from 1201 by the number of albums already present, so repeated calls
        // do not reuse ids.
        album.id = std::to_string(1201 + photos.albums.size());
        album.name = names[std::size_t(k) % names.size()];
        if (k >= int(names.size()))
            album.name += " " + std::to_string(k / int(names.size()) + 1);
        photos.albums.push_back(std::move(album));
    }
    // Photo numbers continue after every photo already at the top level or in any album.
    std::size_t existing = photos.top.size();
    for (const SimAlbum &album : photos.albums)
        existing += album.photos.size();
    for (int i = 0; i < count; ++i) {
        char number[16];
        // Zero-padded to four digits: the first photo of an empty group is "Photo 0001" in
        // img0001.jpg, with id 1000001.
        std::snprintf(number, sizeof number, "%04d", int(existing) + i + 1);
        SimPhoto photo;
        photo.id = std::to_string(1000001 + existing + std::size_t(i));
        photo.title = std::string("Photo ") + number;
        photo.file = std::string("img") + number + ".jpg";
        photo.size = size;
        photo.seed = mixSeed(seed, group.name + "/photo/" + photo.id);
        // Every fourth photo is marked original.
        photo.original = i % 4 == 3;
        // Photos are dealt round-robin over the new albums and the top level: with 2 albums,
        // photos 0, 1, 2 and 3 go to album one, album two, the top, then album one.
        const int slot = i % (albums + 1);
        if (slot == albums)
            photos.top.push_back(std::move(photo));
        else
            photos.albums[firstAlbum + std::size_t(slot)].photos.push_back(std::move(photo));
    }
}

std::optional<GeneratorRecipe> parseGeneratorRecipe(const std::string &text, QString *error)
{
    GeneratorRecipe recipe;
    // Every error is prefixed with the option name and returns nullopt.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("--generate: ") + why;
        return std::nullopt;
    };
    // Keys map to the fields they set, so one loop handles every key. A key given twice keeps its
    // last value, and fields left unnamed keep their GeneratorRecipe values.
    std::map<std::string, int *> ints = {
        {"groups", &recipe.groups}, {"messages", &recipe.messages}, {"added", &recipe.added}, {"deleted", &recipe.deletedPercent},
        {"replies", &recipe.replyPercent}, {"size", &recipe.bodySize}, {"files", &recipe.files},
        {"regional", &recipe.regional}, {"adult", &recipe.adult}, {"membersonly", &recipe.membersOnly},
        {"filedepth", &recipe.fileDepth}, {"sessionpages", &recipe.sessionPages}, {"photos", &recipe.photos},
        {"albums", &recipe.albums}};
    std::map<std::string, std::uint64_t *> sizes = {
        {"seed", &recipe.seed}, {"filesize", &recipe.fileSize}, {"bigfile", &recipe.bigFile},
        {"photosize", &recipe.photoSize}};
    std::map<std::string, std::string *> texts = {
        {"name", &recipe.name}, {"user", &recipe.user}, {"password", &recipe.password},
        {"photosite", &recipe.photoSite}};
    // Items are comma-separated key=value pairs; empty items are skipped and both sides are
    // trimmed.
    for (const QString &item : QString::fromStdString(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // eq <= 0 rejects both an item with no '=' and one that starts with it, which would be an
        // empty key.
        if (eq <= 0)
            return fail(QStringLiteral("\"%1\" is not key=value").arg(item));
        const std::string key = toLower(item.left(eq).trimmed().toStdString());
        const std::string value = item.mid(eq + 1).trimmed().toStdString();
        if (ints.count(key)) {
            bool ok = false;
            const int v = QString::fromStdString(value).toInt(&ok);
            // Counts must be whole and not negative.
            if (!ok || v < 0)
                return fail(QStringLiteral("%1 needs a number, not \"%2\"").arg(QString::fromStdString(key), QString::fromStdString(value)));
            *ints[key] = v;
        } else if (sizes.count(key)) {
            // Sizes accept the k, m and g suffixes of parseSize.
            const auto v = parseSize(value);
            if (!v)
                return fail(QStringLiteral("%1 needs a number, not \"%2\"").arg(QString::fromStdString(key), QString::fromStdString(value)));
            *sizes[key] = *v;
        } else if (key == "pager") {
            if (value != "&" && value != ";")
                return fail(QStringLiteral("pager is \"&\" or \";\""));
            recipe.pagerSeparator = value[0];
        } else if (texts.count(key)) {
            if (value.empty())
                return fail(QStringLiteral("%1 must not be empty").arg(QString::fromStdString(key)));
            *texts[key] = value;
        } else {
            return fail(QStringLiteral("unknown key \"%1\"").arg(QString::fromStdString(key)));
        }
    }
    // Checked after all items, so the bounds apply whatever order the keys came in.
    if (recipe.deletedPercent > 90 || recipe.replyPercent > 100)
        return fail(QStringLiteral("deleted is at most 90 and replies at most 100"));
    static const std::array<const char *, 4> sites = {"current", "browse", "oldest", "cycle"};
    // photosite must be one of the four names; cycle is resolved per group in generate.
    if (std::find(sites.begin(), sites.end(), recipe.photoSite) == sites.end())
        return fail(QStringLiteral("photosite is current, browse, oldest or cycle"));
    return recipe;
}

SimData generate(const GeneratorRecipe &recipe)
{
    static const std::array<const char *, 4> prefixes = {"uk.", "de.", "espanol.", "fr."};
    static const std::array<std::string, 3> sites = {"current", "browse", "oldest"};
    SimData data;
    std::vector<std::string> names;
    // Groups are named by the recipe name plus 1 up to groups, so name "sim" gives sim1, sim2 and
    // so on.
    for (int i = 1; i <= recipe.groups; ++i)
        names.push_back(recipe.name + std::to_string(i));
    // The single user's third field is the list of every group name.
    SimUser user{recipe.user, recipe.password, names};
    for (int i = 0; i < recipe.groups; ++i) {
        SimGroup group;
        group.name = names[std::size_t(i)];
        group.title = "Simulated group " + std::to_string(i + 1);
        group.description = "A generated group with " + std::to_string(recipe.messages) + " messages.";
        // Flags go by index: the first regional groups get a prefix from the four in turn, the
        // next membersOnly groups are members-only, and the last adult groups are adult. With 5
        // groups, regional 1, membersonly 2 and adult 1, group 0 gets "uk.", groups 1 and 2 are
        // members-only, and group 4 is adult.
        if (i < recipe.regional)
            group.prefix = prefixes[std::size_t(i) % prefixes.size()];
        group.membersOnly = i >= recipe.regional && i < recipe.regional + recipe.membersOnly;
        group.adult = i >= recipe.groups - recipe.adult;
        std::vector<std::string> others;
        for (const std::string &n : names)
            if (n != group.name)
                others.push_back(toLower(n));
        // The group index salts the recipe seed; generateMessages then salts it again with the
        // name.
        const std::uint64_t groupSeed = mixSeed(recipe.seed, std::to_string(i));
        generateMessages(group, recipe.messages, groupSeed, recipe, others);
        generateFiles(group, recipe.files, recipe.fileSize, groupSeed, recipe.fileDepth);
        // cycle walks current, browse and oldest by group index.
        const std::string site = recipe.photoSite == "cycle" ? sites[std::size_t(i) % sites.size()] : recipe.photoSite;
        group.photos.generation = site == "browse" ? PhotoGeneration::Browse
            : site == "oldest"                     ? PhotoGeneration::Oldest
                                                   : PhotoGeneration::Current;
        if (recipe.photos > 0)
            generatePhotos(group, recipe.photos, recipe.albums, recipe.photoSize, groupSeed);
        if (i == 0 && recipe.bigFile > 0)
            group.files.push_back(SimFile{"/Big/bigfile.bin", recipe.bigFile, mixSeed(groupSeed, "big"), false, {}, {}});
        // Drawn from a seed of their own, so the rest is the same with or without them.
        if (recipe.added > 0)
            generateMessages(group, recipe.added, mixSeed(groupSeed, "added"), recipe, others);
        data.groups.push_back(std::move(group));
    }
    data.users.push_back(std::move(user));
    data.pagerSeparator = recipe.pagerSeparator;
    data.sessionPages = recipe.sessionPages;
    return data;
}

} // namespace brindle::groupsim
