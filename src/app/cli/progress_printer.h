#pragma once

#include "engine/driver/progress_events.h"

#include <QList>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace brindle {

// Shows a run's progress events as text and keeps each group's last row for the
// final table. Texts are printed without their control characters (terminalField), so
// no escape sequence from a page's names reaches the terminal. On a terminal the item progress is one line that is redrawn in place
// (the text, a bar and the share done); group lines, status changes and notes stay
// on lines of their own. Otherwise (a file, a pipe) every event is a line.
class ProgressPrinter final : public ProgressEvents {
public:
    enum class Output { Lines, Terminal };

    ProgressPrinter(QStringList groups, QTextStream &out, Output output = Output::Lines, int width = 80);

    void groupText(const QString &text, int position) override;
    void itemText(const QString &text, int position) override;
    void groupRange(int minimum, int maximum) override;
    void itemRange(int minimum, int maximum) override;
    void itemReset() override;
    void groupRow(int groupIndex, DownloadStatus status, const RowCounters &counters) override;
    void itemFailed(int groupIndex, const QString &line) override;
    void runEnded() override;

    // Called once the run has ended.
    void setOnRunEnded(std::function<void()> handler) { m_onRunEnded = std::move(handler); }

    // Names the section in the final table of a run of several sections.
    void setSectionLabel(const QString &label) { m_sectionLabel = label; }

    // One line per group: name, status text and the counters.
    void printTable() { printTable(m_out, {this}); }
    // One line per group and section of the runs, in order: name, the section when
    // a run has a label, status text and the counters (each kind a column).
    static void printTable(QTextStream &out, const QList<const ProgressPrinter *> &runs);
    // True when every group ended Completed or Ok (or, with missingSectionCounts, Not
    // Available: the group has no such section).
    bool allGroupsSucceeded(bool missingSectionCounts = false) const;

    // Texts that only say how far a run has come ("Downloading ...", "Checking ...");
    // every other item text is worth a line of its own (a failure, a note).
    static bool isProgressText(const QString &text);
    // "[#####-----]  50%" for position in minimum..maximum; empty without a range.
    static QString bar(int minimum, int maximum, int position, int cells = 20);

private:
    struct Row {
        QString group;
        bool reported = false;
        DownloadStatus status = DownloadStatus::Waiting;
        RowCounters counters;
    };

    // A line that stays; on a terminal the progress line is cleared first and redrawn after.
    void printLine(const QString &line);
    void drawProgress();
    void clearProgress();

    QList<Row> m_rows;
    QString m_sectionLabel;
    QTextStream &m_out;
    Output m_output;
    int m_width;
    QString m_lastItemText;
    QString m_progressText;
    int m_itemMinimum = 0;
    int m_itemMaximum = 0;
    int m_itemPosition = 0;
    bool m_progressShown = false;
    std::function<void()> m_onRunEnded;
};

} // namespace brindle
