/*
 * Unit tests for IniFile and RecordIniFile, which hold INI text in memory and write it to disk on
 * save or when the object goes away. SetUp gives each test an empty folder of its own. Each test
 * then plants raw bytes or writes through the objects, and reopens the file to check its sections,
 * keys, values and raw text. The tests pin down the text format, the number and string rules,
 * case-blind names, the escaping of names that would end early, and the length cuts. They also
 * check that a failed or refused save leaves the old file in place and no temporary file behind.
 */
#include "platform/ini/ini_file.h"
#include "support/file_size_limit.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace brindle;

// Readable failure messages for Qt strings.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test under the temporary home and emptied before
        // use, so leftovers of an earlier run or of another test never reach a test's checks.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = test::temporaryHome() + "ini/" + info->name() + "/";
        QDir(m_folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_path = m_folder + "test.ini";
    }

    // Writes the bytes exactly as given, with no encoding, so tests can plant damaged, binary or
    // differently encoded files. A failed ASSERT here ends only this helper, not the calling test.
    static void writeRaw(const QString &file, const QByteArray &bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // Decodes the whole file as UTF-8, or returns an empty string when it cannot be opened, so a
    // missing file compares equal to empty text.
    static QString readRaw(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }

    // Hidden entries are listed too, so a temporary file left beside test.ini by a save is
    // counted.
    QStringList folderEntries() const
    {
        return QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString m_folder;
    QString m_path;
};

} // namespace

TEST_F(IniFileTest, WritesPlainIniTextAndReadsItBack)
{
    {
        // A new object on a missing file reports NoFile and keeps the writes in memory until the
        // block ends.
        IniFile ini(m_path);
        EXPECT_EQ(ini.loaded(), IniFile::LoadResult::NoFile);
        ini.writeString("Download", "strSaveDir", "/home/u/Yahoo Groups Files/");
        ini.writeBool("Download", "boolOn", true);
        ini.writeBool("Download", "boolOff", false);
        ini.writeInteger("Download", "intTimeOut", -60);
        ini.writeString("Other", "name", QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"));
        EXPECT_FALSE(QFile::exists(m_path)) << "nothing is written before save or release";
    }
    // The expected text shows the format: LF line ends, booleans stored as 1 and 0, two blank
    // lines before the second section, and non-ASCII text stored as UTF-8.
    EXPECT_EQ(readRaw(m_path), QString::fromUtf8("[Download]\nstrSaveDir=/home/u/Yahoo Groups Files/\nboolOn=1\nboolOff=0\n"
                                        "intTimeOut=-60\n\n\n[Other]\nname=Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\n"));

    const IniFile ini(m_path);
    EXPECT_EQ(ini.loaded(), IniFile::LoadResult::Read);
    // Sections and keys come back in the order in which they were first written.
    EXPECT_EQ(ini.sections(), (QStringList{"Download", "Other"}));
    EXPECT_EQ(ini.keys("Download"), (QStringList{"strSaveDir", "boolOn", "boolOff", "intTimeOut"}));
    EXPECT_TRUE(ini.readBool("Download", "boolOn", false));
    EXPECT_FALSE(ini.readBool("Download", "boolOff", true));
    EXPECT_EQ(ini.readInteger("Download", "intTimeOut", 0), -60);
    EXPECT_EQ(ini.readString("Other", "name", ""), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"));
    EXPECT_EQ(ini.readString("Other", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Missing", "name", "dflt"), "dflt");
}

TEST_F(IniFileTest, NumbersAreDecimalOrHexAndAnythingElseGivesTheDefault)
{
    // Each case is stored under its own key k0, k1 and so on. Anything but a whole decimal or 0x
    // hex number within 32 bits gives the default. 0xFFFFFFFF fits 32 bits and reads as the bit
    // pattern -1, while 0x100000000 needs 33 bits and 99999999999 is beyond int, so both give -99.
    // Blanks around a number are allowed; blanks inside it are not.
    const struct { const char *stored; int expected; } cases[] = {
        {"12", 12}, {" 42 ", 42}, {"-7", -7}, {"+8", 8}, {"0", 0},
        {"0x1F", 31}, {"0X10", 16}, {"0xff", 255}, {"-0x10", -16}, {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        // unreadable: the default (-99) comes back
        {"", -99}, {"abc", -99}, {"12abc", -99}, {"1.5", -99}, {"0x", -99}, {"0xZZ", -99},
        {"0x1 2", -99}, {"99999999999", -99}, {"0x100000000", -99}, {"$10", -99}, {"true", -99},
    };
    QByteArray text = "[S]\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "k" + QByteArray::number(qulonglong(i)) + "=" + cases[i].stored + "\n";
    // fromText parses in memory and touches no file.
    const IniFile ini = IniFile::fromText(QString::fromUtf8(text));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.readInteger("S", "k" + QString::number(i), -99), cases[i].expected) << "stored: " << cases[i].stored;
}

TEST_F(IniFileTest, BooleansAreIntegersWhereNonZeroIsTrue)
{
    // Booleans follow the integer rules: any non-zero number is true and 0 or 0x0 is false. A
    // value that is not a number, even the empty g, returns the default, as the two reads of f
    // with opposite defaults show.
    const IniFile ini = IniFile::fromText("[S]\na=1\nb=0\nc=2\nd=-1\ne=0x0\nf=yes\ng=\n");
    EXPECT_TRUE(ini.readBool("S", "a", false));
    EXPECT_FALSE(ini.readBool("S", "b", true));
    EXPECT_TRUE(ini.readBool("S", "c", false));
    EXPECT_TRUE(ini.readBool("S", "d", false));
    EXPECT_FALSE(ini.readBool("S", "e", true));
    EXPECT_TRUE(ini.readBool("S", "f", true)) << "not a number: the default";
    EXPECT_FALSE(ini.readBool("S", "f", false)) << "not a number: the default";
    EXPECT_TRUE(ini.readBool("S", "g", true));
    EXPECT_TRUE(ini.readBool("S", "missing", true));
}

TEST_F(IniFileTest, StringValuesAreCutAt255Characters)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    // The cut counts characters, not UTF-16 units or bytes. 254 c plus the two-unit smile is 255
    // characters, so the smile stays whole and only tail is lost. 200 d plus 100 copies of a
    // non-ASCII character keeps 55 of them to reach 255.
    const struct { QString written; QString expected; } cases[] = {
        {QString(255, 'a'), QString(255, 'a')},
        {QString(300, 'b'), QString(255, 'b')},
        {QString(254, 'c') + smile + "tail", QString(254, 'c') + smile},
        {QString(200, 'd') + QString(100, QChar(0x00E9)), QString(200, 'd') + QString(55, QChar(0x00E9))},
    };
    {
        // The values go through the file and are read back from disk, so the cut is checked on
        // stored text.
        IniFile ini(m_path);
        for (size_t i = 0; i < std::size(cases); ++i)
            ini.writeString("S", QString::number(i), cases[i].written);
    }
    const IniFile ini(m_path);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.readString("S", QString::number(i), ""), cases[i].expected) << i;
}

TEST_F(IniFileTest, LineBreaksInNamesAndValuesCannotStartNewLines)
{
    {
        IniFile ini(m_path);
        // Both the key and the value carry line breaks followed by bracketed names. Reading back
        // must find only section S with a single key, so no break started a line of its own.
        ini.writeString("S", "key\n[Evil]\nx", "value\r\n[Evil2]");
    }
    const IniFile ini(m_path);
    EXPECT_EQ(ini.sections(), QStringList{"S"});
    EXPECT_EQ(ini.keys("S").size(), 1);
}

// Record sections and keys are names from pages: whatever they hold, each reads back
// as one name and finds its value, and no other section or key appears.
TEST_F(IniFileTest, NamesThatWouldEndEarlyReadBackAsThemselves)
{
    // keyInFile is the key as keys() reports it from the file. The = inside a=b.pdf and a leading
    // [, ; or # are stored as %3D, %5B, %3B and %23, while a later ] stays as it is, and blanks at
    // a key's ends are dropped. readString still finds the value under the name as written.
    const struct {
        const char *section;
        const char *key;
        const char *keyInFile;
    } cases[] = {
        {"Trips]x", "a=b.pdf", "a%3Db.pdf"},
        {"[Photos] 2005", "[Evil]", "%5BEvil]"},
        {"S", ";not a comment", "%3Bnot a comment"},
        {"S", "#hash", "%23hash"},
        {" padded ", "  spaced key  ", "spaced key"},
    };
    for (const auto &c : cases) {
        {
            IniFile ini(m_path);
            ini.writeString(c.section, c.key, "v");
        }
        const IniFile ini(m_path);
        EXPECT_EQ(ini.sections().size(), 1) << c.section << " " << c.key;
        EXPECT_EQ(ini.keys(c.section), QStringList{c.keyInFile}) << c.section;
        EXPECT_EQ(ini.readString(c.section, c.key, "missing"), "v") << c.section << " " << c.key;
        // The file is removed so the next case starts without it, and the one-section check sees
        // only that case's section.
        QFile::remove(m_path);
    }
    // An empty or blank key cannot be held, in memory or in the file; nor can the
    // blanks at a value's ends.
    IniFile ini = IniFile::fromText("[S]\r\nk=1\r\n");
    ini.writeString("S", "  ", "v");
    ini.writeString("S", "", "v");
    // The value is also cut at the NUL, so only padded value remains, both in memory and after a
    // round trip through toText and fromText.
    ini.writeString("S", "k", QString("  padded value  ") + QChar(0) + "after a NUL");
    EXPECT_EQ(ini.keys("S"), QStringList{"k"});
    EXPECT_EQ(ini.readString("S", "k", {}), "padded value");
    const IniFile reread = IniFile::fromText(ini.toText());
    EXPECT_EQ(reread.keys("S"), QStringList{"k"});
    EXPECT_EQ(reread.readString("S", "k", {}), "padded value");
}

// A section line without its "]" names the section up to its end, and saving the file
// again and again leaves it as it is.
TEST_F(IniFileTest, UnclosedSectionLineEndsAtItsLine)
{
    QString text = "[Options\r\nSaveDir=/a]b\r\n[Next]\r\nk=1\r\n";
    const IniFile first = IniFile::fromText(text);
    EXPECT_EQ(first.sections(), (QStringList{"Options", "Next"}));
    EXPECT_EQ(first.readString("Options", "SaveDir", {}), "/a]b");
    // Three rounds of parsing and output must settle on the first object's text, so saving again
    // and again never changes the file further.
    for (int round = 0; round < 3; ++round)
        text = IniFile::fromText(text).toText();
    EXPECT_EQ(text, first.toText());
}

TEST_F(IniFileTest, RecordFilesCutPathSectionAndKeyAt255)
{
    const QString longSection = QString(255, 's');
    const QString longKey = QString(255, 'k');
    {
        // RecordIniFile cuts section and key names to their first 255 characters, so the -first,
        // -second and -other names all fall on one entry. The integer write replaces Y, and the
        // read under the -other names finds 7.
        RecordIniFile record(m_path);
        record.writeString(longSection + "-first", longKey + "-first", "Y");
        record.writeInteger(longSection + "-second", longKey + "-second", 7);
        EXPECT_EQ(record.readInteger(longSection + "-other", longKey + "-other", -1), 7) << "same names once cut";
    }
    // Read back by a plain IniFile, the file holds one section and one key of exactly 255
    // characters, with 7 stored as text.
    const IniFile plain(m_path);
    EXPECT_EQ(plain.sections(), QStringList{longSection});
    EXPECT_EQ(plain.keys(longSection), QStringList{longKey});
    EXPECT_EQ(plain.readString(longSection, longKey, ""), "7");

    // A plain file keeps long names whole.
    IniFile memory = IniFile::fromText("");
    memory.writeString(longSection + "-first", "k", "1");
    EXPECT_EQ(memory.sections(), QStringList{longSection + "-first"});

    // The folder plus 300 characters is cut to 255 characters in all, folder part included.
    const QString longPath = m_folder + QString(300, 'p');
    const RecordIniFile cut(longPath);
    EXPECT_EQ(cut.path(), longPath.left(255));
}

TEST_F(IniFileTest, StringListRewriteRemovesTheOldEntries)
{
    {
        IniFile ini(m_path);
        // writeStringList stores a Count key and entries numbered from 1.
        ini.writeStringList("List", {"one", "two", "three", "four", "five"});
        ini.writeString("List", "Other", "kept");
    }
    {
        IniFile ini(m_path);
        EXPECT_EQ(ini.readStringList("List"), (QStringList{"one", "two", "three", "four", "five"}));
        // Rewriting removes the five old numbered keys. Count keeps its place, and the new entries
        // 1 and 2 go after Other, as the key order below shows.
        ini.writeStringList("List", {"A", "B"});
    }
    const IniFile ini(m_path);
    EXPECT_EQ(ini.readStringList("List"), (QStringList{"A", "B"}));
    EXPECT_EQ(ini.keys("List"), (QStringList{"Count", "Other", "1", "2"})) << "rewritten entries are new keys";
    EXPECT_EQ(ini.readInteger("List", "Count", -1), 2);

    IniFile empty = IniFile::fromText("");
    // An empty list still writes Count=0, and it reads back as an empty list.
    empty.writeStringList("List", {});
    EXPECT_EQ(empty.readInteger("List", "Count", -1), 0);
    EXPECT_TRUE(empty.readStringList("List").isEmpty());
}

TEST_F(IniFileTest, StringListReadsOnlyTheNumberedEntriesThatExist)
{
    // The list is the values of keys 1 to Count, in number order, that exist. A missing number is
    // skipped, so 3=c then 1=a reads a, c, and entries above Count are ignored. A missing or
    // non-numeric Count reads nothing, 01 does not match 1, and an empty value is kept as an empty
    // string. With Count at the int maximum, only the existing 1 is read.
    const struct { const char *text; QStringList expected; } cases[] = {
        {"[L]\nCount=3\n1=a\n2=b\n3=c\n", {"a", "b", "c"}},
        {"[L]\nCount=2\n1=a\n2=b\n3=c\n", {"a", "b"}},
        {"[L]\nCount=3\n3=c\n1=a\n", {"a", "c"}},
        {"[L]\nCount=0\n1=a\n", {}},
        {"[L]\n1=a\n", {}},
        {"[L]\nCount=x\n1=a\n", {}},
        {"[L]\nCount=2\n01=a\n2=b\n", {"b"}},
        {"[L]\nCount=2\n1=\n2=b\n", {"", "b"}},
        {"[L]\nCount=2147483647\n1=a\n", {"a"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IniFile::fromText(c.text).readStringList("L"), c.expected) << c.text;

    // A damaged Count costs nothing when the list is rewritten either.
    IniFile ini = IniFile::fromText("[L]\nCount=2147483647\n1=a\n7=b\n");
    ini.writeStringList("L", {"x"});
    EXPECT_EQ(ini.keys("L"), (QStringList{"Count", "1"}));
}

TEST_F(IniFileTest, SectionsAndKeysCompareWithoutRegardToCase)
{
    {
        // The second write of each pair is expected to land on the entry of the first. The
        // spelling written first is kept for the names, and only the value changes.
        IniFile ini(m_path);
        ini.writeString("Download", "strSaveDir", "first");
        ini.writeString("DOWNLOAD", "STRSAVEDIR", "second");
        ini.writeString(QString::fromUtf8("\xC3\x84rger"), QString::fromUtf8("\xCE\xA3igma"), "x");
        ini.writeString(QString::fromUtf8("\xC3\xA4RGER"), QString::fromUtf8("\xCF\x83IGMA"), "y");
    }
    const IniFile ini(m_path);
    EXPECT_EQ(ini.sections(), (QStringList{"Download", QString::fromUtf8("\xC3\x84rger")})) << "first spelling kept";
    EXPECT_EQ(ini.keys("download"), QStringList{"strSaveDir"});
    EXPECT_EQ(ini.readString("dOwNlOaD", "strsavedir", ""), "second");
    EXPECT_EQ(ini.readString(QString::fromUtf8("\xC3\xA4rger"), QString::fromUtf8("\xCF\x83igma"), ""), "y");
    EXPECT_TRUE(ini.sectionExists("DOWNLOAD"));
    EXPECT_TRUE(ini.valueExists("download", "STRSAVEDIR"));
    // Names match whole: a prefix of a key is not found.
    EXPECT_FALSE(ini.valueExists("download", "strSaveDi"));
}

TEST_F(IniFileTest, DeletingKeysAndSections)
{
    // The file is planted raw, so the deletes act on text read from disk.
    writeRaw(m_path, "[DATA]\nalpha=y\nbeta=y\n[Gone]\nx=1\n");
    {
        IniFile ini(m_path);
        // Deletes and erases match names without regard to case. A missing key or section is left
        // alone without error.
        ini.deleteKey("data", "ALPHA");
        ini.deleteKey("DATA", "missing");
        ini.eraseSection("gone");
        ini.eraseSection("never there");
    }
    {
        IniFile ini(m_path);
        EXPECT_EQ(ini.sections(), QStringList{"DATA"});
        EXPECT_EQ(ini.keys("DATA"), QStringList{"beta"});
        ini.deleteKey("DATA", "beta");
    }
    const IniFile ini(m_path);
    EXPECT_TRUE(ini.sectionExists("DATA")) << "deleting the last key leaves an empty section";
    EXPECT_TRUE(ini.keys("DATA").isEmpty());
}

TEST_F(IniFileTest, KeepsCommentsAndEntriesItDoesNotTouch)
{
    // The raw file has CRLF line ends, a comment line, blanks around = and a value that holds
    // another =.
    writeRaw(m_path, "; settings\r\n[A]\r\nkeep = 1\r\nchange=2\r\n\r\n[B]\r\nx=y=z\r\n");
    {
        IniFile ini(m_path);
        ini.writeInteger("A", "change", 3);
        ini.writeInteger("A", "added", 4);
    }
    const IniFile ini(m_path);
    // The changed key keeps its place, and the new key is appended to its section.
    EXPECT_EQ(ini.keys("A"), (QStringList{"keep", "change", "added"}));
    EXPECT_EQ(ini.readInteger("A", "keep", 0), 1);
    EXPECT_EQ(ini.readInteger("A", "change", 0), 3);
    // A line splits at its first =, so the value is y=z.
    EXPECT_EQ(ini.readString("B", "x", ""), "y=z");
    // The comment line survives the rewrite, now ending in LF.
    EXPECT_TRUE(readRaw(m_path).startsWith("; settings\n"));
}

TEST_F(IniFileTest, SaveReplacesTheFileAndLeavesNoTemporaryFiles)
{
    writeRaw(m_path, "[S]\nold=1\n");
    // The object stays alive past save() so save can be called twice; the second call has nothing
    // pending and still succeeds.
    IniFile ini(m_path);
    ini.writeInteger("S", "new", 2);
    EXPECT_TRUE(ini.save());
    EXPECT_TRUE(ini.save()) << "nothing left to write";
    // Only test.ini is left, so the save left no temporary file beside it.
    EXPECT_EQ(folderEntries(), QStringList{"test.ini"});
    EXPECT_EQ(readRaw(m_path), QString::fromUtf8("[S]\nold=1\nnew=2\n"));
}

TEST_F(IniFileTest, FailedWriteKeepsTheExistingFile)
{
    // A name of 250 bytes: the writer's temporary name must stay within the limit too.
    const QString longName = m_folder + QString(250, 'n') + ".ini";
    writeRaw(longName, "[S]\nold=1\n");
    {
        // The old text is 10 bytes and the new text is 16 ([S], old=1 and new=2 with LF ends), so
        // with the limit at 12 the rewrite cannot complete. ini is declared after the limit and so
        // goes away before it, which means its write on release meets the limit too.
        const test::FileSizeLimit full(12); // the new text does not fit
        IniFile ini(longName);
        ini.writeInteger("S", "new", 2);
        EXPECT_FALSE(ini.save());
        EXPECT_EQ(ini.readInteger("S", "new", 0), 2) << "the change stays pending";
    }
    // The old file is intact, and no temporary file made from the long name remains.
    EXPECT_EQ(readRaw(longName), QString::fromUtf8("[S]\nold=1\n"));
    EXPECT_EQ(folderEntries().size(), 1);
    // After the block, the same change saves over the 250-character name.
    IniFile again(longName);
    again.writeInteger("S", "new", 2);
    EXPECT_TRUE(again.save()) << "a long name is no obstacle once there is room";
}

TEST_F(IniFileTest, ReadOnlyFolderKeepsTheExistingFile)
{
    writeRaw(m_path, "[S]\nold=1\n");
    // The folder loses its write bit, so no file can be replaced or created in it.
    ASSERT_TRUE(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Root, or a user for whom the folder stays writable, is not stopped by the bits, so the save
    // is only checked otherwise.
    const bool privileged = QFileInfo(m_folder).isWritable() || geteuid() == 0;
    if (!privileged) {
        // ini goes away inside the block while the folder is still read-only, so its write on
        // release is refused as well.
        IniFile ini(m_path);
        ini.writeInteger("S", "new", 2);
        EXPECT_FALSE(ini.save());
    }
    // Write permission comes back before the skip or the checks, so a later SetUp can still empty
    // the folder.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (privileged)
        GTEST_SKIP() << "folder permissions do not bind this user";
    EXPECT_EQ(readRaw(m_path), QString::fromUtf8("[S]\nold=1\n"));
    EXPECT_EQ(folderEntries(), QStringList{"test.ini"});
}

TEST_F(IniFileTest, DamagedFilesReadAsEmptyWithoutCrashing)
{
    // A 4096-byte buffer of varied byte values, zero bytes included, serves as a binary file.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) % 256));
    // The NUL case passes its length, 14, so the NUL and the [T] after it are part of the data. A
    // NUL makes the whole file NotText, so even the k=1 before it reads as -1. sections is an
    // upper bound, checked with EXPECT_LE.
    const struct { const char *name; QByteArray bytes; IniFile::LoadResult result; int sections; } cases[] = {
        {"binary", binary, IniFile::LoadResult::NotText, 0},
        {"nul in text", QByteArray("[S]\nk=1\n\0\n[T]\n", 14), IniFile::LoadResult::NotText, 0},
        {"empty", QByteArray(), IniFile::LoadResult::Read, 0},
        {"no sections", "just some words\n=\n[\n]\n", IniFile::LoadResult::Read, 0},
        {"unterminated section", "[abc\nk=v\n", IniFile::LoadResult::Read, 1},
    };
    for (const auto &c : cases) {
        writeRaw(m_path, c.bytes);
        const IniFile ini(m_path);
        EXPECT_EQ(ini.loaded(), c.result) << c.name;
        EXPECT_LE(ini.sections().size(), c.sections) << c.name;
        EXPECT_EQ(ini.readInteger("S", "k", -1), -1) << c.name;
    }

    // A file of binary data is replaced by proper text on the next save.
    writeRaw(m_path, binary);
    {
        // A NotText file, unlike an Unreadable one, is overwritten: the save replaces all the
        // binary bytes with the one section.
        IniFile ini(m_path);
        ini.writeInteger("S", "k", 5);
    }
    EXPECT_EQ(readRaw(m_path), QString::fromUtf8("[S]\nk=5\n"));
}

TEST_F(IniFileTest, OlderEncodingsAreRead)
{
    // The UTF-16 text is copied as raw char16_t units after the FF FE mark; subtracting 2 from
    // sizeof drops the closing zero unit.
    static constexpr char16_t kUtf16[] = u"[S]\nname=caf\u00e9\n";
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"utf-8 with bom", QByteArray("\xEF\xBB\xBF[S]\nname=caf\xC3\xA9\n")},
        {"latin-1", QByteArray("[S]\nname=caf\xE9\n")},
        {"utf-16 with bom", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(kUtf16), sizeof(kUtf16) - 2)},
    };
    // UTF-8 with a mark, a single-byte encoding and UTF-16 with a mark must all give the same
    // value.
    for (const auto &c : cases) {
        writeRaw(m_path, c.bytes);
        const IniFile ini(m_path);
        EXPECT_EQ(ini.readString("S", "name", ""), QString::fromUtf8("caf\xC3\xA9")) << c.name;
    }
}

TEST_F(IniFileTest, FileThatCannotBeOpenedIsNeverOverwritten)
{
    // A folder where the file should be: it cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(m_path));
    // The path is a folder, so loading reports Unreadable. The save after a write fails, and the
    // folder stays where it was.
    IniFile ini(m_path);
    EXPECT_EQ(ini.loaded(), IniFile::LoadResult::Unreadable);
    ini.writeInteger("S", "k", 1);
    EXPECT_FALSE(ini.save());
    EXPECT_TRUE(QFileInfo(m_path).isDir());
}

TEST_F(IniFileTest, ObjectsOfOneFileDoNotDropEachOthersKeys)
{
    {
        // Both objects open the same missing file and each writes one key. The second save must
        // merge the key that the first object put on disk instead of replacing it, and it leaves
        // that key readable in the second object.
        IniFile first(m_path);
        IniFile second(m_path);
        first.writeString("S", "a", "1");
        second.writeString("S", "b", "2");
        EXPECT_TRUE(first.save());
        EXPECT_TRUE(second.save());
        EXPECT_EQ(second.readString("S", "a", ""), "1") << "a save brings the object up to date";
    }
    const IniFile ini(m_path);
    EXPECT_EQ(ini.keys("S"), (QStringList{"a", "b"}));

    // Item threads of a pool write one key each through their own object.
    constexpr int threads = 6;
    constexpr int keysPerThread = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Each worker opens a new RecordIniFile for every key and lets it go at the end of the
        // iteration, so objects from 6 threads write into one file at once. All 6 × 25 = 150 keys
        // must survive, with no temporary file left.
        workers.emplace_back([this, t] {
            for (int k = 0; k < keysPerThread; ++k) {
                RecordIniFile record(m_path);
                record.writeInteger("Sizes", QStringLiteral("file-%1-%2").arg(t).arg(k), k);
            }
        });
    }
    for (auto &worker : workers)
        worker.join();
    EXPECT_EQ(IniFile(m_path).keys("Sizes").size(), threads * keysPerThread);
    EXPECT_EQ(folderEntries(), QStringList{"test.ini"});
}

TEST_F(IniFileTest, TextInMemory)
{
    // fromText makes an object with no file: loaded() is NoFile and path() is empty.
    IniFile ini = IniFile::fromText("[Update]\r\nversion=4.4\r\nMsg=New release\r\nURLToOpen=http://example.invalid/\r\n");
    EXPECT_EQ(ini.loaded(), IniFile::LoadResult::NoFile);
    EXPECT_TRUE(ini.path().isEmpty());
    EXPECT_EQ(ini.readString("update", "VERSION", ""), "4.4");
    EXPECT_EQ(ini.keys("Update"), (QStringList{"version", "Msg", "URLToOpen"}));
    ini.writeString("Update", "Msg", "changed");
    // toText writes LF line ends even though the input used CRLF, and the changed value keeps its
    // key's place.
    EXPECT_EQ(ini.toText(), "[Update]\nversion=4.4\nMsg=changed\nURLToOpen=http://example.invalid/\n");
    EXPECT_FALSE(ini.save()) << "no file to write";
    // Nothing appears in the test folder.
    EXPECT_EQ(folderEntries(), QStringList());
}
