/*
 * Turns a JSON fixture into SimData. readData checks the top-level keys and reads every group with
 * its messages, files, links, attachments, photos, info and generated content, then users, fault
 * rules and service settings. The readers check as they go and throw FixtureError with a location
 * path such as "groups[1].files[0]"; only loadFixture catches it and returns the text instead.
 * Faults attached to single files and attachments are gathered while groups are read and appended
 * after the top-level faults, so a top-level rule that matches the same address is taken first.
 */
#include "groupsim/fixture_loader.h"

#include "groupsim/data_generator.h"
#include "groupsim/file_store.h"
#include "groupsim/group_pages.h"
#include "groupsim/info_fixture.h"
#include "groupsim/message_builder.h"
#include "groupsim/sim_http.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <map>
#include <set>

namespace brindle::groupsim {

namespace {

// Thrown inside the loader only; loadFixture turns it into the error text.
struct FixtureError {
    QString text;
};

// Joins location and message with ": ", e.g. "groups[0].messages[3]: message numbers start at 1".
[[noreturn]] void fail(const QString &where, const QString &what)
{
    throw FixtureError{where + QStringLiteral(": ") + what};
}

// Stops at the first key outside allowed; keys compare case-sensitively.
void checkKeys(const QJsonObject &o, const QSet<QString> &allowed, const QString &where)
{
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!allowed.contains(it.key()))
            fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
}

// An absent key yields fallback. A present value that is not a string is an error, so "subject": 5
// fails instead of reading as empty.
std::string text(const QJsonObject &o, const char *key, const QString &where, const std::string &fallback = {})
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isString())
        fail(where, QStringLiteral("\"%1\" must be text").arg(QLatin1String(key)));
    return v.toString().toStdString();
}

bool flag(const QJsonObject &o, const char *key, const QString &where, bool fallback = false)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isBool())
        fail(where, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
    return v.toBool();
}

// Accepts only numbers of 0 or more and truncates fractions, so 2.9 reads as 2. Callers that need
// at least 1 check that themselves.
long long numberOf(const QJsonObject &o, const char *key, const QString &where, long long fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble() || v.toDouble() < 0)
        fail(where, QStringLiteral("\"%1\" must be a number of at least 0").arg(QLatin1String(key)));
    return static_cast<long long>(v.toDouble());
}

// An absent list reads as empty, so every list section is optional.
QJsonArray array(const QJsonObject &o, const char *key, const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        fail(where, QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    return v.toArray();
}

QJsonObject object(const QJsonValue &v, const QString &where)
{
    if (!v.isObject())
        fail(where, QStringLiteral("expected an object"));
    return v.toObject();
}

BodyEncoding encodingFrom(const std::string &name, const QString &where)
{
    static const std::map<std::string, BodyEncoding> names = {
        {"7bit", BodyEncoding::SevenBit}, {"8bit", BodyEncoding::EightBit},
        {"quoted-printable", BodyEncoding::QuotedPrintable}, {"base64", BodyEncoding::Base64}};
    // Encoding names compare without regard to case, so "Base64" is accepted.
    const auto it = names.find(toLower(name));
    if (it == names.end())
        fail(where, QStringLiteral("unknown encoding \"%1\"").arg(QString::fromStdString(name)));
    return it->second;
}

void readFrom(const std::string &from, MessageDraft &draft)
{
    const std::size_t lt = from.find('<');
    const std::size_t gt = from.rfind('>');
    if (lt == std::string::npos || gt == std::string::npos || gt < lt) {
        draft.fromEmail = from;
        return;
    }
    draft.fromEmail = from.substr(lt + 1, gt - lt - 1);
    std::string name = from.substr(0, lt);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    draft.fromName = name;
}

AttachmentDraft readAttachment(const QJsonObject &o, const QString &where)
{
    checkKeys(o, {"name", "type", "text", "base64"}, where);
    AttachmentDraft a;
    a.name = text(o, "name", where);
    if (a.name.empty())
        fail(where, QStringLiteral("an attachment needs a \"name\""));
    a.mimeType = text(o, "type", where);
    // When both "base64" and "text" are present, "base64" is used and decoded to bytes.
    if (o.contains(QStringLiteral("base64")))
        a.content = QByteArray::fromBase64(QByteArray::fromStdString(text(o, "base64", where))).toStdString();
    else
        a.content = text(o, "text", where);
    return a;
}

// What a later reply needs from a message: its id, its references and its subject.
struct ThreadInfo {
    std::string messageId;
    std::vector<std::string> references;
    std::string subject;
};

SimMessage readMessage(const QJsonObject &o, int number, const std::string &group,
                       std::map<int, ThreadInfo> &threads, const QString &where)
{
    checkKeys(o, {"number", "raw", "from", "subject", "date", "body", "html", "charset", "encoding", "replyTo",
                  "attachments", "footer", "messageId"}, where);
    // A "raw" message is taken as it stands. Its other keys are checked but ignored, and it never
    // enters threads, so no later "replyTo" can name it.
    if (o.contains(QStringLiteral("raw")))
        return messageFromRaw(number, text(o, "raw", where));
    MessageDraft draft;
    draft.number = number;
    draft.group = group;
    readFrom(text(o, "from", where, "member@example.com"), draft);
    draft.subject = text(o, "subject", where, "(no subject)");
    const std::string date = text(o, "date", where, "2004-01-05T10:23:00-08:00");
    // Qt::ISODate needs a date and a time; the default applies only when "date" is absent.
    draft.date = QDateTime::fromString(QString::fromStdString(date), Qt::ISODate);
    if (!draft.date.isValid())
        fail(where, QStringLiteral("\"date\" must be an ISO 8601 date and time, not \"%1\"").arg(QString::fromStdString(date)));
    draft.body = text(o, "body", where);
    draft.htmlBody = text(o, "html", where);
    draft.charset = text(o, "charset", where, "utf-8");
    draft.encoding = encodingFrom(text(o, "encoding", where, "8bit"), where);
    draft.listFooter = flag(o, "footer", where, true);
    draft.messageId = text(o, "messageId", where);
    // threads holds only messages read earlier in this group, so replyTo must point back. The
    // reply's references are the parent's references plus the parent's id. Without its own subject
    // the reply takes the parent's with one "Re: ": "Hi" becomes "Re: Hi", and "Re: Hi" stays as
    // it is.
    if (o.contains(QStringLiteral("replyTo"))) {
        const int parent = int(numberOf(o, "replyTo", where, 0));
        const auto it = threads.find(parent);
        if (it == threads.end())
            fail(where, QStringLiteral("\"replyTo\" %1 names no earlier message of the group").arg(parent));
        draft.references = it->second.references;
        draft.references.push_back(it->second.messageId);
        if (!o.contains(QStringLiteral("subject")))
            draft.subject = startsWith(it->second.subject, "Re: ") ? it->second.subject : "Re: " + it->second.subject;
    }
    const QJsonArray attachments = array(o, "attachments", where);
    for (int i = 0; i < attachments.size(); ++i) {
        const QString at = where + QStringLiteral(".attachments[%1]").arg(i);
        draft.attachments.push_back(readAttachment(object(attachments[i], at), at));
    }
    // The generated id uses the part of the sender's address after "@". With no "@", find gives
    // npos and npos + 1 wraps to 0, so the whole address is used.
    if (draft.messageId.empty())
        draft.messageId = messageIdFor(group, number, draft.fromEmail.substr(draft.fromEmail.find('@') + 1));
    // This is recorded with the final id, references and subject, so later replies inherit exactly
    // these.
    threads[number] = ThreadInfo{draft.messageId, draft.references, draft.subject};
    return buildMessage(draft);
}

void readMessages(const QJsonArray &items, SimGroup &group, const QString &where)
{
    // threads is per group, so replyTo cannot reach into another group.
    std::map<int, ThreadInfo> threads;
    // Numbers run on from the previous message and skip deleted ones: with deleted {2, 3} and no
    // explicit numbers, three messages get 1, 4 and 5. An explicit "number" restarts the count, so
    // after 10 the next is 11. A number already used or deleted is an error.
    int next = 1;
    for (int i = 0; i < items.size(); ++i) {
        const QString at = where + QStringLiteral(".messages[%1]").arg(i);
        const QJsonObject o = object(items[i], at);
        while (group.deleted.count(next))
            ++next;
        const int number = int(numberOf(o, "number", at, next));
        if (number < 1)
            fail(at, QStringLiteral("message numbers start at 1"));
        if (group.messages.count(number) || group.deleted.count(number))
            fail(at, QStringLiteral("message number %1 is already used or deleted").arg(number));
        group.messages.emplace(number, readMessage(o, number, group.name, threads, at));
        next = number + 1;
    }
}

// A fault of one file: the rule's fields without "match", which the file's address gives.
void readFileFault(const QJsonObject &o, const std::string &address, std::vector<FaultRule> &faults, const QString &where)
{
    if (!o.contains(QStringLiteral("fault")))
        return;
    QJsonObject rule = object(o.value(QStringLiteral("fault")), where + QStringLiteral(".fault"));
    if (rule.contains(QStringLiteral("match")))
        fail(where + QStringLiteral(".fault"), QStringLiteral("the file gives the address; no \"match\""));
    // The rule's match is filled in with the file's address, and faultRuleFromJson then applies
    // the same checks as for top-level rules. Its error text is reported under this file's
    // location.
    rule.insert(QStringLiteral("match"), QString::fromStdString(address));
    QString error;
    const auto parsed = faultRuleFromJson(rule, &error);
    if (!parsed)
        fail(where + QStringLiteral(".fault"), error);
    faults.push_back(*parsed);
}

// The bytes of a file or attachment: "text", or "size" bytes generated from "seed".
void readContent(const QJsonObject &o, SimFile &file, const std::string &salt, const QString &where)
{
    // hasText follows the key, not the value, so "text": "" makes an empty text file rather than a
    // generated one.
    file.hasText = o.contains(QStringLiteral("text"));
    file.text = text(o, "text", where);
    file.generatedSize = std::uint64_t(numberOf(o, "size", where, 0));
    file.seed = std::uint64_t(numberOf(o, "seed", where, 0));
    // A seed of 0, or none, is derived from the salt (group name plus path or attachment id), so
    // each file's bytes differ yet repeat from run to run.
    if (!file.seed)
        file.seed = mixSeed(7, salt);
}

void readFiles(const QJsonArray &items, SimGroup &group, std::vector<FaultRule> &faults, const QString &where)
{
    for (int i = 0; i < items.size(); ++i) {
        const QString at = where + QStringLiteral(".files[%1]").arg(i);
        const QJsonObject o = object(items[i], at);
        checkKeys(o, {"path", "names", "size", "seed", "text", "fault"}, at);
        SimFile file;
        // "names" lets a name contain "/", which "path" cannot express. path is still joined with
        // "/", so names ["a/b", "c"] give path "/a/b/c" while names keeps two entries.
        if (o.contains(QStringLiteral("names"))) {
            for (const QJsonValue &name : array(o, "names", at)) {
                if (!name.isString() || name.toString().isEmpty())
                    fail(at, QStringLiteral("\"names\" holds names that are not empty"));
                file.names.push_back(name.toString().toStdString());
                file.path += "/" + file.names.back();
            }
            if (file.names.empty())
                fail(at, QStringLiteral("\"names\" names at least the file"));
        } else {
            file.path = text(o, "path", at);
            // "/Docs/readme.txt" passes; "Docs" and "/Docs/" fail.
            if (!startsWith(file.path, "/") || endsWith(file.path, "/"))
                fail(at, QStringLiteral("\"path\" must start with \"/\" and name a file"));
        }
        readContent(o, file, group.name + file.path, at);
        // The fault address is taken before file is moved into the group.
        readFileFault(o, fileStoreAddress(group, file), faults, at);
        group.files.push_back(std::move(file));
    }
}

void readExtraLinks(const QJsonArray &items, SimGroup &group, const QString &where)
{
    for (int i = 0; i < items.size(); ++i) {
        const QString at = where + QStringLiteral(".extraLinks[%1]").arg(i);
        const QJsonObject o = object(items[i], at);
        checkKeys(o, {"in", "to"}, at);
        SimExtraLink link{text(o, "in", at), text(o, "to", at)};
        // "in" must be a folder, so "/" and "/A/" pass and "/A" fails.
        if (!startsWith(link.in, "/") || !endsWith(link.in, "/") || !startsWith(link.to, "/"))
            fail(at, QStringLiteral("\"in\" is a folder (\"/\" or \"/A/\"), \"to\" a folder or file of the group"));
        group.extraLinks.push_back(std::move(link));
    }
}

// Attachments get ids in the order they are read: 5001, 5002, ... in each group.
std::vector<SimAttachment> readAttachments(const QJsonArray &items, SimGroup &group, int &nextId,
                                           std::vector<FaultRule> &faults, const QString &where)
{
    std::vector<SimAttachment> list;
    for (int i = 0; i < items.size(); ++i) {
        const QString at = where + QStringLiteral("[%1]").arg(i);
        const QJsonObject o = object(items[i], at);
        checkKeys(o, {"name", "caption", "size", "seed", "text", "noPicture", "fault"}, at);
        SimAttachment a;
        // The caller shares nextId across the top-level list and every folder: two top-level
        // attachments take 5001 and 5002, and a folder's first takes 5003.
        a.id = nextId++;
        a.file.path = text(o, "name", at);
        if (a.file.path.empty())
            fail(at, QStringLiteral("an attachment needs a \"name\""));
        a.caption = text(o, "caption", at, a.file.path);
        a.noPicture = flag(o, "noPicture", at);
        readContent(o, a.file, group.name + "/attachment/" + std::to_string(a.id), at);
        readFileFault(o, pictureAddress(group, a), faults, at);
        list.push_back(std::move(a));
    }
    return list;
}

void readAttachmentSection(const QJsonObject &o, SimGroup &group, std::vector<FaultRule> &faults, const QString &where)
{
    // When the key is absent, the group's current value is the default.
    group.attachmentsPerPage = int(numberOf(o, "attachmentsPerPage", where, group.attachmentsPerPage));
    if (group.attachmentsPerPage < 1)
        fail(where, QStringLiteral("\"attachmentsPerPage\" is at least 1"));
    int nextId = 5001;
    group.attachments = readAttachments(array(o, "attachments", where), group, nextId, faults,
                                        where + QStringLiteral(".attachments"));
    const QJsonArray folders = array(o, "attachmentFolders", where);
    for (int i = 0; i < folders.size(); ++i) {
        const QString at = where + QStringLiteral(".attachmentFolders[%1]").arg(i);
        const QJsonObject f = object(folders[i], at);
        checkKeys(f, {"name", "attachments"}, at);
        SimAttachmentFolder folder;
        // Folder ids follow list order from 1001.
        folder.id = 1001 + i;
        folder.name = text(f, "name", at);
        if (folder.name.empty())
            fail(at, QStringLiteral("a folder needs a \"name\""));
        folder.attachments = readAttachments(array(f, "attachments", at), group, nextId, faults,
                                             at + QStringLiteral(".attachments"));
        group.attachmentFolders.push_back(std::move(folder));
    }
}

// readGroup calls this after the group's own messages and files, so generated messages are
// numbered after the last message given, and generated files are appended.
void readGenerated(const QJsonObject &o, SimGroup &group, const std::vector<std::string> &others, const QString &where)
{
    checkKeys(o, {"messages", "seed", "deleted", "replies", "size", "files", "fileSize"}, where);
    // Only deletedPercent, replyPercent and bodySize come from the fixture; the rest of the recipe
    // keeps its defaults.
    GeneratorRecipe style;
    style.deletedPercent = int(numberOf(o, "deleted", where, style.deletedPercent));
    style.replyPercent = int(numberOf(o, "replies", where, style.replyPercent));
    style.bodySize = int(numberOf(o, "size", where, style.bodySize));
    const std::uint64_t seed = std::uint64_t(numberOf(o, "seed", where, 1));
    generateMessages(group, int(numberOf(o, "messages", where, 0)), seed, style, others);
    // One seed drives both messages and files. The file size defaults to 4096 here, not to the
    // recipe's value, and files use depth 0.
    generateFiles(group, int(numberOf(o, "files", where, 0)), std::uint64_t(numberOf(o, "fileSize", where, 4096)), seed);
}

PhotoFault photoFaultFrom(const std::string &name, const QString &where)
{
    static const std::map<std::string, PhotoFault> names = {
        {"none", PhotoFault::None}, {"missing", PhotoFault::Missing}, {"forbidden", PhotoFault::Forbidden},
        {"unmatched", PhotoFault::Unmatched}, {"imageless", PhotoFault::Imageless}};
    // Names are matched exactly as given, so "Missing" is rejected, unlike encoding names.
    const auto it = names.find(name);
    if (it == names.end())
        fail(where, QStringLiteral("\"fault\" is none, missing, forbidden, unmatched or imageless"));
    return it->second;
}

SimPhoto readPhoto(const QJsonObject &o, const SimGroup &group, int number, const QString &where)
{
    checkKeys(o, {"id", "title", "file", "size", "seed", "original", "fault"}, where);
    SimPhoto photo;
    // The default id is 1000000 plus the photo's running number, counted through the top list and
    // then each album, so the first photo gets 1000001. Every id must be exactly seven digits.
    photo.id = text(o, "id", where, std::to_string(1000000 + number));
    if (photo.id.size() != 7 || photo.id.find_first_not_of("0123456789") != std::string::npos)
        fail(where, QStringLiteral("a photo's \"id\" is seven digits"));
    photo.file = text(o, "file", where);
    if (photo.file.empty())
        fail(where, QStringLiteral("a photo needs a \"file\""));
    photo.title = text(o, "title", where, photo.file);
    photo.size = std::uint64_t(numberOf(o, "size", where, 4096));
    photo.seed = std::uint64_t(numberOf(o, "seed", where, 0));
    if (!photo.seed)
        photo.seed = mixSeed(7, group.name + "/photo/" + photo.id);
    photo.original = flag(o, "original", where);
    photo.fault = photoFaultFrom(text(o, "fault", where, "none"), where);
    return photo;
}

std::vector<SimPhoto> readPhotoList(const QJsonArray &items, const SimGroup &group, int &number, const QString &where)
{
    std::vector<SimPhoto> photos;
    for (int i = 0; i < items.size(); ++i) {
        const QString at = where + QStringLiteral("[%1]").arg(i);
        photos.push_back(readPhoto(object(items[i], at), group, ++number, at));
    }
    return photos;
}

void checkPhotoIds(const SimPhotos &photos, const QString &where)
{
    std::set<std::string> ids;
    auto check = [&](const SimPhoto &photo) {
        if (!ids.insert(photo.id).second)
            fail(where, QStringLiteral("photo id %1 is used twice").arg(QString::fromStdString(photo.id)));
    };
    std::for_each(photos.top.begin(), photos.top.end(), check);
    for (const SimAlbum &album : photos.albums)
        std::for_each(album.photos.begin(), album.photos.end(), check);
}

void readPhotos(const QJsonObject &o, SimGroup &group, const QString &where)
{
    checkKeys(o, {"site", "top", "albums", "generate"}, where);
    SimPhotos &photos = group.photos;
    const std::string site = text(o, "site", where, "current");
    // Only these three sites are accepted here; the generator's "cycle" is not.
    if (site == "current")
        photos.generation = PhotoGeneration::Current;
    else if (site == "browse")
        photos.generation = PhotoGeneration::Browse;
    else if (site == "oldest")
        photos.generation = PhotoGeneration::Oldest;
    else
        fail(where, QStringLiteral("\"site\" is current, browse or oldest"));
    // number runs across the top list and all albums, so default ids do not repeat.
    int number = 0;
    photos.top = readPhotoList(array(o, "top", where), group, number, where + QStringLiteral(".top"));
    const QJsonArray albums = array(o, "albums", where);
    for (int i = 0; i < albums.size(); ++i) {
        const QString at = where + QStringLiteral(".albums[%1]").arg(i);
        const QJsonObject a = object(albums[i], at);
        checkKeys(a, {"name", "photos"}, at);
        SimAlbum album;
        // Album ids follow list order from 1201.
        album.id = std::to_string(1201 + i);
        album.name = text(a, "name", at);
        album.photos = readPhotoList(array(a, "photos", at), group, number, at + QStringLiteral(".photos"));
        photos.albums.push_back(std::move(album));
    }
    if (o.contains(QStringLiteral("generate"))) {
        const QString at = where + QStringLiteral(".generate");
        const QJsonObject g = object(o.value(QStringLiteral("generate")), at);
        checkKeys(g, {"photos", "albums", "size", "seed"}, at);
        // Generated photos are added after the explicit ones, and the duplicate check below covers
        // both.
        generatePhotos(group, int(numberOf(g, "photos", at, 0)), int(numberOf(g, "albums", at, 3)),
                       std::uint64_t(numberOf(g, "size", at, 48 * 1024)), std::uint64_t(numberOf(g, "seed", at, 1)));
    }
    checkPhotoIds(photos, where);
}

SimGroup readGroup(const QJsonObject &o, const std::vector<std::string> &allNames, std::vector<FaultRule> &faults,
                   const QString &where)
{
    checkKeys(o, {"name", "title", "description", "prefix", "adult", "membersOnly", "authMode", "deleted", "messages",
                  "files", "extraLinks", "attachments", "attachmentFolders", "attachmentsPerPage", "generate", "photos", "info"}, where);
    SimGroup group;
    group.name = text(o, "name", where);
    // A name such as "My Group" or "a.b" is rejected.
    if (group.name.empty() || group.name.find_first_of("/?#. ") != std::string::npos)
        fail(where, QStringLiteral("a group needs a \"name\" without \"/\", \"?\", \"#\", \".\" or blanks"));
    group.title = text(o, "title", where, group.name);
    group.description = text(o, "description", where);
    // The prefix is lower-cased and made to end with a dot: "Lists" becomes "lists.", and an empty
    // prefix stays empty.
    group.prefix = toLower(text(o, "prefix", where));
    if (!group.prefix.empty() && group.prefix.back() != '.')
        group.prefix += '.';
    group.adult = flag(o, "adult", where);
    group.membersOnly = flag(o, "membersOnly", where);
    const std::string mode = text(o, "authMode", where, "page");
    if (mode != "page" && mode != "redirect")
        fail(where, QStringLiteral("\"authMode\" is \"page\" or \"redirect\""));
    group.authMode = mode == "page" ? AuthMode::Page : AuthMode::Redirect;
    // Deleted numbers are read before messages, so automatic numbering skips them and an explicit
    // number among them fails.
    for (const QJsonValue &n : array(o, "deleted", where)) {
        if (!n.isDouble() || n.toDouble() < 1)
            fail(where, QStringLiteral("\"deleted\" holds message numbers"));
        group.deleted.insert(n.toInt());
    }
    readMessages(array(o, "messages", where), group, where);
    readFiles(array(o, "files", where), group, faults, where);
    readExtraLinks(array(o, "extraLinks", where), group, where);
    readAttachmentSection(o, group, faults, where);
    if (o.contains(QStringLiteral("photos")))
        readPhotos(object(o.value(QStringLiteral("photos")), where + QStringLiteral(".photos")), group,
                   where + QStringLiteral(".photos"));
    if (o.contains(QStringLiteral("info"))) {
        const QString at = where + QStringLiteral(".info");
        // readInfoFixture returns its own message, which is thrown unchanged, without fail's ": "
        // join.
        if (const QString problem = readInfoFixture(object(o.value(QStringLiteral("info")), at), group.info, at);
            !problem.isEmpty())
            throw FixtureError{problem};
    }
    if (o.contains(QStringLiteral("generate"))) {
        // The other groups' names, lower-cased, with this group left out whatever its case, for
        // generated bodies to mention.
        std::vector<std::string> others;
        for (const std::string &name : allNames)
            if (toLower(name) != toLower(group.name))
                others.push_back(toLower(name));
        readGenerated(object(o.value(QStringLiteral("generate")), where + QStringLiteral(".generate")), group, others,
                      where + QStringLiteral(".generate"));
    }
    return group;
}

SimUser readUser(const QJsonObject &o, const QString &where)
{
    checkKeys(o, {"name", "password", "groups"}, where);
    SimUser user;
    user.name = text(o, "name", where);
    user.password = text(o, "password", where);
    if (user.name.empty() || user.password.empty())
        fail(where, QStringLiteral("a user needs a \"name\" and a \"password\""));
    for (const QJsonValue &g : array(o, "groups", where))
        user.groups.push_back(g.toString().toStdString());
    return user;
}

void readServiceSettings(const QJsonObject &root, SimData &data)
{
    // Only the strings "&" and ";" pass; a value that is not a string reads as empty and fails.
    const QJsonValue pager = root.value(QStringLiteral("myGroupsPager"));
    if (!pager.isUndefined()) {
        const QString separator = pager.toString();
        if (separator != QLatin1String("&") && separator != QLatin1String(";"))
            fail(QStringLiteral("myGroupsPager"), QStringLiteral("must be \"&\" or \";\""));
        data.pagerSeparator = separator == QLatin1String(";") ? ';' : '&';
    }
    const QJsonValue pages = root.value(QStringLiteral("sessionPages"));
    if (!pages.isUndefined()) {
        // The value must be a whole number: 2.5 fails because its int conversion differs from it.
        if (!pages.isDouble() || pages.toDouble() < 0 || pages.toDouble() != double(pages.toInt()))
            fail(QStringLiteral("sessionPages"), QStringLiteral("must be a number of 0 or more"));
        data.sessionPages = pages.toInt();
    }
}

SimData readData(const QJsonObject &root)
{
    checkKeys(root, {"users", "groups", "faults", "updateInfo", "myGroupsPager", "sessionPages", "comment"}, QStringLiteral("fixture"));
    SimData data;
    // All names are collected before any group is read, so generated messages can mention groups
    // that come later. An item that is not an object gives an empty name here and fails when its
    // group is read.
    const QJsonArray groups = array(root, "groups", QStringLiteral("fixture"));
    std::vector<std::string> names;
    for (const QJsonValue &g : groups)
        names.push_back(g.toObject().value(QStringLiteral("name")).toString().toStdString());
    std::vector<FaultRule> fileFaults;
    for (int i = 0; i < groups.size(); ++i) {
        const QString where = QStringLiteral("groups[%1]").arg(i);
        SimGroup group = readGroup(object(groups[i], where), names, fileFaults, where);
        // data.group looks only at groups already pushed, so the second of two groups with the
        // same name is the one reported.
        if (data.group(group.name))
            fail(where, QStringLiteral("group \"%1\" appears twice").arg(QString::fromStdString(group.name)));
        data.groups.push_back(std::move(group));
    }
    const QJsonArray users = array(root, "users", QStringLiteral("fixture"));
    for (int i = 0; i < users.size(); ++i) {
        const QString where = QStringLiteral("users[%1]").arg(i);
        data.users.push_back(readUser(object(users[i], where), where));
    }
    QString error;
    // A missing "faults" becomes an empty array, because faultRulesFromJson treats any other value
    // that is not an array as one item, and that item fails the object check.
    const auto faults = faultRulesFromJson(root.value(QStringLiteral("faults")).isUndefined()
                                               ? QJsonValue(QJsonArray()) : root.value(QStringLiteral("faults")),
                                           &error);
    if (!faults)
        fail(QStringLiteral("faults"), error);
    data.faults = *faults;
    // File and attachment faults go after the top-level ones, in the order their groups were read.
    data.faults.insert(data.faults.end(), fileFaults.begin(), fileFaults.end());
    if (root.contains(QStringLiteral("updateInfo")))
        data.updateInfo = text(root, "updateInfo", QStringLiteral("fixture"));
    readServiceSettings(root, data);
    return data;
}

} // namespace

std::optional<SimData> loadFixture(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Valid JSON whose top level is not an object is refused too.
    if (doc.isNull() || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("fixture is not a JSON object: %1 at offset %2")
                         .arg(parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    // Only FixtureError is caught; any other exception passes to the caller.
    try {
        return readData(doc.object());
    } catch (const FixtureError &e) {
        if (error)
            *error = e.text;
        return std::nullopt;
    }
}

std::optional<SimData> loadFixtureFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The whole file is read into memory and parsed in one step.
    return loadFixture(file.readAll(), error);
}

} // namespace brindle::groupsim
