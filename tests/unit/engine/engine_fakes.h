#pragma once

#include "engine/driver/progress_events.h"
#include "platform/sound/sound_player.h"
#include "site/page_access.h"

#include <QMap>
#include <QStringList>

#include <functional>

namespace brindle::test {

// Serves canned pages by address; records every request. An address listed in
// `failures` fails with that reason, as a page that did not really load does
// ("HTTP 500 for ...", "left the service: ..."): no lines, and the reason.
class FakePageAccess : public PageAccess {
public:
    QMap<QString, QString> pages;        // address -> HTML
    QMap<QString, QString> redirects;    // address -> address the browser ends on
    QMap<QString, QString> failures;     // address -> why its load fails
    QStringList requests;
    QStringList clicks;
    bool clickResult = true;
    std::function<void(const QString &address)> onFetch;

    PageResult fetchPage(const QString &address) override
    {
        requests.append(address);
        if (onFetch)
            onFetch(address);
        m_location = redirects.value(address, address);
        if (failures.contains(address))
            return PageResult::failed(failures.value(address));
        const auto page = pages.constFind(address);
        if (page == pages.constEnd())
            return PageResult::failed(QStringLiteral("no page at ") + address);
        return PageResult::loaded(page->split(QLatin1Char('\n')));
    }

    PageResult click(const QString &elementName, const QString &caption) override
    {
        clicks.append(elementName + QLatin1Char('|') + caption);
        if (!clickResult)
            return PageResult::failed(QStringLiteral("nothing to click: %1|%2").arg(elementName, caption));
        return PageResult::loaded({});
    }

    QString locationUrl() override { return m_location; }

private:
    QString m_location;
};

// Records the progress events as readable lines.
class RecordingProgress : public ProgressEvents {
public:
    QStringList events;
    int runEndedCount = 0;
    // Called after each groupRow, e.g. to press a stop button at the right moment.
    std::function<void(int index, DownloadStatus status)> onRow;

    void groupText(const QString &text, int position) override
    {
        events.append(QStringLiteral("GroupText %1 @%2").arg(text).arg(position));
    }
    void itemText(const QString &text, int position) override
    {
        events.append(QStringLiteral("ItemText %1 @%2").arg(text).arg(position));
    }
    void groupRange(int minimum, int maximum) override
    {
        events.append(QStringLiteral("GroupRange %1-%2").arg(minimum).arg(maximum));
    }
    void itemRange(int minimum, int maximum) override
    {
        events.append(QStringLiteral("ItemRange %1-%2").arg(minimum).arg(maximum));
    }
    void itemReset() override { events.append(QStringLiteral("ItemReset")); }
    void itemFailed(int index, const QString &line) override
    {
        events.append(QStringLiteral("ItemFailed %1 %2").arg(index).arg(line));
        failures.append(line);
    }
    QStringList failures;
    void groupRow(int index, DownloadStatus status, const RowCounters &counters) override
    {
        QString line = QStringLiteral("GroupRow %1 %2").arg(index).arg(statusText(status));
        for (const RowCounter &c : counters)
            line += QStringLiteral(" %1=%2").arg(counterCaption(c.kind)).arg(c.value);
        events.append(line);
        lastStatus[index] = status;
        if (onRow)
            onRow(index, status);
    }
    void runEnded() override { ++runEndedCount; }

    QStringList matching(const QString &start) const
    {
        QStringList found;
        for (const QString &e : events)
            if (e.startsWith(start))
                found.append(e);
        return found;
    }

    QMap<int, DownloadStatus> lastStatus;
};

class RecordingSound : public SoundPlayer {
public:
    QStringList played;
    SoundOutcome playToEnd(const QString &file) override
    {
        played.append(file);
        return outcome;
    }
    SoundOutcome outcome = SoundOutcome::Played;
};

} // namespace brindle::test
