#pragma once

#include <QEventLoop>
#include <QThread>

#include <functional>

namespace brindle {

// Runs work in a thread of its own and returns its result; meanwhile the calling
// (main) thread keeps its windows alive with an event loop. work must not touch a
// widget and must not throw.
template <typename Result>
Result runInBackground(const std::function<Result()> &work)
{
    Result result{};
    QEventLoop loop;
    QThread *thread = QThread::create([&result, &work] { result = work(); });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished())
        loop.exec();
    // The thread has finished by now; the limit only keeps the wait bounded.
    thread->wait(5000);
    delete thread;
    return result;
}

} // namespace brindle
