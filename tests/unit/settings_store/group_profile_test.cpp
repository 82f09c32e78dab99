#include "settings/store/group_profile.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;

// Setting a mark drops the old letter and appends the new one, so ":C:N:A12" becomes ":C:A12:F". A
// mark that already holds the wanted letter stays in place, as "C:N" becomes ":C:N". Empty pieces
// vanish, and a non-empty result always starts with a colon, while an empty profile gets a bare
// letter.
TEST(GroupProfileRules, SetGroupMark)
{
    const struct {
        const char *before;
        GroupMark mark;
        bool on;
        const char *after;
    } cases[] = {
        {":C:N", GroupMark::Favourite, true, ":C:F"},
        {":C:F", GroupMark::Tick, false, ":F:U"},
        {"", GroupMark::Tick, false, "U"},
        {"U", GroupMark::Favourite, false, ":U:N"},
        {"", GroupMark::Favourite, true, "F"},
        {"C:N", GroupMark::Tick, true, ":C:N"},
        {":C:N:A12", GroupMark::Favourite, true, ":C:A12:F"},
        {"::C::N:", GroupMark::Tick, false, ":N:U"},
        // Lower-case letters count as marks when read, so they are replaced too.
        {":c:n", GroupMark::Tick, false, ":n:U"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(profileWithMark(QString::fromLatin1(c.before), c.mark, c.on), QString::fromLatin1(c.after)) << c.before;
}

// Storing replaces every A piece in place, in either letter case, or appends one when none exists.
// An empty profile and numbers of zero or below leave the text exactly as it was, without even
// adding a leading colon.
TEST(GroupProfileRules, LastMessage)
{
    const struct {
        const char *before;
        int n;
        const char *after;
    } stores[] = {
        {"C:N", 57, ":C:N:A57"},
        {":C:N:A12", 57, ":C:N:A57"},
        {"", 57, ""},
        {"C:N", 0, "C:N"},
        {"C:N", -3, "C:N"},
        {":A1:C:a2", 9, ":A9:C:A9"},
    };
    for (const auto &c : stores)
        EXPECT_EQ(profileWithLastMessage(QString::fromLatin1(c.before), c.n), QString::fromLatin1(c.after)) << c.before;

    // Reading takes the last A piece and accepts only plain digits that fit. Leading zeros are
    // allowed ("A0012" gives 12), while a sign, a space, no digits or an overlong number gives -1.
    const struct {
        const char *profile;
        int last;
    } reads[] = {
        {":C:N:A57", 57}, {":C:N", -1}, {":C:N:Ax", -1}, {"", -1}, {":A5:C:A7", 7},
        {":C:A", -1}, {":C:A-5", -1}, {":C:A99999999999", -1}, {":C:A 5", -1}, {"A0012", 12},
    };
    for (const auto &r : reads)
        EXPECT_EQ(lastMessageInProfile(QString::fromLatin1(r.profile)), r.last) << r.profile;
}

TEST(GroupProfileRules, ReadMarks)
{
    EXPECT_TRUE(profileHasMark(QStringLiteral("C:N"), GroupMark::Tick));
    // A profile holding both u and c counts as ticked.
    EXPECT_TRUE(profileHasMark(QStringLiteral(":u:c"), GroupMark::Tick));
    EXPECT_FALSE(profileHasMark(QStringLiteral(":U:F"), GroupMark::Tick));
    EXPECT_TRUE(profileHasMark(QStringLiteral(":U:f"), GroupMark::Favourite));
    EXPECT_FALSE(profileHasMark(QStringLiteral(":C:N:A5"), GroupMark::Favourite));
    EXPECT_FALSE(profileHasMark(QString(), GroupMark::Tick));
}

// User and group names are matched regardless of letter case, as "KNITTERS" and "Joe" show.
TEST_F(SettingsTest, GroupProfilesInTheUsersList)
{
    const QString user = QStringLiteral("joe");
    // A group without a value: clearing the tick writes "U", then the favourite mark.
    ASSERT_TRUE(setGroupMark(user, QStringLiteral("Knitters"), GroupMark::Tick, false));
    EXPECT_EQ(readSetting(QStringLiteral("Profiles\\joe\\Knitters")), QStringLiteral("U"));
    setGroupMark(user, QStringLiteral("KNITTERS"), GroupMark::Favourite, false);
    EXPECT_EQ(readGroupProfile(QStringLiteral("Joe"), QStringLiteral("knitters")), QStringLiteral(":U:N"));

    // The last message is only recorded for a group that has a profile.
    EXPECT_TRUE(storeLastMessage(user, QStringLiteral("Unknown"), 57));
    EXPECT_FALSE(settingExists(QStringLiteral("Profiles\\joe\\Unknown")));
    writeGroupProfile(user, QStringLiteral("Empty"), QString());
    storeLastMessage(user, QStringLiteral("Empty"), 57);
    EXPECT_EQ(readGroupProfile(user, QStringLiteral("Empty")), QString());

    writeGroupProfile(user, QStringLiteral("Quilts"), QStringLiteral("C:N"));
    EXPECT_EQ(readLastMessage(user, QStringLiteral("Quilts")), -1);
    storeLastMessage(user, QStringLiteral("Quilts"), 57);
    EXPECT_EQ(readGroupProfile(user, QStringLiteral("Quilts")), QStringLiteral(":C:N:A57"));
    // Storing zero leaves the recorded number as it is.
    storeLastMessage(user, QStringLiteral("quilts"), 0);
    setGroupMark(user, QStringLiteral("Quilts"), GroupMark::Favourite, true);
    EXPECT_EQ(readGroupProfile(user, QStringLiteral("Quilts")), QStringLiteral(":C:A57:F"));
    EXPECT_EQ(readLastMessage(user, QStringLiteral("QUILTS")), 57);
    EXPECT_EQ(readLastMessage(user, QStringLiteral("Unknown")), -1);

    // One value per group remains, under the spelling first written.
    EXPECT_EQ(settingValueNames(groupListKey(user)), QStringList({QStringLiteral("Knitters"), QStringLiteral("Empty"), QStringLiteral("Quilts")}));
}
