// The older pools' picture download through the real streaming client against the
// simulated service on loopback: the picture's bytes, and nothing of an error answer
// or a broken transfer in place of an earlier file.
#include "sections/photos/photo_file_download.h"

#include "groupsim/fixture_loader.h"
#include "groupsim/groupsim_server.h"
#include "groupsim/photo_store.h"
#include "support/groupsim_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace brindle {
namespace {

// The group's top listing holds three photos used by index 0, 1 and 2: a whole 200000-byte
// picture, one marked missing, and one named by the fault rule, which cuts the transfer after 1000
// bytes.
const char kFixture[] = R"({
  "groups": [{"name": "Old", "photos": {"site": "oldest", "top": [
    {"file": "sunset.jpg", "size": 200000},
    {"file": "gone.jpg", "fault": "missing"},
    {"file": "cut.jpg", "size": 50000}]}}],
  "faults": [{"match": "f1.grp.yahoofs.com/groups/*/1000003/*", "cutAfter": 1000}]
})";

class PhotoFileDownloadTest : public ::testing::Test {
protected:
    // start(0) lets the system choose a free port and returns it, so a result above 0 means the
    // server is listening; the proxy then sends the client's requests to the simulated service.
    void SetUp() override
    {
        QString error;
        auto data = groupsim::loadFixture(QByteArray(kFixture), &error);
        ASSERT_TRUE(data) << error.toStdString();
        m_server = std::make_unique<groupsim::GroupsimServer>(std::move(*data));
        ASSERT_GT(m_server->start(0), 0);
        test::useProxy(QString::fromStdString(m_server->proxyUrl()));
    }
    // Stops the server and waits for it, so no request from one test can reach the next test's
    // server.
    void TearDown() override
    {
        m_server->requestStop();
        m_server->wait();
    }

    // Indexes the top listing in fixture order.
    const groupsim::SimPhoto &photo(int i) { return m_server->service().data().group("Old")->photos.top[std::size_t(i)]; }
    QString urlOf(int i)
    {
        const groupsim::SimGroup &group = *m_server->service().data().group("Old");
        return QString::fromStdString(groupsim::fileStorePictureUrl(group, photo(i), groupsim::PictureVariant::Shown));
    }
    // Writes "earlier" at the target, so a test can tell whether the download replaced the file.
    QString plant(const QString &name)
    {
        const QString path = m_folder.path() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("earlier");
        return path;
    }
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    QTemporaryDir m_folder;
    std::unique_ptr<groupsim::GroupsimServer> m_server;
    StreamPhotoFileDownload m_download;
};

TEST_F(PhotoFileDownloadTest, StoresThePictureBlockByBlock)
{
    const QString path = plant("sunset.jpg");
    const PhotoFileDownload::Result result = m_download.download(urlOf(0), path);
    ASSERT_EQ(result.status, DownloadStatus::Ok) << result.problem.toStdString();
    EXPECT_EQ(result.statusCode, 200);
    // The expected bytes come from the generator that the service itself uses, so the whole 200000
    // bytes are compared.
    QByteArray expected(200000, '\0');
    groupsim::fillPictureBytes(photo(0), groupsim::PictureVariant::Shown, 0, expected.data(), std::size_t(expected.size()));
    EXPECT_EQ(contentOf(path), expected);
}

TEST_F(PhotoFileDownloadTest, AnErrorAnswerOrABrokenTransferLeavesTheEarlierFile)
{
    const struct {
        int photo;
        int status;
    } cases[] = {{1, 404}, {2, 200}};
    // Photo 1 draws a 404; photo 2 starts with a 200 and then breaks off. Both must report an
    // error with a reason and leave the earlier file untouched.
    for (const auto &c : cases) {
        const QString path = plant("picture.jpg");
        const PhotoFileDownload::Result result = m_download.download(urlOf(c.photo), path);
        EXPECT_EQ(result.status, DownloadStatus::Error) << c.photo;
        EXPECT_EQ(result.statusCode, c.status);
        EXPECT_FALSE(result.problem.isEmpty());
        EXPECT_EQ(contentOf(path), "earlier");
        // Hidden files are listed too, so a temporary part file left behind would make the count
        // 2.
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no part file left";
    }
}

TEST_F(PhotoFileDownloadTest, ALockedFileIsLeftAloneAndCountsAsFetched)
{
    const QString path = plant("sunset.jpg");
    // An open-file-description write lock covers the whole file, since l_start and l_len are zero,
    // and it stays held until the descriptor is closed at the end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    // The journal is cleared so that only requests made by this download would appear in it.
    m_server->service().journal().clear();
    // A locked target counts as already fetched: the call reports Ok without asking the service
    // for anything.
    EXPECT_EQ(m_download.download(urlOf(0), path).status, DownloadStatus::Ok);
    EXPECT_TRUE(m_server->service().journal().toJson().isEmpty()) << "nothing asked of the service";
    EXPECT_EQ(contentOf(path), "earlier");
    ::close(fd);
}

} // namespace
} // namespace brindle
