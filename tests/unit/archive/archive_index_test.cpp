// The offline index and the search database over archives as brindle-cli writes them:
// both layouts, every message format, the other sections, updates, and bad input.
#include "archive/archive_indexer.h"
#include "archive/archive_search.h"
#include "groupsim/fixture_loader.h"
#include "platform/files/safe_path.h"
#include "support/archive_fixture.h"

#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace brindle {
namespace {

using test::StoredAs;

// Returns an empty array when the file cannot be opened, so a missing page reads as empty text
// instead of an error.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows of a group's messages.js, as the pages' script receives them.
QJsonArray messageRows(const QString &root, const QString &group)
{
    // The file wraps a JSON object in a function call, and the text between the first "(" and the
    // last ")" is parsed. For example, f({"rows":[]}) gives {"rows":[]}.
    QByteArray script = readAll(root + QStringLiteral("/.brindle/pages/") + group + QStringLiteral("/messages.js"));
    const qsizetype open = script.indexOf('(');
    script = script.mid(open + 1, script.lastIndexOf(')') - open - 1);
    return QJsonDocument::fromJson(script).object().value(QStringLiteral("rows")).toArray();
}

// Returns paths relative to folder, each keeping its leading "/", with hidden files included. They
// are sorted, so two listings of the same files compare equal whatever order the traversal used.
QStringList allFiles(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(folder.size()));
    files.sort();
    return files;
}

class ArchiveIndex : public ::testing::Test {
protected:
    // The fixture is loaded once for the whole suite, and every test shares it through the static
    // data pointer.
    static void SetUpTestSuite()
    {
        QString why;
        auto loaded = groupsim::loadFixtureFile(QStringLiteral(BRINDLE_SOURCE_DIR "/tools/groupsim/fixtures/demo.json"), &why);
        ASSERT_TRUE(loaded) << why.toStdString();
        data = new groupsim::SimData(std::move(*loaded));
    }
    static void TearDownTestSuite()
    {
        delete data;
        data = nullptr;
    }

    // The pointer is dereferenced without a check, so the name must exist in demo.json.
    static const groupsim::SimGroup &group(const char *name) { return *data->group(name); }

    // Three groups in three formats and both layouts, and the other sections of one.
    void writeArchive()
    {
        // VintageRadio is stored as mail files, cocina-latina as source pages in the old layout,
        // and NightOwlsClub as message pages. The files, photo and attachment below all belong to
        // VintageRadio.
        ASSERT_TRUE(test::writeGroup(root(), group("VintageRadio"), StoredAs::Mail));
        ASSERT_TRUE(test::writeGroup(root(), group("cocina-latina"), StoredAs::SourcePage, test::Layout::Old));
        ASSERT_TRUE(test::writeGroup(root(), group("NightOwlsClub"), StoredAs::Page));
        ASSERT_TRUE(test::writeBytes(root() + QStringLiteral("/Files/VintageRadio/Schematics/Philco 90.txt"), "schematic"));
        ASSERT_TRUE(test::writeBytes(root() + QStringLiteral("/Files/VintageRadio/readme.txt"), "read me"));
        // A real image lets the indexer make a thumbnail. At 640 pixels wide, it also lets the
        // test check that the thumbnail is scaled down to 160 pixels or less.
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QDir().mkpath(root() + QStringLiteral("/Photos/VintageRadio/Swap meet 2004"));
        ASSERT_TRUE(picture.save(root() + QStringLiteral("/Photos/VintageRadio/Swap meet 2004/table.jpg")));
        ASSERT_TRUE(test::writeBytes(root() + QStringLiteral("/Attachments/VintageRadio/Recaps/guide.pdf"), "%PDF"));
    }

    QString root() const { return m_folder.path(); }

    IndexReport update()
    {
        // Each call makes a new indexer over the same folder. Counts such as read and written
        // therefore describe that run alone, which later tests use to see what a second run did.
        IndexReport report = ArchiveIndexer(root()).update();
        EXPECT_TRUE(report.ok) << report.error.toStdString() << " " << report.problems.join(QLatin1Char(';')).toStdString();
        return report;
    }

    // Hits are reduced to message numbers so that they compare directly with holding(). If the
    // search cannot be opened, a test failure is recorded and the set is empty.
    std::set<int> found(const QString &query, const QString &groupName)
    {
        QString error;
        const auto search = ArchiveSearch::open(root(), &error);
        EXPECT_TRUE(search) << error.toStdString();
        std::set<int> numbers;
        if (!search)
            return numbers;
        const SearchResults results = search->find(query, groupName, 0);
        EXPECT_TRUE(results.error.isEmpty()) << results.error.toStdString();
        for (const SearchHit &hit : results.hits)
            numbers.insert(hit.number);
        return numbers;
    }

    // The group's messages whose shown text, subject or sender holds the word.
    static std::set<int> holding(const groupsim::SimGroup &g, const QString &word)
    {
        std::set<int> numbers;
        for (const auto &[number, m] : g.messages) {
            // Joins the same fields with spaces and matches them case-insensitively. This gives
            // the expected hits without relying on the indexer.
            const QString text = QString::fromStdString(m.text + " " + m.subject + " " + m.author + " " + m.authorEmail);
            if (text.contains(word, Qt::CaseInsensitive))
                numbers.insert(number);
        }
        return numbers;
    }

    static groupsim::SimData *data;
    QTemporaryDir m_folder;
};

groupsim::SimData *ArchiveIndex::data = nullptr;

TEST_F(ArchiveIndex, ListsEveryGroupAndSection)
{
    writeArchive();
    const IndexReport report = update();
    EXPECT_EQ(report.groups, 3);
    const int total = int(group("VintageRadio").messages.size() + group("cocina-latina").messages.size()
                          + group("NightOwlsClub").messages.size());
    // On a first run every message of the three groups is both counted and read.
    EXPECT_EQ(report.messages, total);
    EXPECT_EQ(report.read, total);
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join(QLatin1Char('\n')).toStdString();

    const QString index = QString::fromUtf8(readAll(root() + QStringLiteral("/index.html")));
    // Each group's page is linked from the top index below .brindle/pages.
    for (const char *name : {"VintageRadio", "cocina-latina", "NightOwlsClub"})
        EXPECT_TRUE(index.contains(QStringLiteral(".brindle/pages/%1/index.html").arg(QLatin1String(name)))) << name;
    EXPECT_TRUE(index.contains(QStringLiteral("Content-Security-Policy")));

    const QString page = QString::fromUtf8(readAll(root() + QStringLiteral("/.brindle/pages/VintageRadio/index.html")));
    EXPECT_TRUE(page.contains(QStringLiteral("%1 messages").arg(group("VintageRadio").messages.size())));
    // The space in the file name appears as %20. The link climbs three levels, from
    // .brindle/pages/GROUP up to the archive root.
    EXPECT_TRUE(page.contains(QStringLiteral("href=\"../../../Files/VintageRadio/Schematics/Philco%2090.txt\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("href=\"../../../Attachments/VintageRadio/Recaps/guide.pdf\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("Swap meet 2004")));

    // The thumbnail lies beside the index, and the photo folder holds the photo alone.
    const QStringList thumbnails = allFiles(root() + QStringLiteral("/.brindle/thumbnails/VintageRadio"));
    ASSERT_EQ(thumbnails.size(), 1);
    // The relative name from allFiles starts with "/", so it joins straight onto the folder.
    EXPECT_TRUE(page.contains(QStringLiteral("../../thumbnails/VintageRadio") + thumbnails.first()));
    EXPECT_LE(QImage(root() + QStringLiteral("/.brindle/thumbnails/VintageRadio") + thumbnails.first()).width(), 160);
    // The photo folder holds only the original, which shows that no thumbnail was written next to
    // it.
    EXPECT_EQ(allFiles(root() + QStringLiteral("/Photos")), QStringList{QStringLiteral("/VintageRadio/Swap meet 2004/table.jpg")});

    // Every message is listed, with its thread.
    const QJsonArray rows = messageRows(root(), QStringLiteral("cocina-latina"));
    ASSERT_EQ(rows.size(), qsizetype(group("cocina-latina").messages.size()));
    const QJsonArray first = rows.first().toArray();
    // Column 3 holds the subject, and column 7 holds the message file's path starting at the group
    // folder.
    EXPECT_EQ(first.at(3).toString(), QString::fromStdString(group("cocina-latina").messages.begin()->second.subject));
    EXPECT_TRUE(first.at(7).toString().startsWith(QStringLiteral("cocina-latina/Messages/")));
    const QJsonArray answer = rows.at(1).toArray(); // the fixture's second message answers the first
    // Column 4 of a reply holds the number from column 0 of the message it answers.
    EXPECT_EQ(answer.at(4).toInt(), first.at(0).toInt());
}

TEST_F(ArchiveIndex, SearchFindsWordsInEveryEncodingAndFormat)
{
    writeArchive();
    update();
    struct Case {
        const char *group;
        const char *word;
        const char *what;
    };
    // Each word must occur in the fixture, which is checked first. The search must then return
    // exactly the messages that hold it, so any decoding gap shows up as a missing number.
    const Case cases[] = {
        {"VintageRadio", "restauriere", "quoted-printable body"},
        {"VintageRadio", "ajouté", "quoted-printable ISO-8859-1 body"},
        {"VintageRadio", "真空管", "RFC 2047 subject, Japanese"},
        {"VintageRadio", "整流管", "base64 body, Japanese"},
        {"VintageRadio", "Αθήνα", "RFC 2047 subject, Greek"},
        {"VintageRadio", "Philco", "HTML alternative"},
        {"cocina-latina", "feijoada", "base64 body in a source page"},
        {"cocina-latina", "valenciana", "ISO-8859-1 in a source page"},
        {"NightOwlsClub", "coffee", "message page"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString word = QString::fromUtf8(c.word);
        const std::set<int> expected = holding(group(c.group), word);
        ASSERT_FALSE(expected.empty()) << c.word;
        EXPECT_EQ(found(word, QString::fromLatin1(c.group)), expected) << c.word;
    }
    // A trailing * searches by prefix, and the group name matches in any case.
    EXPECT_EQ(found(QStringLiteral("Restaur*"), QStringLiteral("vintageradio")).size(), holding(group("VintageRadio"), QStringLiteral("restaur")).size());
    // Quotes, parentheses and operator words in the query raise no error and match nothing.
    EXPECT_TRUE(found(QStringLiteral("\"OR\" NEAR( AND"), QString()).empty()); // operators are words
}

TEST_F(ArchiveIndex, AnUpdateReadsOnlyWhatChanged)
{
    writeArchive();
    update();
    // A second run over unchanged files reads and writes nothing.
    const IndexReport same = update();
    EXPECT_EQ(same.read, 0);
    EXPECT_EQ(same.written, 0);

    const QString folder = test::messagesFolder(root(), QStringLiteral("VintageRadio"));
    // Adds a new file whose name carries number 900, overwrites the first message and deletes the
    // last one.
    const QByteArray newMessage = "From: Neue <neu@example.de>\r\nSubject: Ganz neue Nachricht\r\nDate: Mon, 1 Mar 2004 10:00:00 +0100\r\n"
                                  "Message-ID: <new@example.de>\r\n\r\nZauberwort schnurzelpurz.\r\n";
    ASSERT_TRUE(test::writeBytes(folder + QStringLiteral("/_03__01__2004_10_00_AM_0000900.eml"), newMessage));
    const QString replaced = folder + QLatin1Char('/') + test::storedName(group("VintageRadio").messages.begin()->first, StoredAs::Mail);
    ASSERT_TRUE(test::writeBytes(replaced, QByteArray(newMessage).replace("schnurzelpurz", "wibbleflop").replace("new@", "other@")));
    const QString gone = folder + QLatin1Char('/') + test::storedName(group("VintageRadio").messages.rbegin()->first, StoredAs::Mail);
    ASSERT_TRUE(QFile::remove(gone));

    const IndexReport changed = update();
    // Two files are read, the new one and the overwritten one, and one is removed, the deleted
    // one.
    EXPECT_EQ(changed.read, 2);
    EXPECT_EQ(changed.removed, 1);
    EXPECT_EQ(found(QStringLiteral("schnurzelpurz"), QString()), std::set<int>{900});
    EXPECT_EQ(found(QStringLiteral("wibbleflop"), QString()), std::set<int>{group("VintageRadio").messages.begin()->first});
    // The overwritten message's number no longer comes back for a word from its old text.
    EXPECT_EQ(found(QStringLiteral("Welcome"), QStringLiteral("VintageRadio")).count(group("VintageRadio").messages.begin()->first), 0u);
    const QJsonArray rows = messageRows(root(), QStringLiteral("VintageRadio"));
    EXPECT_EQ(rows.size(), qsizetype(group("VintageRadio").messages.size())); // one more, one fewer
    // The new message, number 900, is the last row.
    EXPECT_EQ(rows.last().toArray().at(0).toInt(), 900);
}

TEST_F(ArchiveIndex, FoldersThatAreNoArchiveGetNothingWritten)
{
    QTemporaryDir other;
    ASSERT_TRUE(test::writeBytes(other.path() + QStringLiteral("/notes/Messages.txt"), "x"));
    ASSERT_TRUE(test::writeBytes(other.path() + QStringLiteral("/holiday/Messages/readme.txt"), "not a message"));
    ASSERT_TRUE(QDir().mkpath(other.path() + QStringLiteral("/empty")));
    // The cases are a folder holding only things that are not archives, an empty folder, a missing
    // path and a plain file. Each must fail and produce no index page.
    const QString cases[] = {other.path(), other.path() + QStringLiteral("/empty"), other.path() + QStringLiteral("/missing"),
                             other.path() + QStringLiteral("/notes/Messages.txt")};
    const QStringList before = allFiles(other.path());
    for (const QString &folder : cases) {
        SCOPED_TRACE(folder.toStdString());
        const IndexReport report = ArchiveIndexer(folder).update();
        EXPECT_FALSE(report.ok);
        EXPECT_TRUE(report.indexPage.isEmpty());
        EXPECT_TRUE(report.error.contains(QStringLiteral("not an archive")) || report.error.contains(QStringLiteral("does not exist"))
                    || report.error.contains(QStringLiteral("not a folder")))
            << report.error.toStdString();
    }
    // Nothing is written into any of them, not even a .brindle folder.
    EXPECT_EQ(allFiles(other.path()), before);
    EXPECT_FALSE(QFileInfo::exists(other.path() + QStringLiteral("/.brindle")));
}

TEST_F(ArchiveIndex, ADamagedMessageIsNamedAndTheRestIsIndexed)
{
    ASSERT_TRUE(test::writeGroup(root(), group("NightOwlsClub"), StoredAs::Mail));
    const QString damaged = test::messagesFolder(root(), QStringLiteral("NightOwlsClub")) + QStringLiteral("/0000999.eml");
    // Nine bytes are written, starting with NULs, and the explicit length keeps the NULs. The word
    // coffee in this file must not be found.
    ASSERT_TRUE(test::writeBytes(damaged, QByteArray("\0\0\0coffee", 9)));
    const IndexReport report = ArchiveIndexer(root()).update();
    EXPECT_TRUE(report.ok);
    ASSERT_EQ(report.problems.size(), 1);
    EXPECT_TRUE(report.problems.first().contains(QStringLiteral("0000999.eml"))) << report.problems.first().toStdString();
    // The damaged file still counts as a message, one more than the fixture holds.
    EXPECT_EQ(report.messages, int(group("NightOwlsClub").messages.size()) + 1);
    EXPECT_EQ(found(QStringLiteral("coffee"), QString()), holding(group("NightOwlsClub"), QStringLiteral("coffee")));
    const QString page = QString::fromUtf8(readAll(root() + QStringLiteral("/.brindle/pages/NightOwlsClub/index.html")));
    EXPECT_TRUE(page.contains(QStringLiteral("1 unreadable message file")));
    // The unchanged damaged file is not read again on the next run.
    EXPECT_EQ(update().read, 0); // not read again while it stays as it is
}

TEST_F(ArchiveIndex, TextFromMessagesAndNamesStaysText)
{
    // Script tags and an attribute break-out are placed in the sender, the subject and the body.
    const QByteArray hostile = "From: \"<script>alert('from')</script>\" <x@example.com>\r\n"
                               "Subject: <script>alert('subject')</script> \"><img src=x onerror=alert(1)>\r\n"
                               "Date: Mon, 5 Jan 2004 10:00:00 +0000\r\n\r\n</script><script>alert('body')</script>\r\n";
    const QString name = QStringLiteral("Evil\"><script>alert(2)<");
    // The group folder is written under the raw name, while its pages are looked up under the
    // portably cleaned name.
    const QString folder = cleanName(name, NameCleaning::Portable);
    ASSERT_TRUE(test::writeBytes(test::messagesFolder(root(), name) + QStringLiteral("/0000001.eml"), hostile));
    update();
    for (const QString &page : {QStringLiteral("/index.html"), QStringLiteral("/.brindle/pages/%1/index.html").arg(folder),
                                QStringLiteral("/.brindle/pages/%1/thread.html").arg(folder)}) {
        const QString html = QString::fromUtf8(readAll(root() + page));
        ASSERT_FALSE(html.isEmpty()) << page.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("<script>alert"))) << page.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("\"><script"))) << page.toStdString();
        // The raw group name appears HTML-escaped on every page.
        EXPECT_TRUE(html.contains(QStringLiteral("Evil&quot;&gt;&lt;script&gt;alert(2)&lt;"))) << page.toStdString();
    }
    const QJsonArray row = messageRows(root(), folder).first().toArray();
    // The row data keeps the decoded subject unescaped.
    EXPECT_EQ(row.at(3).toString(), QStringLiteral("<script>alert('subject')</script> \"><img src=x onerror=alert(1)>"));
}

} // namespace
} // namespace brindle
