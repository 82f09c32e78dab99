// The Files pool against curl --parallel on the same groupsim addresses, in one run:
// 500 files of 20 KB and one file of 500 MB, with pools of 1, 4 and 9 items (curl
// with --parallel-max of the same number). The big file is also compared with curl
// followed by a flush of its file to disk, as the pool's writer flushes before its
// rename (the small files too, against curl followed by a flush of each); and the
// growth of resident memory while the pool fetches the big file is shown.
//   pool_bench [repeats] [big file MB]   (best of `repeats` runs, default 3; 500 MB)

#include "bench/bench_measure.h"
#include "common/pacing.h"
#include "groupsim/file_store.h"
#include "groupsim/groupsim_server.h"
#include "platform/dispatcher/dispatcher.h"
#include "pool/download_pool.h"
#include "pool/file_transfer.h"
#include "pool/pool_rules.h"
#include "sections/files/files_pool_kind.h"
#include "sections/files/files_site.h"
#include "settings/options/download_options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

using namespace brindle;
using namespace brindle::bench;

namespace {

constexpr int kSmallCount = 500;
constexpr std::uint64_t kSmallSize = 20 * 1024;
const std::string kGroup = "PoolBench";

bool shell(const QString &command)
{
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) == 0;
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

groupsim::SimData benchData(std::uint64_t bigSize)
{
    groupsim::SimGroup group;
    group.name = kGroup;
    for (int i = 0; i < kSmallCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/Small/f%03d.bin", i);
        group.files.push_back(groupsim::SimFile{name, kSmallSize, std::uint64_t(1000 + i), false, {}, {}});
    }
    group.files.push_back(groupsim::SimFile{"/Big/big.bin", bigSize, 77, false, {}, {}});
    groupsim::SimData data;
    data.groups.push_back(std::move(group));
    return data;
}

// One Files pool over the addresses, as a Files run would start it (pacing zero).
class FilesPoolRun {
public:
    FilesPoolRun(const QString &archive, int threads)
        : m_site(nullptr, false, &m_options, QString(), QString(), QString::fromStdString(kGroup))
    {
        m_options.threadCount = threads;
        m_options.ignoreViewer = true;
        m_options.saveDir = archive;
        m_site.setArchiveFolder(SafePath::below(archive, {QStringLiteral("Files"), QString::fromStdString(kGroup)}));
        m_record = PoolRecord(SafePath::below(archive, {QStringLiteral("record.ini")}));
    }

    bool fetch(const QStringList &addresses, const QString &folder, qint64 expectedSize)
    {
        QList<PoolEntry> entries;
        for (const QString &a : addresses)
            entries.append(PoolEntry{a, {}, {}});
        const FilesPoolKind kind(m_site, folder, m_transfer, m_record, m_options, {});
        DownloadPool pool(kind, entries, folder, filesPoolRules(m_options, Pacing::scaled(0)), m_dispatcher, m_record);
        pool.resume();
        while (!pool.finished() || pool.runningCount() > 0)
            pool.waitForChange(std::chrono::milliseconds(50));
        if (pool.successCount() != addresses.size())
            return false;
        for (const QString &a : addresses) {
            if (QFileInfo(m_site.localFilePath(a, folder).path()).size() != expectedSize)
                return false;
        }
        return true;
    }

private:
    DownloadOptions m_options;
    FilesSite m_site;
    PoolRecord m_record;
    HttpFileTransfer m_transfer;
    InlineDispatcher m_dispatcher;
};

void report(const char *what, int n, double ours, double curl)
{
    std::printf("%-36s N=%d  pool %8.3f s   curl %8.3f s   speed %5.2fx curl\n", what, n, ours, curl, curl / ours);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const std::uint64_t bigSize = std::uint64_t(argc > 2 ? std::max(1, atoi(argv[2])) : 500) * 1024 * 1024;

    const groupsim::SimData data = benchData(bigSize);
    QStringList smallUrls;
    for (int i = 0; i < kSmallCount; ++i)
        smallUrls << QString::fromStdString(groupsim::fileStoreUrl(data.groups[0], data.groups[0].files[std::size_t(i)]));
    const QString bigUrl = QString::fromStdString(groupsim::fileStoreUrl(data.groups[0], "/Big/big.bin"));

    groupsim::GroupsimServer server{benchData(bigSize)};
    if (server.start(0) < 0) {
        std::fprintf(stderr, "groupsim did not start\n");
        return 1;
    }
    // Both the pool and curl reach groupsim as their proxy.
    qputenv("http_proxy", QByteArray::fromStdString(server.proxyUrl()));
    qunsetenv("no_proxy");

    // Every run writes into a folder of its own, and nothing is deleted before the
    // end: creating files right after deleting many is slow on some file systems,
    // and would weigh on whichever side ran after a clean-up.
    QTemporaryDir dir;
    int runs = 0;
    QString ours;
    QString theirs;
    const auto fresh = [&] {
        ++runs;
        ours = dir.filePath(QStringLiteral("ours%1").arg(runs));
        theirs = dir.filePath(QStringLiteral("curl%1").arg(runs));
        QDir().mkpath(ours);
        QDir().mkpath(theirs);
    };
    // The big file alone is removed before the next run: one file, and 500 MB each.
    const auto freshBig = [&] {
        QDir(ours).removeRecursively();
        QDir(theirs).removeRecursively();
        fresh();
    };
    const auto curlConfig = [&] {
        QStringList config;
        for (int i = 0; i < kSmallCount; ++i)
            config << QStringLiteral("url = \"%1\"\noutput = \"%2/c%3\"").arg(smallUrls.at(i), theirs).arg(i);
        const QString path = theirs + QStringLiteral("/curl.cfg");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(config.join(QLatin1Char('\n')).toUtf8());
        return path;
    };

    std::printf("best of %d runs; groupsim in this process on loopback, as the proxy; files written to %s\n", repeats,
                qPrintable(dir.path()));
    for (const int n : {1, 4, 9}) {
        const double pool = bestSeconds(repeats, fresh, [&] {
            return FilesPoolRun(ours, n).fetch(smallUrls, QStringLiteral("/Small/"), qint64(kSmallSize));
        });
        QString config;
        const double curl = bestSeconds(repeats, [&] { fresh(); config = curlConfig(); }, [&] {
            return shell(QStringLiteral("curl -sS --no-progress-meter --fail --parallel --parallel-max %1 -K %2").arg(n).arg(quoted(config)));
        });
        report("500 files of 20 KB", n, pool, curl);
        // The pool flushes every file before it renames it into place; curl followed by a
        // flush of each of its files shows what that costs.
        const double curlFlushed = bestSeconds(repeats, [&] { fresh(); config = curlConfig(); }, [&] {
            return shell(QStringLiteral("curl -sS --no-progress-meter --fail --parallel --parallel-max %1 -K %2 && sync %3/c*")
                             .arg(n)
                             .arg(quoted(config), quoted(theirs)));
        });
        report("500 files of 20 KB (curl then sync)", n, pool, curlFlushed);
    }
    for (const int n : {1, 4, 9}) {
        const double pool = bestSeconds(repeats, freshBig, [&] {
            return FilesPoolRun(ours, n).fetch({bigUrl}, QStringLiteral("/Big/"), qint64(bigSize));
        });
        const double curl = bestSeconds(repeats, freshBig, [&] {
            const QString target = quoted(theirs + QStringLiteral("/big.bin"));
            return shell(QStringLiteral("curl -sS --no-progress-meter --fail --parallel --parallel-max %1 -o %2 %3 && sync %2")
                             .arg(n).arg(target, quoted(bigUrl)));
        });
        report(qPrintable(QStringLiteral("%1 MB file (curl then sync)").arg(bigSize >> 20)), n, pool, curl);
    }
    freshBig();
    std::printf("resident before: %lld KB\n", static_cast<long long>(statusKb("VmRSS:")));
    const qint64 growth = peakGrowthKb([&] { return FilesPoolRun(ours, 9).fetch({bigUrl}, QStringLiteral("/Big/"), qint64(bigSize)); });
    std::printf("peak resident memory growth while the pool fetches the %llu MB file: %lld KB\n",
                static_cast<unsigned long long>(bigSize >> 20), static_cast<long long>(growth));
    return 0;
}
