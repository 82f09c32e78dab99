#pragma once

// Time and memory measurements shared by the in-process benchmarks.

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace brindle::bench {

// The shortest of `repeats` runs, in seconds; prepare runs untimed before each. A run
// that fails ends the benchmark.
inline double bestSeconds(int repeats, const std::function<void()> &prepare, const std::function<bool()> &run)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        if (prepare)
            prepare();
        const auto start = Clock::now();
        if (!run()) {
            std::fprintf(stderr, "a run failed\n");
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

inline double bestSeconds(int repeats, const std::function<bool()> &run)
{
    return bestSeconds(repeats, {}, run);
}

// A "kB" field of /proc/self/status (VmRSS:, VmHWM:); -1 when it cannot be read.
inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Growth of the peak resident size (KB) over what is resident before run().
inline qint64 peakGrowthKb(const std::function<bool()> &run)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets the peak to the current size
    clear.close();
    const qint64 before = statusKb("VmRSS:");
    if (!run())
        std::fprintf(stderr, "a run failed\n");
    return statusKb("VmHWM:") - before;
}

} // namespace brindle::bench
