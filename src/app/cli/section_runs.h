#pragma once

#include "app/cli/cli_arguments.h"
#include "engine/driver/section_worker.h"

#include <memory>

namespace brindle {

class FileTransfer;

// The worker of a run's section: messages, files or attachments. transfer serves the
// file requests of the Files and Attachments pools and outlives the worker.
std::unique_ptr<SectionWorker> makeSectionWorker(Section section, const CliRun &run, SectionWorker::Setup setup,
                                                 SectionWorker::Services services, FileTransfer &transfer);

} // namespace brindle
