/*
 * Builds the PoolRules of the two pool kinds from the user's download options and the pacing
 * values; both kinds get the same start delay.
 */
#include "pool/pool_rules.h"

#include "settings/options/download_options.h"

#include <algorithm>

namespace brindle {

namespace {

// With the download delay on, a pool waits that many seconds after starting an item.
std::chrono::milliseconds startDelay(const DownloadOptions &options, const Pacing &pacing)
{
    if (!options.enableDownloadDelay)
        return std::chrono::milliseconds(0);
    // With downloadDelay 3 and downloadDelaySecondMs 1000 the delay is 3000 ms; the qint64 cast
    // keeps the product from overflowing int.
    return std::chrono::milliseconds(qint64(options.downloadDelay) * pacing.downloadDelaySecondMs);
}

} // namespace

PoolRules filesPoolRules(const DownloadOptions &options, const Pacing &pacing)
{
    PoolRules rules;
    // A thread count of 0 gives 1, and 12 gives 9.
    rules.maxRunning = std::clamp(options.threadCount, 1, 9);
    rules.pass = pacing.filesPoolPass;
    rules.stopEndsAtOnce = false;
    rules.holdOnBlocked = true;
    rules.logsItemThreads = false;
    rules.startDelay = startDelay(options, pacing);
    return rules;
}

PoolRules singleFilePoolRules(const DownloadOptions &options, const Pacing &pacing, const QString &recordLine)
{
    PoolRules rules;
    rules.maxRunning = 1;
    rules.pass = pacing.singlePoolPass;
    rules.stopEndsAtOnce = true;
    rules.holdOnBlocked = false;
    rules.logsItemThreads = true;
    rules.recordLine = recordLine;
    rules.fetchFaultLine = QStringLiteral("Error in Photo Execute");
    rules.startDelay = startDelay(options, pacing);
    return rules;
}

} // namespace brindle
