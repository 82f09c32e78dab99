#pragma once

#include <QObject>

class QSocketNotifier;

namespace brindle::viewer {

// Turns SIGTERM, SIGINT and SIGHUP into the Qt signal received(), delivered in the
// thread that owns the object, so the program can end through its event loop (and
// close its socket) instead of being cut off. The main program ends the viewer
// with SIGTERM. One instance per process; the previous handlers come back when it
// is destroyed.
class TerminationSignal : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

    // False when the handlers could not be installed (the error went to the log).
    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace brindle::viewer
