/*
 * Tests the naming and text helpers used when messages are saved. messageDatePrefix turns a page's
 * Date line into a file-name prefix, and messageFolder and messageFileName build the folder and
 * file name for each layout. writeMessageFile writes a message file. The source and scan helpers
 * preformat a source cell, fix line ends, find group addresses and pick links worth keeping. Each
 * case pairs an input with its exact expected output.
 */
#include "sections/messages/message_date_prefix.h"
#include "sections/messages/message_files.h"
#include "sections/messages/message_page_scan.h"
#include "sections/messages/message_source.h"

#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

// One page fragment and the prefix expected from it.
struct PrefixCase {
    const char *page;
    const char *prefix;
};

// Parameterised over the PrefixCase values listed in the INSTANTIATE below.
class DatePrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(DatePrefix, FromPageFragment)
{
    EXPECT_EQ(messageDatePrefix(QString::fromUtf8(GetParam().page)), QString::fromUtf8(GetParam().prefix));
}

// A readable date gives _MM__DD__YYYY_H_MM_AM_, with month and day padded to two digits and the
// hour not padded. An unreadable date, or none after the label, gives "___". Without a "<br>"
// after the date there is no prefix at all.
INSTANTIATE_TEST_SUITE_P(Examples, DatePrefix, ::testing::Values(
    PrefixCase{"<tr><td><b>Date:</b>&nbsp;Mon Jan 5, 2004 10:23 am<br></td></tr>", "_01__05__2004_10_23_AM_"},
    PrefixCase{"<b>Date:</b>&nbsp;Fri Dec 24, 2004 9:05 pm<br>", "_12__24__2004_9_05_PM_"},
    PrefixCase{"<b>Date:</b>&nbsp;sometime last week<br>", "___"},
    PrefixCase{"<b>Date:</b><br>", "___"},
    // No "Date:<" at all, as in mail source text: no prefix.
    PrefixCase{"Date: Mon, 5 Jan 2004 10:23:00 +0000\r\nSubject: hi", ""},
    PrefixCase{"<b>Date:</b>&nbsp;Mon Jan 5, 2004 10:23 am", ""}));

TEST(DatePrefix, StaysOnePlainNamePart)
{
    // A date made of path climbs, backslashes, a control byte and wildcards must still give a
    // non-empty prefix that holds none of them.
    const QString prefix = messageDatePrefix("<b>Date:</b>&nbsp;Mon Jan 5, ../../..\\etc/x\x01*?<br>");
    EXPECT_FALSE(prefix.isEmpty());
    for (const char *bad : {"/", "\\", "..", "*", "?", "\x01"})
        EXPECT_FALSE(prefix.contains(QString::fromUtf8(bad))) << prefix.toStdString();
}

TEST(MessageFiles, LayoutsAndNames)
{
    // The new layout puts Messages first; the old one (true) puts the group first. A trailing
    // slash on the root makes no difference.
    EXPECT_EQ(messageFolder("/a/root/", "foo", false).path(), "/a/root/Messages/foo");
    EXPECT_EQ(messageFolder("/a/root", "foo", true).path(), "/a/root/foo/Messages");
    // Numbers are zero-padded to seven digits, while 12345678 keeps all eight. true picks .eml and
    // false .html.
    EXPECT_EQ(messageFileName({}, 1234, true), "0001234.eml");
    EXPECT_EQ(messageFileName({}, 1, false), "0000001.html");
    EXPECT_EQ(messageFileName("_01__05__2004_10_23_AM_", 1234, false), "_01__05__2004_10_23_AM_0001234.html");
    EXPECT_EQ(messageFileName({}, 12345678, true), "12345678.eml");
    // Names never leave the archive root.
    EXPECT_EQ(messageFolder("/root/", "a/b", false).path(), "/root/Messages/a_b");
    // Climbing names are rewritten with underscores: "../x" gives "__x", and "." or ".." alone
    // give "_".
    EXPECT_EQ(messageFolder("/root/", "../x", true).path(), "/root/__x/Messages");
    EXPECT_EQ(messageFolder("/root/", "..", false).path(), "/root/Messages/_");
    EXPECT_EQ(messageFolder("/root/", ".", false).path(), "/root/Messages/_");
    // An empty or blank group name gives an invalid path, and so does a relative root.
    for (const char *bad : {"", " "})
        EXPECT_FALSE(messageFolder("/root/", QString::fromUtf8(bad), false).isValid()) << bad;
    EXPECT_FALSE(messageFolder("relative/root", "foo", false).isValid());
}

TEST(MessageFiles, WriteReplacesWholeFileAndCreatesFolder)
{
    QTemporaryDir dir;
    const SafePath target = SafePath::below(dir.path(), {"Messages", "g", "0000001.eml"});
    const QString path = target.path();
    QString error;
    ASSERT_TRUE(writeMessageFile(target, QStringLiteral("Subject: a\r\n\r\nfirst body that is long\r\n"), &error));
    // The second, shorter text replaces the first completely. Its LF endings are kept as written,
    // and é is stored as UTF-8.
    ASSERT_TRUE(writeMessageFile(target, QStringLiteral("Subject: \u00e9\n\nx\n"), &error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Subject: \xc3\xa9\n\nx\n"));
    // Only the message file is left in the folder, with no temporary file beside it.
    EXPECT_EQ(QDir(dir.path() + "/Messages/g").entryList(QDir::Files).size(), 1);
}

TEST(MessageFiles, WriteFailsWhenFolderCannotBeMade)
{
    QTemporaryDir dir;
    // A plain file named Messages blocks creating the group folder below it. The error must name
    // that path and say it is not a folder.
    QFile blocker(dir.path() + "/Messages");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(writeMessageFile(SafePath::below(dir.path(), {"Messages", "g", "0000001.eml"}), "x", &error));
    EXPECT_TRUE(error.contains(dir.path() + "/Messages")) << error.toStdString();
    EXPECT_TRUE(error.contains("not a folder")) << error.toStdString();
}

TEST(MessageSource, CellBecomesPreformattedAndLinesEndWithCrLf)
{
    // A br tag in any case keeps the tag and drops the line break after it. A bare LF becomes a
    // space, and the whole cell is wrapped in pre.
    EXPECT_EQ(preformattedSourceCell("Received: a<br>\n\tby b<BR/>\r\nX:  two\nthree"),
              "<pre>Received: a<br>\tby b<BR/>X:  two three</pre>");
    // Every LF, CRLF or lone CR becomes CRLF.
    EXPECT_EQ(withMailLineEnds("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\r\nd\r\n");
}

// Owner, subscribe and moderator suffixes are dropped whatever their case, and a repeated name is
// listed again. Other domains give nothing.
TEST(GroupNameScan, FindsGroupAddresses)
{
    QStringList names;
    groupNamesMentionedIn(
        "  Post to sample-owner@yahoogroups.com or <a href=\"mailto:Other.Group@yahoogroups.com\">x</a>\n"
        "join mod_list-Subscribe@yahoogroups.com, again sample@yahoogroups.com;"
        " not me@example.com, nor lost@yahoogroups.org; b-MODERATOR@yahoogroupsXcom",
        names);
    EXPECT_EQ(names, QStringList({"sample", "Other.Group", "mod_list", "sample", "b"}));
}

TEST(GroupNameScan, LettersMatchWithCase)
{
    QStringList names;
    // The domain matches only as written in lower case, and an @ with no name before it gives
    // nothing.
    groupNamesMentionedIn("x@YAHOOGROUPS.COM and @yahoogroups.com alone", names);
    EXPECT_TRUE(names.isEmpty());
}

TEST(UrlGrab, SkipsLocalMailAndIgnoredSites)
{
    const QStringList links = {
        "http://www.example.org/page", "/group/foo/message/2", "MAILTO:someone@example.org",
        "http://XA.YIMG.COM/kq/groups/1/x.jpg", "javascript:void(0)", "https://other.example/a?b=c",
        "#top",
    };
    const QStringList ignored = {"XA.YIMG.COM/", "JAVASCRIPT", ""};
    // Links starting with "/" and mailto links are dropped, and so is any link containing an
    // ignored entry, here the javascript and image host ones. The empty ignore entry drops
    // nothing, and "#top" is kept.
    EXPECT_EQ(grabbedUrls(links, ignored),
              QStringList({"http://www.example.org/page", "https://other.example/a?b=c", "#top"}));
}

} // namespace
} // namespace brindle
