/*
 * Turns a section worker's progress events into text and keeps one row per group for the summary
 * table. On a terminal, progress texts replace a single line drawn in place; every other line goes
 * through printLine, which erases that line, prints, and redraws it, so lasting output never mixes
 * with the bar. groupRow updates the rows that printTable and allGroupsSucceeded later read, and
 * runEnded calls the handler set with setOnRunEnded.
 */
#include "app/cli/progress_printer.h"

#include "app/cli/terminal_text.h"

#include <algorithm>

namespace brindle {

// Widths under 20 become 20. Every group starts unreported and Waiting, in the given order, which
// groupRow's index refers to.
ProgressPrinter::ProgressPrinter(QStringList groups, QTextStream &out, Output output, int width)
    : m_out(out)
    , m_output(output)
    , m_width(std::max(width, 20))
{
    for (const QString &group : groups)
        m_rows.append(Row{group, false, DownloadStatus::Waiting, {}});
}

// Matching is by case-sensitive prefix: "Downloading 3 of 10" counts, "downloading 3 of 10" does
// not.
bool ProgressPrinter::isProgressText(const QString &text)
{
    static const QStringList starts = {
        QStringLiteral("Downloading "), QStringLiteral("Checking Group"), QStringLiteral("Getting "),
        QStringLiteral("Waiting "),     QStringLiteral("Completed "),     QStringLiteral("Finished "),
        QStringLiteral("Trying to Download "),
    };
    return std::any_of(starts.begin(), starts.end(), [&](const QString &start) { return text.startsWith(start); });
}

// Counts the position one-based in an inclusive range: minimum 0, maximum 9, position 4 gives
// (4-0+1)/10 = 0.5, so 10 of 20 cells are filled and the text is "[##########----------]  50%".
// The share is clamped to 0..1 and the percent truncated and padded to a width of 3.
QString ProgressPrinter::bar(int minimum, int maximum, int position, int cells)
{
    if (maximum <= minimum)
        return {};
    const double done = std::clamp(double(position - minimum + 1) / double(maximum - minimum + 1), 0.0, 1.0);
    const int filled = int(done * cells + 0.5);
    return QStringLiteral("[%1%2] %3%").arg(QString(filled, QLatin1Char('#')), QString(cells - filled, QLatin1Char('-')))
        .arg(int(done * 100), 3);
}

void ProgressPrinter::printLine(const QString &line)
{
    clearProgress();
    m_out << terminalField(line) << Qt::endl;
    drawProgress();
}

void ProgressPrinter::clearProgress()
{
    // The carriage return and erase-to-end-of-line are only written while a progress line is
    // shown, so Lines output gets no escape codes.
    if (m_progressShown)
        m_out << "\r\x1b[K";
    m_progressShown = false;
}

void ProgressPrinter::drawProgress()
{
    if (m_output != Output::Terminal || m_progressText.isEmpty())
        return;
    const QString meter = bar(m_itemMinimum, m_itemMaximum, m_itemPosition);
    QString line = QStringLiteral("   ") + terminalField(m_progressText.simplified());
    // Leaves the last column free and two spaces before the meter: width 80 with a 27-character
    // meter leaves 50 characters for the text.
    const int room = m_width - 1 - int(meter.size()) - 2;
    if (line.size() > room)
        line = line.left(std::max(room, 0));
    m_out << "\r" << line << (meter.isEmpty() ? QString() : QStringLiteral("  ") + meter) << "\x1b[K";
    // The line has no endl, so it is flushed here to appear at once.
    m_out.flush();
    m_progressShown = true;
}

void ProgressPrinter::groupText(const QString &text, int)
{
    printLine(QStringLiteral("== ") + text);
}

void ProgressPrinter::itemText(const QString &text, int position)
{
    // A progress text on a terminal only replaces the live line and skips the repeat filter; every
    // other text, and in Lines mode every text, is printed unless it equals the last one printed.
    if (m_output == Output::Terminal && isProgressText(text)) {
        m_progressText = text;
        m_itemPosition = position;
        clearProgress();
        drawProgress();
        return;
    }
    if (text == m_lastItemText)
        return;
    m_lastItemText = text;
    printLine(QStringLiteral("   ") + text);
}

void ProgressPrinter::groupRange(int, int)
{
}

void ProgressPrinter::itemRange(int minimum, int maximum)
{
    m_itemMinimum = minimum;
    m_itemMaximum = maximum;
    if (m_output == Output::Lines)
        m_out << "   items " << minimum << " to " << maximum << Qt::endl;
}

void ProgressPrinter::itemReset()
{
    m_lastItemText.clear();
    // A 0..0 range makes bar return an empty string, so the meter disappears until itemRange gives
    // a new range.
    m_itemMinimum = m_itemMaximum = m_itemPosition = 0;
}

void ProgressPrinter::groupRow(int groupIndex, DownloadStatus status, const RowCounters &counters)
{
    if (groupIndex < 0 || groupIndex >= m_rows.size())
        return;
    Row &row = m_rows[groupIndex];
    // A status line is printed on the group's first report and on each status change; counter
    // updates alone print nothing.
    const bool changed = !row.reported || row.status != status;
    row.reported = true;
    row.status = status;
    // Counters not given keep their values, as the window's columns do.
    for (const RowCounter &counter : counters) {
        auto it = std::find_if(row.counters.begin(), row.counters.end(),
                               [&](const RowCounter &c) { return c.kind == counter.kind; });
        if (it == row.counters.end())
            row.counters.append(counter);
        else
            it->value = counter.value;
    }
    if (status != DownloadStatus::Starting && status != DownloadStatus::Downloading)
        m_progressText.clear(); // the group is over: its progress line goes
    if (changed)
        printLine(QStringLiteral("   [") + row.group + QStringLiteral("] ") + statusText(status));
}

void ProgressPrinter::itemFailed(int groupIndex, const QString &line)
{
    // An unknown index still prints the line, with empty brackets.
    const QString group = groupIndex >= 0 && groupIndex < m_rows.size() ? m_rows.at(groupIndex).group : QString();
    printLine(QStringLiteral("   [%1] %2").arg(group, line));
}

void ProgressPrinter::runEnded()
{
    // Cleared first so printLine does not redraw a finished progress line after "Run ended.".
    m_progressText.clear();
    printLine(QStringLiteral("Run ended."));
    if (m_onRunEnded)
        m_onRunEnded();
}

void ProgressPrinter::printTable(QTextStream &out, const QList<const ProgressPrinter *> &runs)
{
    // A first pass finds the widest group name (at least 5, for "Group"), the counter kinds in
    // first-seen order across all runs, and a section column width (at least 7) only when some run
    // has a label.
    QList<RowCounterKind> kinds;
    int groupWidth = 5;
    int sectionWidth = 0;
    for (const ProgressPrinter *run : runs) {
        for (const Row &row : run->m_rows) {
            groupWidth = std::max(groupWidth, int(row.group.size()));
            for (const RowCounter &c : row.counters) {
                if (!kinds.contains(c.kind))
                    kinds.append(c.kind);
            }
        }
        if (!run->m_sectionLabel.isEmpty())
            sectionWidth = std::max({sectionWidth, 7, int(run->m_sectionLabel.size())});
    }
    // Counter columns are right-justified, each at least 9 wide or its caption plus two.
    const auto width = [](RowCounterKind kind) { return std::max(9, int(counterCaption(kind).size()) + 2); };

    out << Qt::endl << QStringLiteral("Group").leftJustified(groupWidth + 2);
    if (sectionWidth > 0)
        out << QStringLiteral("Section").leftJustified(sectionWidth + 2);
    out << QStringLiteral("Status").leftJustified(16);
    for (const RowCounterKind kind : kinds)
        out << counterCaption(kind).rightJustified(width(kind));
    out << Qt::endl;
    for (const ProgressPrinter *run : runs) {
        for (const Row &row : run->m_rows) {
            const QString status = row.reported ? statusText(row.status) : QStringLiteral("(not reached)");
            out << row.group.leftJustified(groupWidth + 2);
            if (sectionWidth > 0)
                out << run->m_sectionLabel.leftJustified(sectionWidth + 2);
            out << status.leftJustified(16);
            for (const RowCounterKind kind : kinds) {
                auto it = std::find_if(row.counters.begin(), row.counters.end(),
                                       [&](const RowCounter &c) { return c.kind == kind; });
                // A row without a given counter kind gets a blank cell of that column's width.
                out << (it == row.counters.end() ? QString() : QString::number(it->value)).rightJustified(width(kind));
            }
            out << Qt::endl;
        }
    }
    out.flush();
}

bool ProgressPrinter::allGroupsSucceeded(bool missingSectionCounts) const
{
    return std::all_of(m_rows.begin(), m_rows.end(), [missingSectionCounts](const Row &row) {
        // A group that never reported fails, whatever its status field holds.
        return row.reported
            && (row.status == DownloadStatus::Completed || row.status == DownloadStatus::Ok
                || (missingSectionCounts && row.status == DownloadStatus::NotAvailable));
    });
}

} // namespace brindle
