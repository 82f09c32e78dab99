// brindle-cli: the headless front end. Runs one section download of the given groups
// with the same core, options file, settings store and browser as the desktop program.

#include "app/cli/cli_arguments.h"
#include "app/cli/progress_printer.h"
#include "app/cli/section_runs.h"
#include "common/log.h"
#include "common/pacing.h"
#include "common/text_utils.h"
#include "platform/browser/browser_environment.h"
#include "platform/browser/web_engine_browser.h"
#include "platform/dispatcher/dispatcher.h"
#include "platform/sound/sound_player.h"
#include "pool/file_transfer.h"
#include "settings/diagnostics/log_file.h"
#include "settings/options/download_options.h"
#include "settings/store/program_settings.h"
#include "site/retrieval/browser_page_access.h"
#include "site/retrieval/page_retrieval.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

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

// Ctrl-C stops the run the way the progress window's "stop all" does; a second one ends the program.
extern "C" void onInterrupt(int)
{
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
    setup.groups = run.groups;
    setup.options = &options;
    setup.debug = run.debug;
    return setup;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace brindle;
    prepareHeadlessEnvironment(debugAsked(argc, argv));
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    setNoticeSink([&err](const QString &text) { err << "brindle-cli: " << text << Qt::endl; });

    const CliParse parse = parseCliArguments(app.arguments(), qEnvironmentVariable("BRINDLE_PACING"));
    if (parse.outcome == CliParse::Outcome::Help) {
        out << parse.text;
        return 0;
    }
    if (parse.outcome == CliParse::Outcome::Error) {
        err << "brindle-cli: " << parse.text << Qt::endl;
        return 2;
    }
    const CliRun &run = parse.run;
    currentPacing() = Pacing::scaled(run.pacing);

    DownloadOptions options;
    options.load();
    installApplicationLog(options.enableAppLogging);
    if (!run.dir.isEmpty())
        options.saveDir = withTrailingSlash(QDir(run.dir).absolutePath());
    options.messageFormat = run.format;
    options.setSection(sectionByName(run.section).value_or(Section::Messages));

    WebEngineBrowser browser;
    PageRetrieval retrieval(browser);
    QtDispatcher dispatcher;
    BrowserPageAccess pages(retrieval, dispatcher);
    QtSoundPlayer sound;
    int width = 80;
    const ProgressPrinter::Output output = outputKind(width);
    ProgressPrinter printer(run.groups, out, output, width);
    printer.setOnRunEnded([&app] { app.quit(); });

    SectionWorker::Services services;
    services.pages = &pages;
    services.dispatcher = &dispatcher;
    services.progress = &printer;
    services.sound = &sound;
    services.pacing = currentPacing();
    HttpFileTransfer transfer;
    const std::unique_ptr<SectionWorker> worker =
        makeSectionWorker(options.section(), run, makeSetup(run, options), services, transfer);

    out << "Archive folder: " << options.saveDir << Qt::endl;
    g_runningWorker.store(worker.get());
    std::signal(SIGINT, onInterrupt);
    worker->resume();
    app.exec();
    worker->join();
    g_runningWorker.store(nullptr);

    printer.printTable();
    return printer.allGroupsSucceeded() ? 0 : 1;
}
