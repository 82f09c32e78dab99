/*
 * Runs workers' calls in the thread that owns the QtDispatcher. A worker queues a pointer to its
 * call under the mutex and writes a byte to a pipe. The pipe's read end is watched by a socket
 * notifier, so the owning thread's event loop runs runPending. runPending runs each queued call
 * there, stores any exception it throws and marks it done. Meanwhile the worker blocks on the
 * condition variable until its call is marked done.
 */
#include "platform/dispatcher/dispatcher.h"

#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace brindle {

QtDispatcher::QtDispatcher(QObject *parent)
    : QObject(parent)
{
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("QtDispatcher: no pipe for waking the main thread");
    m_wakeRead = fds[0];
    m_wakeWrite = fds[1];
    m_notifier = new QSocketNotifier(m_wakeRead, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { runPending(); });
}

QtDispatcher::~QtDispatcher()
{
    delete m_notifier;
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

void QtDispatcher::runInMainThread(const std::function<void()> &call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    // This lives on the caller's stack; that holds only because the caller does not return until
    // runPending has set done.
    Pending pending{&call, {}, false};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(&pending);
    }
    wake();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [&pending] { return pending.done; });
    }
    if (pending.error)
        std::rethrow_exception(pending.error);
}

void QtDispatcher::wake()
{
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost.
    while (::write(m_wakeWrite, &byte, 1) < 0 && errno == EINTR) {
    }
}

void QtDispatcher::runPending()
{
    char bytes[64];
    // Drains every wake byte before reading the queue, so one activation serves all calls queued
    // so far; a byte written later triggers another activation.
    while (::read(m_wakeRead, bytes, sizeof bytes) > 0) {
    }
    for (;;) {
        Pending *pending = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_queue.empty())
                return;
            pending = m_queue.front();
            m_queue.pop_front();
        }
        // What the call throws belongs to the caller that waits for it.
        std::exception_ptr error;
        try {
            (*pending->call)();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            pending->error = std::move(error); // the caller alone holds it from here on
            pending->done = true;
        }
        m_finished.notify_all();
    }
}

} // namespace brindle
