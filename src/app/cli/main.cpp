// brindle-cli: the headless front end. Runs section downloads of the given groups
// with the same core, options file, settings store and browser as the desktop program.

#include "app/cli/archive_commands.h"
#include "app/cli/cli_arguments.h"
#include "app/cli/cli_session.h"
#include "app/cli/progress_printer.h"
#include "app/cli/section_runs.h"
#include "app/cli/session_arguments.h"
#include "app/cli/settings_command.h"
#include "common/log.h"
#include "common/pacing.h"
#include "common/text_utils.h"
#include "platform/browser/browser_environment.h"
#include "platform/browser/web_engine_browser.h"
#include "platform/dispatcher/dispatcher.h"
#include "platform/sound/sound_player.h"
#include "pool/file_transfer.h"
#include "sections/photos/photo_file_download.h"
#include "settings/diagnostics/log_file.h"
#include "settings/options/download_options.h"
#include "settings/store/program_settings.h"
#include "site/retrieval/browser_page_access.h"
#include "site/retrieval/page_retrieval.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// The browser engine runs without a display and without background traffic. Its
// own reports (start-up, sandbox, the toolkit's warnings) are for --debug runs only.
void prepareHeadlessEnvironment(bool debug)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking --disable-component-update");
    if (!debug) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --log-level=3");
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtFatalMsg)
                std::fprintf(stderr, "brindle-cli: %s\n", message.toLocal8Bit().constData());
        });
    }
    brindle::prepareBrowserEnvironment();
}

bool debugAsked(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--debug") == 0)
            return true;
    }
    return false;
}

// A terminal gets one progress line drawn in place; a file or a pipe a line per event.
brindle::ProgressPrinter::Output outputKind(int &width)
{
    width = 80;
    winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        width = size.ws_col;
    return ::isatty(STDOUT_FILENO) ? brindle::ProgressPrinter::Output::Terminal : brindle::ProgressPrinter::Output::Lines;
}

std::atomic<brindle::SectionWorker *> g_runningWorker{nullptr};
std::atomic<bool> g_interrupted{false};

// Ctrl-C stops the run the way the progress window's "stop all" does, and no further
// section starts; a second one ends the program.
extern "C" void onInterrupt(int)
{
    g_interrupted.store(true);
    if (brindle::SectionWorker *worker = g_runningWorker.load())
        worker->requestStopAll();
    std::signal(SIGINT, SIG_DFL);
}

brindle::SectionWorker::Setup makeSetup(const brindle::CliRun &run, brindle::DownloadOptions &options)
{
    brindle::SectionWorker::Setup setup;
    // The desktop program's last user: groups of that user's list get their last
    // downloaded message recorded, as after a run of the desktop program.
    setup.userName = brindle::readUserName();
    setup.password = brindle::readPassword();
    setup.groups = run.groups;
    setup.options = &options;
    setup.debug = run.debug;
    return setup;
}

// The options of this run; --debug also switches the log and the page copies on
// (for this run only: the options file is not written).
void loadOptions(brindle::DownloadOptions &options, bool debug)
{
    options.load();
    if (debug) {
        options.enableAppLogging = true;
        options.debugDownloads = true;
    }
    brindle::installApplicationLog(options.enableAppLogging);
}

// The first line of standard input, not echoed when it is a terminal.
QString readPasswordFromStdin()
{
    termios saved{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return line;
}

// login, logout, groups: the session on the program's browser.
int runSessionCommand(const brindle::SessionCommand &command, QTextStream &out, QTextStream &err)
{
    using namespace brindle;
    currentPacing() = Pacing::scaled(command.pacing);
    const QString password = command.kind == SessionCommand::Kind::Login ? readPasswordFromStdin() : QString();
    DownloadOptions options;
    loadOptions(options, command.debug);

    WebEngineBrowser browser;
    PageRetrieval retrieval(browser);
    CliSession session(retrieval, options, out, err);
    switch (command.kind) {
    case SessionCommand::Kind::Login:
        return session.login(command.user, password);
    case SessionCommand::Kind::Logout:
        return session.logout();
    case SessionCommand::Kind::Groups:
        return session.groups(command.refresh);
    }
    return 2;
}

// One section of the run, from its worker's start to its end; the printer keeps its rows.
void runSection(const brindle::CliRun &run, brindle::DownloadOptions &options, brindle::PageRetrieval &retrieval,
                brindle::CliSession &session, brindle::ProgressPrinter &printer, QApplication &app)
{
    using namespace brindle;
    QtDispatcher dispatcher;
    const ServiceScope scope = ServiceScope::forSection(options.section());
    BrowserPageAccess pages(retrieval, dispatcher, scope);
    QtSoundPlayer sound;
    printer.setOnRunEnded([&app] { app.quit(); });

    SectionWorker::Services services;
    services.pages = &pages;
    services.dispatcher = &dispatcher;
    services.progress = &printer;
    services.sound = &sound;
    services.session = session.workerHooks();
    services.pacing = currentPacing();
    HttpFileTransfer transfer(scope.transferHosts());
    StreamPhotoFileDownload pictures(scope.transferHosts());
    const std::unique_ptr<SectionWorker> worker =
        makeSectionWorker(options.section(), run, makeSetup(run, options), services, transfer, pictures,
                          [&pages] { pages.loginCheckSync(); });
    g_runningWorker.store(worker.get());
    if (g_interrupted.load())
        worker->requestStopAll();
    worker->resume();
    app.exec();
    worker->join();
    g_runningWorker.store(nullptr);
}

int runDownload(const brindle::CliRun &run, QApplication &app, QTextStream &out)
{
    using namespace brindle;
    currentPacing() = Pacing::scaled(run.pacing);

    DownloadOptions options;
    loadOptions(options, run.debug);
    if (!run.dir.isEmpty())
        options.saveDir = withTrailingSlash(QDir(run.dir).absolutePath());
    options.messageFormat = run.format;
    if (run.refetch)
        options.ignoreDuplicated = false;

    WebEngineBrowser browser;
    PageRetrieval retrieval(browser);
    QTextStream err(stderr);
    CliSession session(retrieval, options, out, err);
    session.signInForDownload();
    int width = 80;
    const ProgressPrinter::Output output = outputKind(width);
    out << "Archive folder: " << options.saveDir << Qt::endl;
    std::signal(SIGINT, onInterrupt);

    std::vector<std::unique_ptr<ProgressPrinter>> printers;
    for (const Section section : run.sections) {
        if (g_interrupted.load())
            break;
        options.setSection(section);
        if (run.sections.size() > 1)
            out << "== " << sectionFolderName(section) << Qt::endl;
        printers.push_back(std::make_unique<ProgressPrinter>(run.groups, out, output, width));
        if (run.sections.size() > 1)
            printers.back()->setSectionLabel(sectionFolderName(section));
        runSection(run, options, retrieval, session, *printers.back(), app);
    }

    QList<const ProgressPrinter *> runs;
    for (const auto &printer : printers)
        runs.append(printer.get());
    ProgressPrinter::printTable(out, runs);
    indexAfterDownload(options.saveDir, out, err);
    const bool everySectionRan = printers.size() == std::size_t(run.sections.size());
    // Of a group's every section, one it does not have is no failure.
    const bool every = run.sections.size() > 1;
    const bool succeeded = std::all_of(runs.begin(), runs.end(),
                                       [every](const ProgressPrinter *p) { return p->allGroupsSucceeded(every); });
    return everySectionRan && succeeded ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace brindle;
    // Settings move without the browser engine: a core application is enough.
    if (isSettingsCommandLine(QStringList(argv, argv + argc)))
        return settingsCommandMain(argc, argv);
    // index, search, export and import need no browser engine.
    if (const std::optional<int> status = runArchiveCommand(argc, argv))
        return *status;
    prepareHeadlessEnvironment(debugAsked(argc, argv));
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    setNoticeSink([&err](const QString &text) { err << "brindle-cli: " << text << Qt::endl; });
    const QString pacing = qEnvironmentVariable("BRINDLE_PACING");

    if (isSessionCommand(app.arguments())) {
        const SessionParse parse = parseSessionCommand(app.arguments(), pacing);
        if (parse.outcome == SessionParse::Outcome::Error) {
            err << "brindle-cli: " << parse.text << Qt::endl;
            return 2;
        }
        if (parse.outcome == SessionParse::Outcome::Run)
            return runSessionCommand(parse.command, out, err);
        out << parseCliArguments({app.arguments().first(), QStringLiteral("--help")}, pacing).text
            << sessionCommandsUsage();
        return 0;
    }
    const CliParse parse = parseCliArguments(app.arguments(), pacing);
    if (parse.outcome == CliParse::Outcome::Help) {
        out << parse.text << sessionCommandsUsage();
        return 0;
    }
    if (parse.outcome == CliParse::Outcome::Error) {
        err << "brindle-cli: " << parse.text << Qt::endl;
        return 2;
    }
    return runDownload(parse.run, app, out);
}
