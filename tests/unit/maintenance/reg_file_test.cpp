// The registry export file: what the writer puts in it, line for line, and what the
// reader makes of it, including the files it must refuse.
#include "maintenance/reg_file_reader.h"
#include "maintenance/reg_file_writer.h"
#include "unit/maintenance/maintenance_test_support.h"

#include <gtest/gtest.h>

using namespace brindle;
using brindle::test::freshRegistry;
using brindle::test::registryTree;

namespace {

// The key the tests write below; in export lines it appears under HKEY_CURRENT_USER.
const QString kRoot = QStringLiteral("Software\\Brindle2");

QByteArray fortyBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += char(i);
    return bytes;
}

// The expected texts are written with "\n" and turned into the "\r\n" line ends the writer
// produces.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Each key gets a bracketed line, one line per value and an empty line after it; in names and
// strings a quote or backslash gets a backslash before it, and a DWORD is written as eight
// lower-case hex digits.
TEST(RegFileWriter, KeyLinesOneLinePerValueAndAFinalEmptyLine)
{
    auto registry = freshRegistry(QStringLiteral("r"));
    registry->write(kRoot, QStringLiteral("StartValue"), RegistryValue::fromString(QStringLiteral("4.3")));
    registry->write(kRoot, QStringLiteral("DLMode"), RegistryValue::fromDword(0xbeef3));
    registry->write(kRoot + QStringLiteral("\\Profiles"), QStringLiteral("jo\"e"), RegistryValue::fromString(QStringLiteral("C:\\pa\"ss")));
    // An empty name is the key's default value, written as "@".
    registry->write(kRoot + QStringLiteral("\\Profiles"), QString(), RegistryValue::fromString(QString()));
    registry->createKey(kRoot + QStringLiteral("\\Profiles\\NoValues"));
    // A key whose only value has no data gets no line at all; its subkeys still do.
    registry->write(kRoot + QStringLiteral("\\Bare"), QStringLiteral("Nothing"), RegistryValue::fromBinary({}));
    // Bare's only value has empty data, so Bare gets no line, while Inner below it does; NoValues,
    // which has no value at all, still gets its key line.
    registry->write(kRoot + QStringLiteral("\\Bare\\Inner"), QStringLiteral("n"), RegistryValue::fromDword(1));

    const RegFileExport exported = exportRegistryKey(*registry, kRoot);
    EXPECT_EQ(exported.text, crlf("REGEDIT4\n"
                                  "\n"
                                  "[HKEY_CURRENT_USER\\Software\\Brindle2]\n"
                                  "\"StartValue\"=\"4.3\"\n"
                                  "\"DLMode\"=dword:000beef3\n"
                                  "\n"
                                  "[HKEY_CURRENT_USER\\Software\\Brindle2\\Profiles]\n"
                                  "\"jo\\\"e\"=\"C:\\\\pa\\\"ss\"\n"
                                  "@=\"\"\n"
                                  "\n"
                                  "[HKEY_CURRENT_USER\\Software\\Brindle2\\Profiles\\NoValues]\n"
                                  "\n"
                                  "[HKEY_CURRENT_USER\\Software\\Brindle2\\Bare\\Inner]\n"
                                  "\"n\"=dword:00000001\n"
                                  "\n"));
    // leftOut is empty: nothing in these keys was skipped.
    EXPECT_TRUE(exported.leftOut.isEmpty());
}

TEST(RegFileWriter, LongByteListsWrapBefore77CharactersAndReadBack)
{
    // The first line reaches 77 characters exactly with byte 0x15: it ends there.
    const QByteArray lines = regFileValueLines(QStringLiteral("Data"), RegistryValue::fromBinary(fortyBytes()));
    // "\"Data\"=hex:" is 11 characters and each byte adds 3 ("00,"), so 22 bytes reach 11 + 66 =
    // 77; the line ends with a backslash, and continuation lines start with two spaces.
    EXPECT_EQ(lines, crlf("\"Data\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
                          "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27\n"));

    // Other types name their number; a long name wraps at once.
    const QString longName(70, QLatin1Char('n'));
    // Type 11 is written as hex(11) with the eight bytes lowest first; with 70 characters of name
    // the line is already at 81 characters after "=hex(11):", so it breaks after its first byte.
    EXPECT_EQ(regFileValueLines(longName, RegistryValue::fromQword(0x0102030405060708ULL)),
              crlf(QByteArray("\"" + longName.toLatin1() + "\"=hex(11):08,\\\n  07,06,05,04,03,02,01\n")));

    auto registry = freshRegistry(QStringLiteral("r"));
    // The value lines follow the key line directly; the reader has to join the continuation to get
    // the forty bytes back.
    const QByteArray file = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brindle2]\r\n" + lines;
    const RegFileImport imported = importRegFile(*registry, file, QStringLiteral("registry.reg"));
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    EXPECT_EQ(registry->read(kRoot, QStringLiteral("Data")), RegistryValue::fromBinary(fortyBytes()));
}

// Everything the program may keep goes out and comes back unchanged, in its order.
TEST(RegFileWriter, RoundTripKeepsEveryValueTypeAndName)
{
    auto from = freshRegistry(QStringLiteral("from"));
    const QString profiles = kRoot + QStringLiteral("\\Profiles\\joe");
    from->write(kRoot, QStringLiteral("StartValue"), RegistryValue::fromString(QStringLiteral("4.3")));
    // These bytes include a backslash, a quote, CR, LF and 0xff, which the writer must encode so
    // the reader gets them back unchanged.
    from->write(kRoot, QStringLiteral("UMask"), RegistryValue::fromBinary(QByteArray("\x00\x5c\"\r\n\xff", 6)));
    from->write(kRoot, QStringLiteral("UpdatedCheckedOn"), RegistryValue::fromBinary(fortyBytes().left(8)));
    from->write(kRoot, QStringLiteral("NoPass"), RegistryValue::fromDword(0));
    from->write(kRoot, QStringLiteral("Big"), RegistryValue::fromBinary(fortyBytes().repeated(5)));
    from->write(kRoot, QStringLiteral("Empty"), RegistryValue::fromString(QString()));
    from->write(kRoot, QStringLiteral("Unicode \u00e9\u4e2d"), RegistryValue::fromString(QStringLiteral("gr\u00fc\u00df \U0001F600")));
    from->write(kRoot, QStringLiteral("Two lines"), RegistryValue::fromString(QStringLiteral("one\r\ntwo\\ \"three\"")));
    from->write(kRoot, QStringLiteral("Paths"), RegistryValue::fromExpandString(QStringLiteral("$HOME/x")));
    from->write(kRoot, QStringLiteral("List"), RegistryValue::fromMultiString({QStringLiteral("a"), QStringLiteral("b")}));
    from->write(kRoot, QStringLiteral("Count"), RegistryValue::fromQword(1ULL << 40));
    from->write(kRoot, QString(), RegistryValue::fromString(QStringLiteral("default")));
    // A value name with a backslash and quotes must survive the escaping both ways.
    from->write(profiles, QStringLiteral("my\\group \"x\""), RegistryValue::fromString(QStringLiteral(":C:N:A57")));
    from->write(kRoot + QStringLiteral("\\GrabbedURLs"), QStringLiteral("http://a.example/?q=1"), RegistryValue::fromString(QString()));
    // A key without values must come back too, since registryTree lists every key line.
    from->createKey(kRoot + QStringLiteral("\\frmYahooOptions"));

    const RegFileExport exported = exportRegistryKey(*from, kRoot);
    auto to = freshRegistry(QStringLiteral("to"));
    const RegFileImport imported = importRegFile(*to, exported.text, QStringLiteral("registry.reg"));
    ASSERT_TRUE(imported.ok) << imported.error.toStdString() << "\n" << exported.text.toStdString();
    // Fourteen values were written; the key without values adds none.
    EXPECT_EQ(imported.valuesWritten, 14);
    // registryTree compares keys, names, types and data bytes in enumeration order, so a change of
    // order or type fails as well.
    EXPECT_EQ(registryTree(*to, kRoot), registryTree(*from, kRoot));
}

TEST(RegFileReader, AcceptsCommentsContinuationsAndEveryDataForm)
{
    auto registry = freshRegistry(QStringLiteral("r"));
    // Blank and comment lines before the header, spaces around it and around "=" and ":",
    // upper-case type words, a single-digit byte and an indented continuation are all accepted;
    // the value before any key line lands under the empty key.
    const QByteArray file = "\r\n; exported by hand\r\n  REGEDIT4  \r\n"
                            "\"AtTheTop\"=\"root\"\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Brindle2\\A]\r\n"
                            "; a comment\r\n\r\n"
                            "  \"Quote\" = \"say \\\"hi\\\" to C:\\\\dir\"  \r\n"
                            "\"Number\"=DWORD : 1F\r\n"
                            "@=\"default\"\r\n"
                            "\"Bytes\"=HEX:1,a2,\\\r\n"
                            "    ff\r\n"
                            "\"List\"=hex(7):61,00,62,00,00\r\n"
                            "\"caf\xe9\"=\"\xe9t\xe9\"\r\n";
    const RegFileImport imported = importRegFile(*registry, file, QStringLiteral("f.reg"));
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    // Seven values: AtTheTop, Quote, Number, the default, Bytes, List and the Latin-1 name.
    EXPECT_EQ(imported.valuesWritten, 7);
    const QString key = kRoot + QStringLiteral("\\A");
    EXPECT_EQ(registry->read(QString(), QStringLiteral("AtTheTop")), RegistryValue::fromString(QStringLiteral("root")));
    EXPECT_EQ(registry->read(key, QStringLiteral("Quote")), RegistryValue::fromString(QStringLiteral("say \"hi\" to C:\\dir")));
    EXPECT_EQ(registry->read(key, QStringLiteral("Number")), RegistryValue::fromDword(0x1f));
    EXPECT_EQ(registry->read(key, QString()), RegistryValue::fromString(QStringLiteral("default")));
    EXPECT_EQ(registry->read(key, QStringLiteral("Bytes")), RegistryValue::fromBinary(QByteArray("\x01\xa2\xff")));
    EXPECT_EQ(registry->read(key, QStringLiteral("List")), RegistryValue::fromMultiString({QStringLiteral("a"), QStringLiteral("b")}));
    // A file of the older program is Latin-1, not UTF-8.
    EXPECT_EQ(registry->read(key, QStringLiteral("caf\u00e9")), RegistryValue::fromString(QStringLiteral("\u00e9t\u00e9")));
}

TEST(RegFileReader, StopsAtTheFirstBadLineKeepingWhatCameBefore)
{
    struct Case {
        const char *what;
        QByteArray text;
        QString error;
    };
    const QString syntaxAt3 = QStringLiteral("Syntax error in reg file f.reg at line 3");
    const QByteArray head = "REGEDIT4\r\n\"Before\"=\"kept\"\r\n";
    const QList<Case> cases = {
        {"second version", "; c\r\n\r\nREGEDIT5\r\n\"Before\"=\"kept\"\r\n", QStringLiteral("Bad file format.  Missing REGEDIT4 in first line.")},
        {"no header", "\"Before\"=\"kept\"\r\n", QStringLiteral("Bad file format.  Missing REGEDIT4 in first line.")},
        {"empty file", "", QStringLiteral("Bad file format.  Missing REGEDIT4 in first line.")},
        {"key without path", head + "[HKEY_CURRENT_USER]\r\n", syntaxAt3},
        {"key with an empty path", head + "[HKEY_CURRENT_USER\\]\r\n", syntaxAt3},
        {"misspelt root", head + "[HKEY_CURRENT_USR\\Software]\r\n", syntaxAt3},
        {"root in lower case", head + "[hkey_current_user\\Software]\r\n", syntaxAt3},
        {"unclosed key", head + "[HKEY_CURRENT_USER\\Software\r\n", syntaxAt3},
        {"key removal", head + "[-HKEY_CURRENT_USER\\Software]\r\n", syntaxAt3},
        {"another root", head + "[HKEY_LOCAL_MACHINE\\Software\\X]\r\n", QStringLiteral("Unable to open registry key HKEY_LOCAL_MACHINE\\Software\\X")},
        {"stray line", head + "Name=value\r\n", syntaxAt3},
        {"unclosed name", head + "\"Name=\"x\r\n", syntaxAt3},
        {"no equals sign", head + "\"Name\" \"x\"\r\n", syntaxAt3},
        {"unclosed string", head + "\"Name\"=\"x\r\n", syntaxAt3},
        {"escaped closing quote", head + "\"Name\"=\"x\\\"\r\n", syntaxAt3},
        {"text after the string", head + "\"Name\"=\"x\" y\r\n", syntaxAt3},
        {"dword without digits", head + "\"Name\"=dword:\r\n", syntaxAt3},
        {"dword with a letter", head + "\"Name\"=dword:12g4\r\n", syntaxAt3},
        {"dword of nine digits", head + "\"Name\"=dword:123456789\r\n", syntaxAt3},
        {"three-digit byte", head + "\"Name\"=hex:01,123\r\n", syntaxAt3},
        {"type that is no number", head + "\"Name\"=hex(b):01\r\n", syntaxAt3},
        {"hex without colon", head + "\"Name\"=hex 01\r\n", syntaxAt3},
        {"unknown data", head + "\"Name\"=word:1\r\n", syntaxAt3},
        {"continued bad line", head + "\"Name\"=hex:01,\\\r\n  zz,123\r\n\"After\"=\"x\"\r\n", syntaxAt3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto registry = freshRegistry(QStringLiteral("r"));
        // After follows every case, so its absence shows the reader stops at the first error
        // instead of skipping the bad line.
        const QByteArray text = c.text + "\"After\"=\"lost\"\r\n";
        const RegFileImport imported = importRegFile(*registry, text, QStringLiteral("f.reg"));
        EXPECT_FALSE(imported.ok);
        EXPECT_EQ(imported.error, c.error);
        // Only texts that open with REGEDIT4 get as far as the Before line; a comment, REGEDIT5 or
        // an empty file stops the reader before it.
        const bool headerRead = c.text.startsWith("REGEDIT4");
        EXPECT_EQ(registry->read(QString(), QStringLiteral("Before")).has_value(), headerRead);
        EXPECT_EQ(imported.valuesWritten, headerRead ? 1 : 0);
        EXPECT_FALSE(registry->read(QString(), QStringLiteral("After")).has_value());
    }
}

} // namespace
