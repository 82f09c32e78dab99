// HttpClient against the curl command line on the same loopback URLs, in one run:
// one 200 MB file, and 500 files of 20 KB; plus the growth of peak memory while a
// 200 MB body goes to a file and while it is read through HttpStream.
//   http_bench [repeats]     (best of `repeats` runs per measurement, default 3)

#include "bench/bench_measure.h"
#include "platform/http/http_client.h"
#include "platform/http/http_stream.h"
#include "unit/http/loopback_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace brindle;
using namespace brindle::bench;

namespace {

// 200 MiB, that is 209715200 bytes.
constexpr qint64 BigSize = 200LL * 1024 * 1024;
constexpr int SmallCount = 500;
constexpr qint64 SmallSize = 20 * 1024;

bool curl(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("curl"), arguments) == 0;
}

void report(const char *what, double ours, double curl)
{
    std::printf("%-22s HttpClient %8.3f s   curl %8.3f s   ratio %5.2f (HttpClient / curl)\n", what, ours, curl, ours / curl);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric or zero argument gives 0 from atoi, which the max raises to 1.
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    test::useDirectConnections();

    const QByteArray block(256 * 1024, 'x');
    const QByteArray small(SmallSize, 's');
    test::LoopbackServer server;
    // The body is produced on demand, one block at a time, so the server never holds 200 MB.
    server.http.Get("/big", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content_provider(size_t(BigSize), "application/octet-stream",
                                 [&](size_t offset, size_t, httplib::DataSink &sink) {
                                     // Each call writes at most one block and less at the end. For
                                     // example, at offset BigSize - 100 it writes 100 bytes.
                                     const qint64 n = std::min<qint64>(block.size(), BigSize - qint64(offset));
                                     return sink.write(block.constData(), size_t(n));
                                 });
    });
    // Any number matches, and every small address returns the same 20 KB.
    server.http.Get(R"(/small/(\d+))", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(small.constData(), size_t(small.size()), "application/octet-stream");
    });
    server.http.set_tcp_nodelay(true); // no Nagle stalls on reused connections
    server.start();

    QTemporaryDir dir;
    const QString bigUrl = server.url(QStringLiteral("/big"));
    const QString bigFile = dir.filePath(QStringLiteral("big.bin"));
    QStringList smallUrls;
    QStringList curlConfig;
    for (int i = 0; i < SmallCount; ++i) {
        smallUrls << server.url(QStringLiteral("/small/%1").arg(i));
        // One url/output pair per file. With -K, a single curl process fetches all 500 files one
        // after another.
        curlConfig << QStringLiteral("url = \"%1\"\noutput = \"%2\"").arg(smallUrls.last(), dir.filePath(QStringLiteral("c%1").arg(i)));
    }
    const QString configPath = dir.filePath(QStringLiteral("curl.cfg"));
    {
        QFile config(configPath);
        config.open(QIODevice::WriteOnly);
        config.write(curlConfig.join(QLatin1Char('\n')).toUtf8());
    }

    const auto clientBig = [&] {
        HttpClient client;
        client.setTimeout(60000);
        // A run succeeds only when the file on disk has exactly BigSize bytes.
        return client.getToFile(bigUrl, bigFile) && QFileInfo(bigFile).size() == BigSize;
    };
    const auto streamBig = [&] {
        HttpStream stream(QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Win32)"), 60000);
        if (!stream.open(bigUrl))
            return false;
        char buffer[1024];
        qint64 total = 0;
        // Reads until read returns 0 or less. A short total fails the run, and bestSeconds then
        // ends the program.
        for (qint64 n; (n = stream.read(buffer, sizeof buffer)) > 0;)
            total += n;
        return total == BigSize;
    };
    const auto clientSmall = [&] {
        for (int i = 0; i < SmallCount; ++i) {
            HttpClient client; // a fresh client per request, as the pools do
            client.setTimeout(60000);
            if (!client.getToFile(smallUrls.at(i), dir.filePath(QStringLiteral("h%1").arg(i))))
                return false;
        }
        return true;
    };

    std::printf("best of %d runs; loopback server in this process\n", repeats);
    const double ourBig = bestSeconds(repeats, clientBig);
    // curl writes to the same file as HttpClient, replacing it.
    const double curlBig = bestSeconds(repeats, [&] { return curl({"-sS", "-o", bigFile, bigUrl}); });
    // A ratio above 1 means HttpClient was slower than curl.
    report("200 MB file", ourBig, curlBig);
    const double ourSmall = bestSeconds(repeats, clientSmall);
    const double curlSmall = bestSeconds(repeats, [&] { return curl({"-sS", "-K", configPath}); });
    report("500 files of 20 KB", ourSmall, curlSmall);
    const double streamed = bestSeconds(repeats, streamBig);
    std::printf("%-22s HttpStream %8.3f s   (1024-byte reads)\n", "200 MB stream", streamed);

    const auto intoMemory = [&] {
        // Gives the figure the other two are judged against: holding the whole body should grow
        // the peak by about 204800 KB.
        HttpClient client; // the control: a body kept in memory must show up
        return client.get(server.url(QStringLiteral("/big"))) && client.body().size() == BigSize;
    };
    std::printf("resident before: %lld KB\n", static_cast<long long>(statusKb("VmRSS:")));
    // Each figure comes from a separate peakGrowthKb call, which resets the peak before its run.
    // So each number covers that run alone.
    std::printf("peak memory growth: 200 MB to file %lld KB, 200 MB streamed %lld KB, "
                "control 200 MB into memory %lld KB\n",
                static_cast<long long>(peakGrowthKb(clientBig)), static_cast<long long>(peakGrowthKb(streamBig)),
                static_cast<long long>(peakGrowthKb(intoMemory)));
    // The server is stopped only after all the measurements.
    server.stop();
    return 0;
}
