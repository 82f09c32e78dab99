/*
 * Builds the worker for a run's section from the moved setup and services; only the photos worker
 * gets the picture download and the login check, and only the message worker the run's message
 * range.
 */
#include "app/cli/section_runs.h"

#include "sections/messages/message_worker.h"
#include "platform/htmltext/html_text.h"
#include "sections/attachments/attachments_worker.h"
#include "sections/files/files_worker.h"
#include "sections/info/info_worker.h"
#include "sections/photos/photo_file_download.h"
#include "sections/photos/photos_worker.h"

namespace brindle {

std::unique_ptr<SectionWorker> makeSectionWorker(Section section, const CliRun &run, SectionWorker::Setup setup,
                                                 SectionWorker::Services services, FileTransfer &transfer,
                                                 PhotoFileDownload &pictures, std::function<void()> loginCheck)
{
    switch (section) {
    case Section::Files:
        // Headless: no picture viewer.
        return std::make_unique<FilesWorker>(std::move(setup), std::move(services), transfer);
    case Section::Attachments:
        return std::make_unique<AttachmentsWorker>(std::move(setup), std::move(services), transfer);
    case Section::Photos:
        return std::make_unique<PhotosWorker>(std::move(setup), std::move(services), transfer, pictures,
                                              std::move(loginCheck));
    case Section::Info:
        return std::make_unique<info::InfoWorker>(std::move(setup), std::move(services));
    case Section::Messages:
        // Messages leaves the switch, so it and any section value the switch does not list build
        // the message worker below.
        break;
    }
    // Every group gets the same bounds: three groups with from 100 and to 200 give {200,200,200}
    // and {100,100,100}, passed to-first.
    const QList<int> to(run.groups.size(), run.to);
    const QList<int> from(run.groups.size(), run.from);
    return std::make_unique<MessageWorker>(std::move(setup), std::move(services), to, from, htmlToPlainText);
}

} // namespace brindle
