/*
 * Builds each desktop run's section worker. connectBrowser stores the page retrieval, the
 * dispatcher and the session hooks. create then makes a page access, file transfer and photo
 * download for the section's scope, and constructs the worker for that section on top of them.
 * Until connectBrowser has been called, create returns null.
 */
#include "app/desktop/desktop_run_workers.h"

#include "common/pacing.h"
#include "sections/messages/message_worker.h"
#include "platform/htmltext/html_text.h"
#include "sections/attachments/attachments_worker.h"
#include "sections/files/files_worker.h"
#include "sections/info/info_worker.h"
#include "sections/photos/photos_worker.h"
#include "ui/picture_viewer.h"
#include "site/retrieval/browser_page_access.h"

namespace brindle {

DesktopRunWorkers::DesktopRunWorkers() = default;
DesktopRunWorkers::~DesktopRunWorkers() = default;

void DesktopRunWorkers::connectBrowser(PageRetrieval &retrieval, Dispatcher &dispatcher, SessionHooks session)
{
    m_retrieval = &retrieval;
    m_dispatcher = &dispatcher;
    m_session = std::move(session);
}

std::unique_ptr<SectionWorker> DesktopRunWorkers::create(Section section, SectionWorker::Setup setup,
                                                         ProgressEvents &progress, const QList<int> &lastMessages,
                                                         const QList<int> &firstMessages)
{
    // Null before connectBrowser: no worker can be made without the browser side.
    if (!m_retrieval || !m_dispatcher)
        return nullptr;
    const ServiceScope scope = ServiceScope::forSection(section);
    // Each call replaces the previous run's page access, transfer and photo download. The new
    // worker refers to these, so they live until the next create or until this object is
    // destroyed.
    m_pages = std::make_unique<BrowserPageAccess>(*m_retrieval, *m_dispatcher, scope);
    m_transfer = std::make_unique<HttpFileTransfer>(scope.transferHosts());
    m_pictures = std::make_unique<StreamPhotoFileDownload>(scope.transferHosts());
    SectionWorker::Services services;
    services.pages = m_pages.get();
    services.dispatcher = m_dispatcher;
    services.progress = &progress;
    services.sound = m_sound;
    services.session = m_session;
    // Takes the pacing in force at the moment the worker is made.
    services.pacing = currentPacing();
    ViewerHandOff viewer;
    // The hand-off is set only with a viewer, options and no ignoreViewer. Otherwise the file
    // workers get an empty hand-off.
    if (m_viewer && setup.options && !setup.options->ignoreViewer)
        viewer = [picture = m_viewer](const QString &path) { picture->send(path); };
    switch (section) {
    case Section::Messages:
        return std::make_unique<MessageWorker>(std::move(setup), std::move(services), lastMessages, firstMessages,
                                               htmlToPlainText);
    case Section::Files:
        return std::make_unique<FilesWorker>(std::move(setup), std::move(services), *m_transfer, std::move(viewer));
    case Section::Attachments:
        return std::make_unique<AttachmentsWorker>(std::move(setup), std::move(services), *m_transfer,
                                                   std::move(viewer));
    case Section::Info:
        return std::make_unique<info::InfoWorker>(std::move(setup), std::move(services));
    // The Photos worker's login check runs synchronously on this run's page access.
    case Section::Photos: {
        auto *pages = m_pages.get();
        return std::make_unique<PhotosWorker>(std::move(setup), std::move(services), *m_transfer, *m_pictures,
                                              [pages] { pages->loginCheckSync(); }, std::move(viewer));
    }
    }
    // Reached only for a section the switch does not list.
    return nullptr;
}

} // namespace brindle
