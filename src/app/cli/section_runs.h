#pragma once

#include "app/cli/cli_arguments.h"
#include "engine/driver/section_worker.h"

#include <functional>
#include <memory>

namespace brindle {

class FileTransfer;
class PhotoFileDownload;

// The worker of a run's section: messages, files, attachments, photos or Group Info. transfer
// serves the file requests of the pools and pictures the older photo pages' pictures;
// both outlive the worker. loginCheck runs the
// login check from the worker's thread (the Photos run checks between its steps).
std::unique_ptr<SectionWorker> makeSectionWorker(Section section, const CliRun &run, SectionWorker::Setup setup,
                                                 SectionWorker::Services services, FileTransfer &transfer,
                                                 PhotoFileDownload &pictures, std::function<void()> loginCheck = {});

} // namespace brindle
