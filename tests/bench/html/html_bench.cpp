// Throughput of reading large pages: run build/bin/html_bench.
#include "platform/html/html_page.h"

#include <benchmark/benchmark.h>

using namespace brindle;

namespace {

// A QString length, so 20 million UTF-16 units. report() counts the UTF-8 bytes instead.
constexpr qsizetype kPageBytes = 20 * 1000 * 1000;

// A message list page grown to the wanted size: table rows with links, text,
// character references and some sloppy markup.
QString messageListPage(qsizetype bytes)
{
    QString page = "<!DOCTYPE html><html><head><title>foo</title></head><body><table class=\"datatable\">";
    // Adds whole rows until the length is reached, so the page can end up a little longer than
    // requested.
    for (int n = 1; page.size() < bytes; ++n) {
        const QString number = QString::number(n);
        page += "<tr class=\"msg\"><td class=\"subject\"><a href=\"/group/foo/message/" + number + "\">Re: question " +
                number + " &amp; answer</a></td><td class=\"author\"><a href=/group/foo/post?act=reply&amp;messageNum=" +
                number + ">sender" + number + "</a><td>Mon Jan 5, 2004 10:23 am<br>\n<img src=\"/img/" + number +
                ".gif\"> caf\u00e9 \u65e5\u672c</td></tr>\n";
    }
    return page + "</table></body></html>";
}

// The same kind of content, each row nested as deep as a browser allows.
QString deeplyNestedPage(qsizetype bytes)
{
    QString page = "<html><body>";
    // The 500 divs are never closed, so every paragraph after them sits 500 levels deep.
    for (int i = 0; i < 500; ++i)
        page += "<div>";
    for (int n = 1; page.size() < bytes; ++n)
        page += "<p><a href=\"/group/foo/message/" + QString::number(n) + "\">message</a> text</p>\n";
    return page;
}

const QString &samplePage()
{
    // Built once, on the first call, and shared by the three benchmarks that use it. Building
    // happens before each timing loop.
    static const QString page = messageListPage(kPageBytes);
    return page;
}

void report(benchmark::State &state, const QString &page, qsizetype found)
{
    // The UTF-8 size per iteration, larger than page.size() because of the non-ASCII text in every
    // row.
    state.SetBytesProcessed(int64_t(state.iterations()) * page.toUtf8().size());
    state.counters["found"] = double(found);
}

void bmLinkTargets(benchmark::State &state)
{
    const QString &page = samplePage();
    qsizetype found = 0;
    // The page is parsed inside the loop, so each iteration times parsing plus the query.
    for (auto _ : state)
        found = HtmlPage(page).linkTargets().size();
    report(state, page, found);
}

void bmLinkTargetsDeepNesting(benchmark::State &state)
{
    static const QString page = deeplyNestedPage(kPageBytes);
    qsizetype found = 0;
    for (auto _ : state)
        found = HtmlPage(page).linkTargets().size();
    report(state, page, found);
}

void bmItems(benchmark::State &state)
{
    const QString &page = samplePage();
    qsizetype found = 0;
    for (auto _ : state)
        found = HtmlPage(page).items().size();
    report(state, page, found);
}

void bmTableCells(benchmark::State &state)
{
    const QString &page = samplePage();
    qsizetype found = 0;
    for (auto _ : state)
        found = HtmlPage(page).tableCells().size();
    report(state, page, found);
}

} // namespace

// Three fixed iterations, since each one parses a 20-million-character page.
BENCHMARK(bmLinkTargets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bmLinkTargetsDeepNesting)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bmItems)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bmTableCells)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
