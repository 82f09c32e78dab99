#pragma once

#include "engine/driver/session_hooks.h"
#include "pool/file_transfer.h"
#include "sections/photos/photo_file_download.h"
#include "ui/run_workers.h"

#include <memory>

namespace brindle {

class BrowserPageAccess;
class Dispatcher;
class PageRetrieval;
class PictureViewer;
class SoundPlayer;

// The workers of the desktop program's runs, each reaching the program's browser
// through a page access of its own and the main thread through the dispatcher.
class DesktopRunWorkers final : public RunWorkers {
public:
    DesktopRunWorkers();
    ~DesktopRunWorkers() override;

    // The browser side and the session, known once the console window exists.
    void connectBrowser(PageRetrieval &retrieval, Dispatcher &dispatcher, SessionHooks session);
    void setSound(SoundPlayer *sound) { m_sound = sound; }
    // Where the pools send each file they have stored, unless a run's options switch
    // the viewer off.
    void setViewer(PictureViewer *viewer) { m_viewer = viewer; }

    std::unique_ptr<SectionWorker> create(Section section, SectionWorker::Setup setup, ProgressEvents &progress,
                                          const QList<int> &lastMessages, const QList<int> &firstMessages) override;

private:
    PageRetrieval *m_retrieval = nullptr;
    Dispatcher *m_dispatcher = nullptr;
    SessionHooks m_session;
    SoundPlayer *m_sound = nullptr;
    PictureViewer *m_viewer = nullptr;
    // Serve every file request of the current run's pools, from any of their threads,
    // on the section's hosts; the pictures of the older photo pages are streamed.
    std::unique_ptr<HttpFileTransfer> m_transfer;
    std::unique_ptr<StreamPhotoFileDownload> m_pictures;
    // The page access of the current run; runs never overlap.
    std::unique_ptr<BrowserPageAccess> m_pages;
};

} // namespace brindle
