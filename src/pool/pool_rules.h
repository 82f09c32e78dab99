#pragma once

#include "common/pacing.h"
#include "pool/pool_kind.h"

namespace brindle {

class DownloadOptions;

// The rules of the Files pool: up to threadCount items at once (1 to 9), a pass of
// Pacing::filesPoolPass, no start while the last finished item was Blocked.
PoolRules filesPoolRules(const DownloadOptions &options, const Pacing &pacing);

// The rules of the attachment and photo pools: one item at a time, a pass of
// Pacing::singlePoolPass, a stop request ends the loop at once, the item threads in the
// log; recordLine is written as the record is written.
PoolRules singleFilePoolRules(const DownloadOptions &options, const Pacing &pacing, const QString &recordLine);

} // namespace brindle
