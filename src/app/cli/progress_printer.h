#pragma once

#include "engine/driver/progress_events.h"

#include <QList>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace brindle {

// Shows a run's progress events as lines of text and keeps each group's last row
// for the final table.
class ProgressPrinter final : public ProgressEvents {
public:
    ProgressPrinter(QStringList groups, QTextStream &out);

    void groupText(const QString &text, int position) override;
    void itemText(const QString &text, int position) override;
    void groupRange(int minimum, int maximum) override;
    void itemRange(int minimum, int maximum) override;
    void itemReset() override;
    void groupRow(int groupIndex, DownloadStatus status, const RowCounters &counters) override;
    void runEnded() override;

    // Called once the run has ended.
    void setOnRunEnded(std::function<void()> handler) { m_onRunEnded = std::move(handler); }

    // One line per group: name, status text and the counters.
    void printTable();
    // True when every group ended Completed or Ok.
    bool allGroupsSucceeded() const;

private:
    struct Row {
        QString group;
        bool reported = false;
        DownloadStatus status = DownloadStatus::Waiting;
        RowCounters counters;
    };

    QList<Row> m_rows;
    QTextStream &m_out;
    QString m_lastItemText;
    std::function<void()> m_onRunEnded;
};

} // namespace brindle
