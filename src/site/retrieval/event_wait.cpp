/*
 * Two main-thread waits that keep Qt's event loop running: delay waits a fixed time, and
 * pollEvents does one step of a page loop. Both run a local QEventLoop that a single-shot timer
 * ends; in pollEvents, the browser's download signals can end it sooner.
 */
#include "site/retrieval/event_wait.h"

#include "common/pacing.h"
#include "platform/browser/browser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace brindle {

void delay(std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait, Qt::PreciseTimer);
    do {
        QEventLoop loop;
        // The deadline decides, not a single run: the loop is started again with the remaining
        // time until the deadline has passed.
        QTimer::singleShot(int(deadline.remainingTime()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    } while (!deadline.hasExpired());
}

void pollEvents(Browser &browser)
{
    QEventLoop loop;
    bool woken = false;
    const auto wake = [&] {
        woken = true;
        loop.quit();
    };
    // The connections use the loop as context, so they end with it when the function returns.
    QObject::connect(&browser, &Browser::downloadBegin, &loop, wake);
    QObject::connect(&browser, &Browser::downloadComplete, &loop, wake);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A load that began or ended while pending events were processed makes the call return at
    // once, without waiting.
    if (woken)
        return;
    QTimer::singleShot(currentPacing().pollInterval, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace brindle
