#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace brindle::test {

// Runs action on the next modal window that opens above `above` (any when null),
// while the code under test waits in that window's event loop. Fails the test when
// none opens within 5 s.
inline void onNextModal(std::function<void(QWidget *)> action, QWidget *above = nullptr)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    const QDeadlineTimer deadline(5000);
    QPointer<QWidget> except = above;
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool ready = modal && modal->isVisible() && modal != except;
        if (!ready && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (ready)
            action(modal);
        else
            ADD_FAILURE() << "no modal window opened";
    });
    timer->start();
}

template <typename T>
T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace brindle::test
