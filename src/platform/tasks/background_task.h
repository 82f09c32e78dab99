#pragma once

#include "common/log.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

namespace brindle {

// The one way work leaves the main thread outside a download run (the index update,
// a mailbox export, the configuration transfer, the update check): a task on Qt's
// global thread pool. A download run has threads of its own (see docs/architecture.md).
//
// The work reports its failures in its result and should not throw. Should something
// escape it all the same (a library's exception, memory running out), the task is the
// boundary that contains it: the fault is logged, and `onFault` turns its text into
// the result the caller gets, so no exception reaches the pool or the main thread.

// Starts work(promise) and returns its future; work may report progress and look for
// cancellation through the promise, and returns the result.
template <typename Result, typename Work, typename Fault>
QFuture<Result> startInBackground(Work work, Fault onFault)
{
    return QtConcurrent::run([work = std::move(work), onFault = std::move(onFault)](QPromise<Result> &promise) {
        QString fault;
        try {
            promise.addResult(work(promise));
            return;
        } catch (const std::exception &e) {
            fault = QString::fromLocal8Bit(e.what());
        } catch (...) {
            fault = QStringLiteral("an error of unknown kind");
        }
        log(QStringLiteral("Work in the background failed: ") + fault);
        promise.addResult(onFault(fault));
    });
}

// Runs work() as a task and returns its result; meanwhile the calling (main) thread
// goes on serving its events, so windows stay alive. The work ends on its own; it
// must not touch a widget.
template <typename Result, typename Work, typename Fault>
Result waitInBackground(Work work, Fault onFault)
{
    QFuture<Result> future =
        startInBackground<Result>([work = std::move(work)](QPromise<Result> &) { return work(); }, std::move(onFault));
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.result();
}

} // namespace brindle
