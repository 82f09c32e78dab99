/*
 * Installs one handler for three signals. The handler only writes the signal number as one byte
 * into a socket pair, because no Qt code may run inside it. A QSocketNotifier on the other end
 * wakes the event loop, and readPending emits received once for each byte. The pair and the
 * previous handlers are file-scope statics, so only one instance can exist at a time.
 */
#include "viewer/termination_signal.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <cstring>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brindle::viewer {

namespace {

constexpr std::array<int, 3> handledSignals{SIGTERM, SIGINT, SIGHUP};

// The signal handler may only write to a descriptor; the notifier reads the other end.
int signalPipe[2] = {-1, -1};
// Filled in the same order as handledSignals, so the destructor can put each handler back.
struct sigaction previousActions[handledSignals.size()];

void onSignal(int signalNumber)
{
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent) : QObject(parent)
{
    Q_ASSERT(signalPipe[0] < 0);
    // Non-blocking, so a full pair cannot make the handler hang, and the loop in readPending ends
    // once the pair is empty. Close-on-exec keeps both descriptors out of child processes.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        qWarning("glimmer: no signal channel: %s", std::strerror(errno));
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts instead of letting them fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction(handledSignals[i], &action, &previousActions[i]);
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::readPending);
}

TerminationSignal::~TerminationSignal()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
    // The notifier is deleted before the descriptor it watches is closed.
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    // Reset so that a later instance passes the assertion in the constructor.
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignal::readPending()
{
    char byte = 0;
    while (::read(signalPipe[1], &byte, 1) == 1)
        emit received(int(byte));
}

} // namespace brindle::viewer
