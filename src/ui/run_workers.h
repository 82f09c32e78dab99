#pragma once

#include "common/section.h"
#include "engine/driver/section_worker.h"

#include <QList>

#include <memory>

namespace brindle {

class ProgressEvents;

// Makes the worker of a run for the section chosen in the start dialog. The worker
// is created not yet running; it reports to progress, which outlives it.
class RunWorkers {
public:
    virtual ~RunWorkers() = default;

    // lastMessages and firstMessages: each group's To and From of a Messages run.
    virtual std::unique_ptr<SectionWorker> create(Section section, SectionWorker::Setup setup, ProgressEvents &progress,
                                                  const QList<int> &lastMessages, const QList<int> &firstMessages) = 0;
};

} // namespace brindle
