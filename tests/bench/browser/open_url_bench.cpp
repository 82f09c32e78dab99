// Cost of OpenURL with every fixed wait at zero: navigation, load, HTML read back
// and split into lines, on a loopback page. Run build/bin/open_url_bench.
#include "common/pacing.h"
#include "platform/browser/browser_environment.h"
#include "platform/browser/web_engine_browser.h"
#include "platform/http/http_client.h"
#include "site/retrieval/page_retrieval.h"
#include "support/test_env.h"
#include "test_site.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace brindle;

namespace {

// range(0) is the page size in KB, run at 16 and at 1024.
void bmOpenUrl(benchmark::State &state)
{
    test::TestSite &site = test::TestSite::shared();
    WebEngineBrowser browser{QString()};
    PageRetrieval retrieval(browser);
    const int kb = int(state.range(0));
    QStringList lines;
    qint64 bytes = 0;
    int n = 0;
    for (auto _ : state) {
        // A new query each time, so every page really is loaded and read.
        const QString address = site.url(QStringLiteral("/big?kb=%1&n=%2").arg(kb).arg(++n));
        // Fewer than 10 lines counts as an unread page. The benchmark then stops with an error
        // instead of timing a failure.
        if (!retrieval.openUrl(address, lines) || lines.size() < 10) {
            state.SkipWithError("page not read");
            break;
        }
        // Counts characters (UTF-16 units) plus one for each line end, not encoded bytes.
        for (const QString &line : std::as_const(lines))
            bytes += line.size() + 1;
    }
    state.SetBytesProcessed(bytes);
    // The line count of the last page read.
    state.counters["lines"] = double(lines.size());
}
// Wall time is measured because the work happens in the browser's own threads and processes, which
// the CPU time of this thread would miss.
BENCHMARK(bmOpenUrl)->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The parts of it: the load alone, and reading the loaded document's HTML back.
void bmLoadOnly(benchmark::State &state)
{
    test::TestSite &site = test::TestSite::shared();
    WebEngineBrowser browser{QString()};
    bool complete = false;
    QObject::connect(&browser, &Browser::documentComplete, [&] { complete = true; });
    int n = 0;
    for (auto _ : state) {
        complete = false;
        browser.navigate(site.url(QStringLiteral("/big?kb=%1&n=%2").arg(state.range(0)).arg(++n)));
        // Waits for both the completion signal and the browser no longer being busy, blocking
        // until events arrive.
        while (!complete || browser.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
BENCHMARK(bmLoadOnly)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void bmDocumentHtml(benchmark::State &state)
{
    test::TestSite &site = test::TestSite::shared();
    WebEngineBrowser browser{QString()};
    PageRetrieval retrieval(browser);
    QStringList lines;
    // The page is loaded once, outside the timing, so the loop times only reading the HTML back.
    retrieval.openUrl(site.url(QStringLiteral("/big?kb=%1").arg(state.range(0))), lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(browser.documentHtml());
}
BENCHMARK(bmDocumentHtml)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The loopback site alone serving the same page, for comparison.
void bmSiteOnly(benchmark::State &state)
{
    test::TestSite &site = test::TestSite::shared();
    int n = 0;
    for (auto _ : state) {
        // A new client is created for each request.
        HttpClient client;
        client.get(site.url(QStringLiteral("/big?kb=%1&n=%2").arg(state.range(0)).arg(++n)));
    }
}
BENCHMARK(bmSiteOnly)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    test::useTemporaryHome();
    // The offscreen platform lets the browser run with no display. The Chromium flags are set only
    // when none are already given.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                QByteArray("--disable-gpu --disable-background-networking --disable-component-update"));
    prepareBrowserEnvironment();
    // Qt WebEngine needs this attribute set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A scale of zero sets every fixed wait to zero.
    currentPacing() = Pacing::scaled(0);
    // Reads the benchmark's own flags, after QApplication has taken its flags.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
