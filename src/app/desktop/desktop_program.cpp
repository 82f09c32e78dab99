#include "app/desktop/desktop_program.h"

#include "platform/browser/web_engine_browser.h"
#include "session/account_groups.h"
#include "session/login_controller.h"
#include "session/my_groups_reader.h"
#include "session/service_login.h"
#include "settings/diagnostics/log_file.h"
#include "site/retrieval/page_retrieval.h"
#include "ui/console_window.h"
#include "ui/dialog_prompts.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

// The program's pictures live in a static library: their registration is asked for by name.
static void registerProgramResources()
{
    Q_INIT_RESOURCE(brindle);
}

namespace brindle {

DesktopProgram::DesktopProgram(Shell &shell, QObject *parent)
    : QObject(parent)
    , m_shell(shell)
{
    m_workers.setSound(&m_sound);
    m_workers.setViewer(&m_viewer);
}

DesktopProgram::~DesktopProgram()
{
    // The session's parts refer to the windows and the browser: they go first.
    m_login.reset();
    m_groups.reset();
    m_reader.reset();
    m_service.reset();
    m_prompts.reset();
    m_mainWindow.reset();
    m_console.reset();
    m_retrieval.reset();
    m_browser.reset();
}

void DesktopProgram::start()
{
    registerProgramResources();
    // No application display name: Qt would append it to every window title, and
    // the windows' own titles name the program already.
    QGuiApplication::setDesktopFileName(QStringLiteral("brindle"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brindle/brindle.svg")));
    QApplication::setQuitOnLastWindowClosed(false);
    installApplicationLog(false);

    m_mainWindow = std::make_unique<MainWindow>(
        MainWindow::Parts{m_options, m_session, m_tree, m_shell, m_tools, m_workers, m_viewer});
    connect(m_mainWindow.get(), &MainWindow::closed, this, &DesktopProgram::finished);
    // Placed first, so the start-up windows stand over the main window's place.
    placeMainWindow();
    m_mainWindow->start();
    m_mainWindow->createBusyWindow();
    createConsole();
    m_mainWindow->show();
}

void DesktopProgram::createConsole()
{
    m_browser = std::make_unique<WebEngineBrowser>();
    m_console = std::make_unique<ConsoleWindow>(*m_browser);
    m_retrieval = std::make_unique<PageRetrieval>(*m_browser);
    m_dispatcher = std::make_unique<QtDispatcher>();
    m_prompts = std::make_unique<DialogPrompts>(m_shell, m_mainWindow.get());
    m_service = std::make_unique<ServiceLogin>(*m_retrieval, m_options, m_session);
    m_service->installLoginCheck();
    m_reader = std::make_unique<MyGroupsReader>(*m_retrieval, m_options, m_mainWindow.get());
    m_groups = std::make_unique<AccountGroups>(
        AccountGroups::Parts{m_session, m_tree, *m_reader, *m_prompts, *m_mainWindow, m_console.get()});
    m_login = std::make_unique<LoginController>(LoginController::Parts{
        *m_browser, m_options, m_session, *m_service, *m_groups, *m_prompts, *m_mainWindow, m_console.get()});
    m_workers.connectBrowser(*m_retrieval, *m_dispatcher, m_service->workerHooks());
    m_mainWindow->attachSession(*m_login, *m_groups);
    m_mainWindow->attachConsole(m_console.get());
    m_mainWindow->attachBrowser(m_browser.get());
}

void DesktopProgram::placeMainWindow()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // As large as the window will be once shown, so it stays centred then.
    const QSize size =
        m_mainWindow->size().expandedTo(m_mainWindow->minimumSizeHint()).boundedTo(area.size() - QSize(40, 60));
    m_mainWindow->resize(size);
    m_mainWindow->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

int DesktopProgram::run()
{
    connect(this, &DesktopProgram::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    start();
    return QApplication::exec();
}

} // namespace brindle
