// The group name manager's lists: the two data files, the two registry keys the
// downloads fill, and the accounts' group caches.
#include "session/group_cache.h"
#include "session/group_name_lists.h"
#include "settings/store/data_files.h"
#include "settings/store/group_profile.h"
#include "settings/store/settings_store.h"
#include "unit/settings_store/settings_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

class GroupNameListsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        QFile::remove(grabbedGroupsFile());
        QFile::remove(grabbedUrlsFile());
    }

    static NameSource source(NameSourceKind kind)
    {
        for (const NameSource &s : GroupNameLists::sources()) {
            if (s.kind == kind)
                return s;
        }
        ADD_FAILURE() << "no source of that kind";
        return {};
    }

    static QByteArray fileText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(GroupNameListsTest, SourcesWithoutAndWithAccounts)
{
    // Login profiles (values directly in Profiles) are not accounts with a cache.
    writeSetting(QStringLiteral("Profiles\\joe"), QStringLiteral("secret"));
    QStringList titles;
    for (const NameSource &s : GroupNameLists::sources())
        titles << s.title;
    EXPECT_EQ(titles, QStringList({"[Grabbed Groups]", "[Grabbed URLs]", "[Collected Groups]", "[Collected URLs]"}));

    GroupCache(QStringLiteral("joe")).cache({QStringLiteral("alpha")});
    GroupCache(QStringLiteral("ann")).cache({QStringLiteral("beta")});
    const QList<NameSource> all = GroupNameLists::sources();
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all.at(4), (NameSource{NameSourceKind::AccountCache, QStringLiteral("joe"), QStringLiteral("joe")}));
    EXPECT_EQ(all.at(5).account, QStringLiteral("ann"));
    EXPECT_EQ(GroupNameLists::names(all.at(5)), QStringList({"beta"}));
}

// Every kind of list takes the same add, rename and delete, keeps its order, and
// refuses a name that differs from a listed one only in case.
TEST_F(GroupNameListsTest, AddRenameDeleteOnEveryKindOfList)
{
    GroupCache(QStringLiteral("joe")).cache({QStringLiteral("first")});
    for (const NameSourceKind kind : {NameSourceKind::GroupsFile, NameSourceKind::UrlsFile, NameSourceKind::CollectedGroups,
                                      NameSourceKind::CollectedUrls, NameSourceKind::AccountCache}) {
        const NameSource s = source(kind);
        SCOPED_TRACE(s.title.toStdString());
        const QStringList before = GroupNameLists::names(s);
        ASSERT_TRUE(GroupNameLists::add(s, QStringLiteral("alpha")));
        ASSERT_TRUE(GroupNameLists::add(s, QStringLiteral("http://example.org/x?y")));
        ASSERT_TRUE(GroupNameLists::add(s, QStringLiteral("beta")));
        QStringList names = GroupNameLists::names(s);
        EXPECT_EQ(names, before + QStringList({"alpha", "http://example.org/x?y", "beta"}));

        EXPECT_EQ(GroupNameLists::check(s, names, QStringLiteral("  ALPHA ")), NameProblem::Duplicate);
        EXPECT_EQ(GroupNameLists::check(s, names, QStringLiteral("   ")), NameProblem::Empty);
        EXPECT_EQ(GroupNameLists::check(s, names, QStringLiteral("gamma")), NameProblem::None);
        // A rename may change the case of the name being renamed, not take another's.
        const qsizetype alpha = names.indexOf(QStringLiteral("alpha"));
        EXPECT_EQ(GroupNameLists::check(s, names, QStringLiteral("Alpha"), alpha), NameProblem::None);
        EXPECT_EQ(GroupNameLists::check(s, names, QStringLiteral("BETA"), alpha), NameProblem::Duplicate);

        // A renamed name keeps its place.
        ASSERT_TRUE(GroupNameLists::rename(s, QStringLiteral("alpha"), QStringLiteral("Gamma")));
        ASSERT_TRUE(GroupNameLists::remove(s, QStringLiteral("beta")));
        EXPECT_EQ(GroupNameLists::names(s), before + QStringList({"Gamma", "http://example.org/x?y"}));
    }
    // The files hold the names as keys of DATA with "y"; the registry keys values with empty data.
    EXPECT_EQ(fileText(grabbedGroupsFile()), QByteArray("[DATA]\nGamma=y\nhttp://example.org/x?y=y\n"))
        << fileText(grabbedGroupsFile()).toStdString();
    const auto collected = readRawSetting(QStringLiteral("GrabbedGroups\\Gamma"));
    ASSERT_TRUE(collected);
    EXPECT_EQ(collected->toString(), QString());
}

TEST_F(GroupNameListsTest, NamesAFileCannotHoldAreRefused)
{
    const NameSource file = source(NameSourceKind::GroupsFile);
    for (const char *name : {"http://example.org/?a=b", "[section]", ";comment", "two\nlines"})
        EXPECT_EQ(GroupNameLists::check(file, {}, QString::fromLatin1(name)), NameProblem::Empty) << name;
    // The registry holds any text.
    EXPECT_EQ(GroupNameLists::check(source(NameSourceKind::CollectedUrls), {}, QStringLiteral("http://a.example/?b=c")),
              NameProblem::None);
}

TEST_F(GroupNameListsTest, ARenamedCachedGroupReadsUncheckedAtTheNextLogin)
{
    const GroupCache cache(QStringLiteral("joe"));
    cache.cache({QStringLiteral("alpha"), QStringLiteral("beta")});
    cache.setMark(QStringLiteral("alpha"), GroupMark::Favourite, true);
    const NameSource account = source(NameSourceKind::AccountCache);

    ASSERT_TRUE(GroupNameLists::rename(account, QStringLiteral("alpha"), QStringLiteral("omega")));
    EXPECT_EQ(cache.load(), QStringList({"omega", "beta"}));
    const auto renamed = cache.profile(QStringLiteral("omega"));
    ASSERT_TRUE(renamed);
    EXPECT_FALSE(profileHasMark(*renamed, GroupMark::Tick));
    EXPECT_FALSE(profileHasMark(*renamed, GroupMark::Favourite));
    EXPECT_EQ(cache.profile(QStringLiteral("beta")), QStringLiteral("C:N")); // the others keep their state

    // Renaming to the very same name changes nothing.
    ASSERT_TRUE(GroupNameLists::rename(account, QStringLiteral("beta"), QStringLiteral("beta")));
    EXPECT_EQ(cache.profile(QStringLiteral("beta")), QStringLiteral("C:N"));
}

TEST_F(GroupNameListsTest, DeletingTheLastNameLeavesAnEmptySection)
{
    const NameSource urls = source(NameSourceKind::UrlsFile);
    EXPECT_TRUE(GroupNameLists::names(urls).isEmpty()); // no file yet
    ASSERT_TRUE(GroupNameLists::add(urls, QStringLiteral("http://example.org/")));
    ASSERT_TRUE(GroupNameLists::remove(urls, QStringLiteral("http://example.org/")));
    EXPECT_TRUE(GroupNameLists::names(urls).isEmpty());
    EXPECT_EQ(fileText(grabbedUrlsFile()).trimmed(), QByteArray("[DATA]"));
}

} // namespace
} // namespace brindle::test
