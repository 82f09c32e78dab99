/*
 * Reads and edits a group's ":"-separated profile string, kept as a value under the user's group
 * list key in the settings registry. The pure string functions apply the mark and last-message
 * rules. setGroupMark and storeLastMessage feed those functions through changeProfile, which reads
 * and rewrites the value inside one registry modify call.
 */
#include "settings/store/group_profile.h"

#include "platform/registry/registry.h"
#include "settings/store/settings_store.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

namespace brindle {

namespace {

struct MarkLetters {
    QLatin1Char on;
    QLatin1Char off;
};

MarkLetters lettersOf(GroupMark mark)
{
    // Tick uses C and U as its on and off letters; Favourite uses F and N.
    return mark == GroupMark::Tick ? MarkLetters{QLatin1Char('C'), QLatin1Char('U')}
                                   : MarkLetters{QLatin1Char('F'), QLatin1Char('N')};
}

bool holds(const QString &item, QLatin1Char letter)
{
    return item.contains(letter, Qt::CaseInsensitive);
}

QString keyOf(const QString &user)
{
    return resolveSettingKey(groupListKey(user));
}

// Rewrites the group's string value with change, in one transaction. change gets
// the current text (empty when missing) and returns the new one, or nothing.
bool changeProfile(const QString &user, const QString &group, const std::function<std::optional<QString>(const QString &)> &change)
{
    return settingsRegistry().modify(keyOf(user), group, [&](const std::optional<RegistryValue> &current) -> std::optional<RegistryValue> {
        // A missing value, or one that is not a string, is handed to change as empty text.
        const QString text = current ? current->toString().value_or(QString()) : QString();
        const auto next = change(text);
        // When change returns nothing, modify receives nullopt.
        return next ? std::optional(RegistryValue::fromString(*next)) : std::nullopt;
    });
}

} // namespace

bool profileHasMark(const QString &profile, GroupMark mark)
{
    return holds(profile, lettersOf(mark).on);
}

QString profileWithMark(const QString &profile, GroupMark mark, bool on)
{
    const MarkLetters letters = lettersOf(mark);
    const QLatin1Char wanted = on ? letters.on : letters.off;
    const QLatin1Char opposite = on ? letters.off : letters.on;
    // An empty profile gives the letter alone with no leading ':'; any other input gives a result
    // starting with ':'.
    if (profile.isEmpty())
        return QString(wanted);
    QString result;
    bool hasWanted = false;
    // Worked example: ":C:N:A5" with Tick off splits into "", "C", "N" and "A5". The empty item
    // and "C" are dropped, giving ":N:A5", and then ":U" is added because no item held U.
    for (const QString &item : profile.split(QLatin1Char(':'))) {
        hasWanted = hasWanted || holds(item, wanted);
        // An item that holds the opposite letter anywhere is dropped as a whole.
        if (!item.isEmpty() && !holds(item, opposite))
            result += QLatin1Char(':') + item;
    }
    if (!hasWanted)
        result += QLatin1Char(':') + QString(wanted);
    return result;
}

QString profileWithLastMessage(const QString &profile, int lastMessage)
{
    if (profile.isEmpty() || lastMessage <= 0)
        return profile;
    const QString item = QLatin1Char('A') + QString::number(lastMessage);
    QString result;
    bool hadItem = false;
    for (const QString &part : profile.split(QLatin1Char(':'))) {
        // Every item holding A is replaced, so several such items all take the new number; "C:N"
        // with 1234 gives ":C:N:A1234".
        const bool isLast = holds(part, QLatin1Char('A'));
        hadItem = hadItem || isLast;
        if (!part.isEmpty())
            result += QLatin1Char(':') + (isLast ? item : part);
    }
    if (!hadItem)
        result += QLatin1Char(':') + item;
    return result;
}

int lastMessageInProfile(const QString &profile)
{
    QString found;
    for (const QString &item : profile.split(QLatin1Char(':'))) {
        if (holds(item, QLatin1Char('A')))
            found = item;
    }
    // mid(1) skips the item's first character, whatever it is, so "XA12" yields "A12" and fails
    // the digit test.
    const QString digits = found.mid(1);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return -1;
    bool ok = false;
    // The digit check rejects signs and spaces, and toInt's ok flag then catches numbers too large
    // for int.
    const int number = digits.toInt(&ok);
    return ok ? number : -1;
}

QString groupListKey(const QString &user)
{
    return QStringLiteral("Profiles\\") + user;
}

QString readGroupProfile(const QString &user, const QString &group)
{
    const auto stored = settingsRegistry().read(keyOf(user), group);
    return stored ? stored->toString().value_or(QString()) : QString();
}

bool writeGroupProfile(const QString &user, const QString &group, const QString &profile)
{
    return settingsRegistry().write(keyOf(user), group, RegistryValue::fromString(profile));
}

bool setGroupMark(const QString &user, const QString &group, GroupMark mark, bool on)
{
    return changeProfile(user, group, [&](const QString &profile) { return profileWithMark(profile, mark, on); });
}

bool storeLastMessage(const QString &user, const QString &group, int lastMessage)
{
    return changeProfile(user, group, [&](const QString &profile) -> std::optional<QString> {
        if (profile.isEmpty() || lastMessage <= 0)
            return std::nullopt;
        return profileWithLastMessage(profile, lastMessage);
    });
}

int readLastMessage(const QString &user, const QString &group)
{
    return lastMessageInProfile(readGroupProfile(user, group));
}

} // namespace brindle
