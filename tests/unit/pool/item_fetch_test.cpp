// The steps pool items are made of: the size in the headers, the file fetch and what
// it leaves behind, the page fetch with its retries, locked files.
#include "pool/item_fetch.h"

#include "support/fake_file_transfer.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace brindle {
namespace {

using test::FakeFileTransfer;

// Gives the marker "<missing>" when the file cannot be opened, so a missing file never compares
// equal to an expected empty content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Each case expects the value on the last Content-Length line, matched without regard to case or
// surrounding spaces. A last line that is not a whole number, such as "many" after a valid 10 or
// "12abc", gives -1, as do an empty value, no such header, or a longer name like X-Content-Length.
// The value 5000000000 shows that sizes past 32 bits survive.
TEST(ParseContentLength, LastLineWinsAndOnlyWholeNumbersCount)
{
    const struct {
        const char *headers;
        qint64 length;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n", 1234},
        {"HTTP/1.1 200 OK\r\ncontent-length:77\r\n", 77},
        {"HTTP/1.1 200 OK\r\n  CONTENT-LENGTH:   5000000000  \r\n", 5000000000LL},
        {"Content-Length: 10\r\nContent-Length: 20\r\n", 20},
        {"Content-Length: 10\r\nContent-Length: many\r\n", -1},
        {"Content-Length: 12abc\r\n", -1},
        {"Content-Length:\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", -1},
        {"X-Content-Length: 5\r\n", -1},
        {"", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseContentLength(c.headers), c.length) << c.headers;
}

// Each test gets a fresh temporary folder and its own fake transfer, so served files and recorded
// calls never carry over between tests.
class ItemFetchTest : public ::testing::Test {
protected:
    QString target(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    FakeFileTransfer m_transfer;
};

TEST_F(ItemFetchTest, StoredFileGoesToTheViewerWithItsSize)
{
    m_transfer.serve(QStringLiteral("http://h/a.pdf"), QByteArray("12345"));
    QStringList shown;
    const FileFetch fetch = getPageToFile(m_transfer, QStringLiteral("http://h/a.pdf"), target("a.pdf"),
                                          QStringLiteral("http://ref/"), 60, [&](const QString &p) { shown << p; });
    // The viewer gets the stored path exactly once, the remote size equals the five served bytes,
    // and the referrer passed in reaches the transfer.
    EXPECT_EQ(fetch.outcome, FileFetch::Outcome::Fetched);
    EXPECT_EQ(fetch.remoteSize, 5);
    EXPECT_EQ(readFile(target("a.pdf")), QByteArray("12345"));
    EXPECT_EQ(shown, QStringList({target("a.pdf")}));
    EXPECT_EQ(m_transfer.referrers(), QStringList({"http://ref/"}));
}

TEST_F(ItemFetchTest, FailedTransfersLeaveTheEarlierFileAndNothingElse)
{
    // The earlier file is written first, so the test can show that neither a cut transfer nor a
    // 404 replaces it or removes it.
    ASSERT_TRUE(AtomicFile::writeAll(target("old.pdf"), "earlier run"));
    m_transfer.serve(QStringLiteral("http://h/old.pdf"), FakeFileTransfer::File{"new bytes", 200, true, true});
    m_transfer.serve(QStringLiteral("http://h/gone.pdf"), FakeFileTransfer::File{"", 404});
    QStringList shown;
    const auto viewer = [&](const QString &p) { shown << p; };

    const FileFetch cut = getPageToFile(m_transfer, QStringLiteral("http://h/old.pdf"), target("old.pdf"), {}, 60, viewer);
    EXPECT_EQ(cut.outcome, FileFetch::Outcome::Failed);
    // The cut transfer reports the system error ECONNRESET, while the 404 carries the HTTP status
    // in both errorCode and statusCode.
    EXPECT_EQ(cut.errorCode, ECONNRESET);
    const FileFetch missing = getPageToFile(m_transfer, QStringLiteral("http://h/gone.pdf"), target("gone.pdf"), {}, 60, viewer);
    EXPECT_EQ(missing.outcome, FileFetch::Outcome::Failed);
    EXPECT_EQ(missing.errorCode, 404);
    EXPECT_EQ(missing.statusCode, 404);

    EXPECT_EQ(readFile(target("old.pdf")), QByteArray("earlier run"));
    // Hidden files are listed too, to show that no partial or temporary file is left beside the
    // earlier one.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"old.pdf"}));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ItemFetchTest, LockedFileIsNeitherFetchedNorTouched)
{
    ASSERT_TRUE(AtomicFile::writeAll(target("held.doc"), "held"));
    m_transfer.serve(QStringLiteral("http://h/held.doc"), QByteArray("new"));
    // A write lock taken through an open file of its own, as another program would.
    const int fd = ::open(QFile::encodeName(target("held.doc")).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK ties the lock to this open file description, so it conflicts even with a check
    // made from this same process, which a per-process fcntl lock would not. The zeroed l_start
    // and l_len make the lock cover the whole file.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);

    EXPECT_TRUE(isFileLocked(target("held.doc")));
    const FileFetch fetch = getPageToFile(m_transfer, QStringLiteral("http://h/held.doc"), target("held.doc"), {}, 60, {});
    // A locked target stops the fetch before any request is made: the fake records no call, the
    // size stays -1 and the held content is unchanged.
    EXPECT_EQ(fetch.outcome, FileFetch::Outcome::Locked);
    EXPECT_EQ(fetch.remoteSize, -1);
    EXPECT_TRUE(m_transfer.calls().isEmpty());
    EXPECT_EQ(readFile(target("held.doc")), QByteArray("held"));
    ::close(fd);
    // Closing the only descriptor releases the lock, so the same path reads as unlocked again.
    EXPECT_FALSE(isFileLocked(target("held.doc")));
}

TEST_F(ItemFetchTest, LockedMeansAWriteLockHeldElsewhere)
{
    ASSERT_TRUE(AtomicFile::writeAll(target("f"), "x"));
    const QByteArray path = QFile::encodeName(target("f"));
    EXPECT_FALSE(isFileLocked(target("f")));
    EXPECT_FALSE(isFileLocked(target("missing")));

    // A shared flock is taken and released first; only the exclusive flock below must count as a
    // lock.
    const int shared = ::open(path.constData(), O_RDONLY);
    ASSERT_EQ(::flock(shared, LOCK_SH), 0);
    EXPECT_FALSE(isFileLocked(target("f"))) << "readers do not lock a file";
    ::close(shared);

    const int exclusive = ::open(path.constData(), O_RDONLY);
    ASSERT_EQ(::flock(exclusive, LOCK_EX), 0);
    EXPECT_TRUE(isFileLocked(target("f")));
    ::close(exclusive);
    EXPECT_FALSE(isFileLocked(target("f")));
}

TEST_F(ItemFetchTest, PageFetchTriesSixTimesTwentySecondsLongerEachTime)
{
    test::LogCapture logs;
    m_transfer.serve(QStringLiteral("http://h/view"), FakeFileTransfer::File{"<html>page</html>", 200, true, false, 5});
    const FileTransfer::Answer answer = getPageWithRetries(m_transfer, QStringLiteral("http://h/view"), {}, 60);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, QStringLiteral("<html>page</html>"));
    // Timeouts are in milliseconds and grow by 20 seconds per attempt from the given 60 seconds:
    // 60000, 80000, up to 160000. Five of the six requests are retries, hence five log lines.
    EXPECT_EQ(m_transfer.pageTimeouts(), QList<qint64>({60000, 80000, 100000, 120000, 140000, 160000}));
    EXPECT_EQ(logs.count(QStringLiteral("Retrying for PDLItem")), 5);

    m_transfer.clearCalls();
    m_transfer.serve(QStringLiteral("http://h/never"), FakeFileTransfer::File{"", 200, true, false, 99});
    // With a 10-second start the attempts run 10000, 30000, 50000, 70000, 90000 and 110000 ms, and
    // the fetch fails after the sixth without making a seventh.
    EXPECT_FALSE(getPageWithRetries(m_transfer, QStringLiteral("http://h/never"), {}, 10).ok);
    EXPECT_EQ(m_transfer.pageTimeouts().size(), 6);
    EXPECT_EQ(m_transfer.pageTimeouts().last(), 110000);
}

TEST_F(ItemFetchTest, ProbeTakesTheSizeWhateverTheStatus)
{
    m_transfer.serve(QStringLiteral("http://h/a"), QByteArray(321, 'x'));
    m_transfer.serve(QStringLiteral("http://h/b"), FakeFileTransfer::File{"xx", 200, false});
    // Each probe makes exactly one HEAD request; for the first, the size is the 321 served bytes.
    EXPECT_EQ(probeRemoteSize(m_transfer, QStringLiteral("http://h/a"), {}, 60), 321);
    EXPECT_EQ(probeRemoteSize(m_transfer, QStringLiteral("http://h/b"), {}, 60), -1);
    EXPECT_EQ(m_transfer.calls(), QStringList({"HEAD http://h/a", "HEAD http://h/b"}));
}

} // namespace
} // namespace brindle
