/*
 * These tests check Registry, a store of keys and values kept in an SQLite file. They cover the
 * raw bytes of each value type, and names and key paths that ignore case while keeping their first
 * spelling and their creation order. They also cover creating and deleting keys, private file
 * modes, and two threads writing at once. The last tests cover recovery: a file that is not a
 * store is moved aside, a store with a damaged index has its values carried over, and a location
 * where no file can be made falls back to memory.
 */
#include "common/app_folders.h"
#include "common/log.h"
#include "platform/registry/registry.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <thread>

using namespace brindle;

namespace {

using brindle::test::LogCapture;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = test::temporaryHome() + QStringLiteral("registry/") + QString::fromLatin1(info->name()) + QLatin1Char('/');
        QDir().mkpath(m_folder);
        m_file = m_folder + QStringLiteral("registry.sqlite3");
    }

    // The moved-aside stores, without their -wal and -shm companions.
    QStringList asideFiles() const
    {
        // Aside copies are named after the store plus ".corrupt-". Their -wal and -shm companions
        // are dropped, so each damaged store counts once.
        QStringList names = QDir(m_folder).entryList({QStringLiteral("registry.sqlite3.corrupt-*")}, QDir::AllEntries);
        names.removeIf([](const QString &name) { return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm")); });
        return names;
    }

    QString m_folder;
    QString m_file;
};

const QString kKey = QStringLiteral("Software\\Brindle2");

// Keeps only the permission bits. If stat fails, the zeroed struct gives 0, so a missing file
// fails a check for 0600.
unsigned modeOf(const QString &path)
{
    struct stat info {};
    ::stat(path.toLocal8Bit().constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

TEST(RegistryValue, RawFormsAndReadingThemBack)
{
    // Strings are stored as UTF-8 with a closing zero byte, and an empty string as that byte
    // alone. A multi-string ends each string with a zero and adds one more, so {"a","bc"} becomes
    // "a\0bc\0\0". DWORD and QWORD bytes come lowest first, so 0x01020304 becomes 04 03 02 01.
    const struct {
        RegistryValue value;
        QByteArray raw;
    } cases[] = {
        {RegistryValue::fromString(QStringLiteral("ab")), QByteArray("ab\0", 3)},
        {RegistryValue::fromString(QString()), QByteArray("\0", 1)},
        {RegistryValue::fromString(QStringLiteral("\u00e9")), QByteArray("\xc3\xa9\0", 3)},
        {RegistryValue::fromExpandString(QStringLiteral("%HOME%")), QByteArray("%HOME%\0", 7)},
        {RegistryValue::fromMultiString({QStringLiteral("a"), QStringLiteral("bc")}), QByteArray("a\0bc\0\0", 6)},
        {RegistryValue::fromDword(0x01020304), QByteArray("\x04\x03\x02\x01", 4)},
        {RegistryValue::fromQword(0x0102030405060708ULL), QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8)},
        {RegistryValue::fromBinary(QByteArray("\0\xff", 2)), QByteArray("\0\xff", 2)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.value.data.toHex(), c.raw.toHex()) << int(c.value.type);

    EXPECT_EQ(RegistryValue::fromMultiString({QStringLiteral("a"), QStringLiteral("bc")}).toMultiString(),
              QStringList({QStringLiteral("a"), QStringLiteral("bc")}));
    EXPECT_EQ(RegistryValue::fromQword(7).toQword(), 7u);
    // A string's text ends at its first zero byte, as raw data written from an export may carry one.
    EXPECT_EQ((RegistryValue{RegistryType::String, QByteArray("ab\0cd", 5)}.toString()), QStringLiteral("ab"));
    EXPECT_EQ((RegistryValue{RegistryType::String, QByteArray("ab")}.toString()), QStringLiteral("ab"));
    // Wrong types and sizes read as nothing rather than as a guess.
    EXPECT_FALSE(RegistryValue::fromDword(1).toString());
    EXPECT_FALSE(RegistryValue::fromString(QStringLiteral("1")).toDword());
    // A DWORD is read only from exactly four bytes, so three bytes give nothing; likewise, eight
    // zero bytes of binary type give no QWORD.
    EXPECT_FALSE((RegistryValue{RegistryType::Dword, QByteArray(3, '\1')}.toDword()));
    EXPECT_FALSE(RegistryValue::fromBinary(QByteArray(8, '\0')).toQword());
}

TEST_F(RegistryTest, EveryTypeSurvivesReopening)
{
    // Besides each constructor, the list holds an empty binary, a type number with no named
    // constructor, and the default value under an empty name. All are written in one Registry and
    // read back in a fresh one.
    const QList<std::pair<QString, RegistryValue>> values = {
        {QStringLiteral("Text"), RegistryValue::fromString(QStringLiteral("h\u00e9llo w\u00f6rld"))},
        {QStringLiteral("Empty"), RegistryValue::fromString(QString())},
        {QStringLiteral("Expand"), RegistryValue::fromExpandString(QStringLiteral("%HOME%/x"))},
        {QStringLiteral("Multi"), RegistryValue::fromMultiString({QStringLiteral("one"), QStringLiteral("two")})},
        {QStringLiteral("Dword"), RegistryValue::fromDword(0xfffffffe)},
        {QStringLiteral("Qword"), RegistryValue::fromQword(0x8000000000000001ULL)},
        {QStringLiteral("Binary"), RegistryValue::fromBinary(QByteArray("\0\1\2\0", 4))},
        {QStringLiteral("NoData"), RegistryValue::fromBinary(QByteArray())},
        {QStringLiteral("BigEndian"), RegistryValue{RegistryType(5), QByteArray("\0\0\0\1", 4)}},
        {QString(), RegistryValue::fromString(QStringLiteral("default value"))},
    };
    {
        Registry registry(m_file);
        for (const auto &[name, value] : values)
            ASSERT_TRUE(registry.write(kKey, name, value)) << name.toStdString();
    }
    Registry registry(m_file);
    for (const auto &[name, value] : values) {
        const auto read = registry.read(kKey, name);
        ASSERT_TRUE(read.has_value()) << name.toStdString();
        EXPECT_EQ(read->type, value.type) << name.toStdString();
        EXPECT_EQ(read->data.toHex(), value.data.toHex()) << name.toStdString();
    }
    // An absent name reads as no value at all, not as an empty one.
    EXPECT_FALSE(registry.read(kKey, QStringLiteral("Missing")).has_value());
}

TEST_F(RegistryTest, NamesIgnoreCaseKeepFirstSpellingAndCreationOrder)
{
    Registry registry(m_file);
    for (const char *name : {"Zeta", "alpha", "Mid", "\u00c4rger"})
        registry.write(kKey, QString::fromUtf8(name), RegistryValue::fromString(QString::fromUtf8(name)));
    // Rewriting under another spelling keeps the first spelling and the place.
    registry.write(kKey, QStringLiteral("ALPHA"), RegistryValue::fromDword(2));
    // Case matching reaches beyond ASCII: the lower-case ä spelling finds the existing Ärger
    // value.
    registry.write(kKey, QString::fromUtf8("\u00e4RGER"), RegistryValue::fromDword(3));
    EXPECT_EQ(registry.valueNames(kKey), QStringList({QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Mid"),
                                                      QString::fromUtf8("\u00c4rger")}));
    EXPECT_EQ(registry.read(kKey, QStringLiteral("aLpHa")), RegistryValue::fromDword(2));
    // Key paths ignore case just as value names do.
    EXPECT_EQ(registry.read(QStringLiteral("SOFTWARE\\brindle2"), QString::fromUtf8("\u00e4rger")), RegistryValue::fromDword(3));

    // A value deleted and written again comes last.
    registry.deleteValue(kKey, QStringLiteral("zeta"));
    // Deleting a value drops its place, so writing it again appends it under the new spelling
    // zETA.
    registry.write(kKey, QStringLiteral("zETA"), RegistryValue::fromDword(1));
    EXPECT_EQ(registry.valueNames(kKey), QStringList({QStringLiteral("alpha"), QStringLiteral("Mid"),
                                                      QString::fromUtf8("\u00c4rger"), QStringLiteral("zETA")}));

    registry.createKey(QStringLiteral("Software\\Brindle2\\Profiles\\zoe"));
    registry.createKey(QStringLiteral("software\\BRINDLE2\\profiles\\Adam\\deeper"));
    // Leading, trailing and doubled backslashes are ignored, so this names the existing zoe key
    // and adds nothing; the line before created Adam along with its subkey.
    registry.createKey(QStringLiteral("\\Software\\\\Brindle2\\PROFILES\\ZOE\\"));
    EXPECT_EQ(registry.keyNames(QStringLiteral("Software\\Brindle2\\Profiles")), QStringList({QStringLiteral("zoe"), QStringLiteral("Adam")}));
    EXPECT_EQ(registry.keyNames(QString()), QStringList({QStringLiteral("Software")}));
    EXPECT_EQ(registry.keyNames(QStringLiteral("Software\\Brindle2")), QStringList({QStringLiteral("Profiles")}));
}

TEST_F(RegistryTest, KeyOperations)
{
    Registry registry(m_file);
    const QString profiles = QStringLiteral("Software\\Brindle2\\Profiles");
    const QString user = profiles + QStringLiteral("\\joe");

    // Reading never creates keys; deleting what is missing succeeds.
    EXPECT_FALSE(registry.read(user, QStringLiteral("g")).has_value());
    EXPECT_TRUE(registry.valueNames(user).isEmpty());
    // Nothing above created profiles: reads, and deleting a missing value or key, leave the store
    // unchanged.
    EXPECT_FALSE(registry.keyExists(profiles));
    EXPECT_TRUE(registry.deleteValue(user, QStringLiteral("g")));
    EXPECT_TRUE(registry.deleteKey(user));
    EXPECT_FALSE(registry.keyExists(profiles));

    // A value named joe under profiles sits beside the key of that name, to show it survives when
    // that key is deleted.
    registry.write(profiles, QStringLiteral("joe"), RegistryValue::fromBinary("pw"));
    registry.write(user, QStringLiteral("g1"), RegistryValue::fromString(QStringLiteral("C:N")));
    registry.write(user + QStringLiteral("\\sub"), QStringLiteral("x"), RegistryValue::fromDword(1));
    EXPECT_TRUE(registry.keyExists(QStringLiteral("software\\brindle2\\profiles\\JOE\\SUB")));

    // Replacing values keeps the subkeys and takes the new order.
    ASSERT_TRUE(registry.replaceValues(user, {{QStringLiteral("b"), RegistryValue::fromString(QStringLiteral("1"))},
                                              {QStringLiteral("a"), RegistryValue::fromString(QStringLiteral("2"))}}));
    // replaceValues drops the old g1, keeps the order given (b before a) and leaves the subkey
    // alone.
    EXPECT_EQ(registry.valueNames(user), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_TRUE(registry.keyExists(user + QStringLiteral("\\sub")));

    // Deleting a key takes its values and subkeys along; a new key of that name starts empty.
    ASSERT_TRUE(registry.deleteKey(QStringLiteral("SOFTWARE\\Brindle2\\profiles\\Joe")));
    EXPECT_FALSE(registry.keyExists(user + QStringLiteral("\\sub")));
    registry.createKey(user + QStringLiteral("\\sub"));
    EXPECT_TRUE(registry.valueNames(user).isEmpty());
    EXPECT_FALSE(registry.read(user + QStringLiteral("\\sub"), QStringLiteral("x")).has_value());
    EXPECT_EQ(registry.read(profiles, QStringLiteral("joe")), RegistryValue::fromBinary("pw"));
    // The root itself cannot be deleted.
    EXPECT_FALSE(registry.deleteKey(QStringLiteral("\\")));

    // Modify sees the current value; declining to change writes nothing, not even the key.
    EXPECT_TRUE(registry.modify(QStringLiteral("Software\\Other"), QStringLiteral("v"), [](const auto &current) {
        EXPECT_FALSE(current.has_value());
        return std::optional<RegistryValue>();
    }));
    EXPECT_FALSE(registry.keyExists(QStringLiteral("Software\\Other")));
    registry.modify(profiles, QStringLiteral("JOE"), [](const auto &current) {
        // The callback gets the value found under the other spelling JOE and returns the one to
        // store.
        return RegistryValue::fromBinary(current->data + "!");
    });
    EXPECT_EQ(registry.read(profiles, QStringLiteral("joe")), RegistryValue::fromBinary("pw!"));
}

TEST_F(RegistryTest, DefaultFileIsInTheConfigFolderAndPrivate)
{
    EXPECT_EQ(Registry::defaultFilePath(), configFolder() + QStringLiteral("brindle/registry.sqlite3"));
    // The default path lies below the test's temporary home, so the test stays out of the real
    // configuration folder.
    EXPECT_TRUE(Registry::defaultFilePath().startsWith(test::temporaryHome()));
    {
        Registry registry;
        EXPECT_TRUE(registry.isPersistent());
        EXPECT_EQ(registry.filePath(), Registry::defaultFilePath());
        registry.write(kKey, QStringLiteral("UMask"), RegistryValue::fromBinary("secret"));
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            const QFileInfo file(Registry::defaultFilePath() + suffix);
            // The main file is always checked; -wal and -shm are checked only when they exist,
            // since modeOf of a missing file gives 0.
            if (file.exists() || suffix.isEmpty()) {
                EXPECT_EQ(modeOf(file.filePath()), 0600) << suffix.toStdString();
            }
        }
    }
    // A store file that others can read is made private when opened.
    QFile(m_file).open(QIODevice::WriteOnly);
    ::chmod(m_file.toLocal8Bit().constData(), 0644);
    Registry registry(m_file);
    // Opening the store changes the file's mode from 0644 to 0600.
    EXPECT_EQ(modeOf(m_file), 0600);
}

// Both threads write their own values and count in one shared value through
// Modify; no write may be lost, whether they share the object or each has its own
// connection to the file.
TEST_F(RegistryTest, TwoThreadsWriteAtOnce)
{
    constexpr int kPerThread = 300;
    // shared decides whether the worker thread uses main itself or the second object, other, on
    // the same file.
    for (const bool shared : {true, false}) {
        const QString file = m_folder + (shared ? QStringLiteral("shared.sqlite3") : QStringLiteral("separate.sqlite3"));
        Registry main(file);
        Registry other(file);
        auto work = [&](Registry &registry, const QString &prefix) {
            for (int i = 0; i < kPerThread; ++i) {
                EXPECT_TRUE(registry.write(QStringLiteral("Software\\Brindle2\\") + prefix, QString::number(i), RegistryValue::fromDword(i)));
                // Each call adds one to Count, so 2 x 300 calls must leave 600; an update lost
                // between the read and the write would leave less.
                EXPECT_TRUE(registry.modify(kKey, QStringLiteral("Count"), [](const std::optional<RegistryValue> &current) {
                    return RegistryValue::fromDword(current ? *current->toDword() + 1 : 1);
                }));
                // The listing adds reads between the writes.
                registry.valueNames(kKey);
            }
        };
        std::thread worker(work, std::ref(shared ? main : other), QStringLiteral("Worker"));
        work(main, QStringLiteral("Main"));
        worker.join();

        Registry check(file);
        EXPECT_EQ(check.read(kKey, QStringLiteral("Count"))->toDword(), 2u * kPerThread) << (shared ? "shared" : "separate");
        for (const QString &prefix : {QStringLiteral("Main"), QStringLiteral("Worker")}) {
            const QStringList names = check.valueNames(QStringLiteral("Software\\Brindle2\\") + prefix);
            // Each thread's values must all be present and in the order written, 0 to 299.
            ASSERT_EQ(names.size(), kPerThread);
            for (int i = 0; i < kPerThread; ++i)
                EXPECT_EQ(names.at(i), QString::number(i));
        }
    }
}

// A file that is not a store at all is moved aside unchanged and a new store starts.
TEST_F(RegistryTest, UnreadableFileIsMovedAsideAndReplaced)
{
    const struct {
        const char *kind;
        QByteArray bytes; // empty: a folder stands where the file should be
    } cases[] = {
        {"garbage", QByteArray(8192, '\x5a')},
        {"text", QByteArray("[HKEY_CURRENT_USER\\Software\\Brindle2]\r\n\"UMask\"=\"x\"\r\n")},
        {"folder", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case starts from an empty folder, so the single aside file counted belongs to this
        // case.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        if (c.bytes.isEmpty()) {
            // mkpath on the file's own path puts a folder where the store should be.
            QDir().mkpath(m_file);
        } else {
            QFile file(m_file);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        LogCapture log;
        {
            Registry registry(m_file);
            EXPECT_TRUE(registry.isPersistent());
            EXPECT_TRUE(registry.keyNames(QString()).isEmpty());
            EXPECT_TRUE(registry.write(kKey, QStringLiteral("After"), RegistryValue::fromDword(1)));
        }
        // A second Registry on the same path finds the value, so the new store took the bad file's
        // place on disk.
        EXPECT_EQ(Registry(m_file).read(kKey, QStringLiteral("After")), RegistryValue::fromDword(1));

        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(log.text().contains(QStringLiteral("is damaged"))) << log.text().toStdString();
        EXPECT_TRUE(log.text().contains(aside.first())) << log.text().toStdString();
        // The folder case is not compared, because a folder has no bytes to read back.
        if (!c.bytes.isEmpty()) {
            QFile kept(m_folder + aside.first());
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.bytes);
        }
    }
}

// A store whose name index is damaged: the values still read from the table, and
// every one of them is carried over into the new store, in order.
TEST_F(RegistryTest, DamagedStoreKeepsEveryReadableValue)
{
    {
        Registry registry(m_file);
        for (int i = 0; i < 60; ++i)
            registry.write(kKey + QStringLiteral("\\Profiles\\joe"), QStringLiteral("group%1").arg(i), RegistryValue::fromString(QStringLiteral("C:N:A%1").arg(i)));
        // The 60 group values plus UMask make the 61 values the log must report as recovered. The
        // empty key checks that keys without values are carried over too.
        registry.write(kKey, QStringLiteral("UMask"), RegistryValue::fromBinary(QByteArray("\x01\0\x02", 3)));
        registry.createKey(kKey + QStringLiteral("\\Empty"));
    }
    // Overwrite the root page of the value name index.
    qint64 page = 0;
    int pageSize = 0;
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(m_file.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        // Finds the root page of the index SQLite built for the table's unique constraint, along
        // with the database page size.
        sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master"
                               " WHERE name = 'sqlite_autoindex_reg_value_1'", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        page = sqlite3_column_int64(stmt, 0);
        pageSize = sqlite3_column_int(stmt, 1);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    // The data must sit in the main file with no WAL content left; otherwise a newer copy in the
    // WAL could shadow the page overwritten below.
    ASSERT_FALSE(QFileInfo::exists(m_file + QStringLiteral("-wal")) && QFileInfo(m_file + QStringLiteral("-wal")).size() > 0);
    {
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so page 3 with 4096-byte pages starts at byte 8192.
        file.seek((page - 1) * pageSize);
        file.write(QByteArray(pageSize, '\xee'));
    }

    LogCapture log;
    Registry registry(m_file);
    ASSERT_EQ(asideFiles().size(), 1);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Recovered 61 values"))) << log.text().toStdString();
    const QStringList names = registry.valueNames(kKey + QStringLiteral("\\Profiles\\joe"));
    ASSERT_EQ(names.size(), 60);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(names.at(i), QStringLiteral("group%1").arg(i));
        // The values are read back through a differently spelled key path.
        EXPECT_EQ(registry.read(kKey + QStringLiteral("\\profiles\\JOE"), names.at(i))->toString(), QStringLiteral("C:N:A%1").arg(i));
    }
    EXPECT_EQ(registry.read(kKey, QStringLiteral("umask")), RegistryValue::fromBinary(QByteArray("\x01\0\x02", 3)));
    EXPECT_TRUE(registry.keyExists(kKey + QStringLiteral("\\Empty")));
}

// Where no file can be made at all, the program still runs, with settings in memory.
TEST_F(RegistryTest, UnusableLocationFallsBackToMemory)
{
    // A plain file stands where the store's folder should be, so the folder cannot be made.
    QFile blocker(m_folder + QStringLiteral("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogCapture log;
    Registry registry(m_folder + QStringLiteral("not-a-folder/registry.sqlite3"));
    EXPECT_FALSE(registry.isPersistent());
    EXPECT_TRUE(log.text().contains(QStringLiteral("cannot be used"))) << log.text().toStdString();
    EXPECT_TRUE(registry.write(kKey, QStringLiteral("DLMode"), RegistryValue::fromDword(3)));
    EXPECT_EQ(registry.read(kKey, QStringLiteral("dlmode")), RegistryValue::fromDword(3));
    // The blocking file is left as it was, not removed to make room for the store.
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}
