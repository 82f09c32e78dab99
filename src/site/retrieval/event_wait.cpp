#include "site/retrieval/event_wait.h"

#include "common/pacing.h"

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
        QTimer::singleShot(int(deadline.remainingTime()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    } while (!deadline.hasExpired());
}

void pollEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    delay(currentPacing().pollInterval);
}

} // namespace brindle
