#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace brindle {

// What a window needs to show the busy window: the main window keeps the one busy
// window and hands these on to it.
class BusyIndicator {
public:
    virtual ~BusyIndicator() = default;
    virtual void openBusy(const QString &caption, int count) = 0;
    virtual void setBusyStatus(const QString &text) = 0;
    virtual void setBusyCaption(const QString &caption) = 0;
    virtual void closeBusy() = 0;
};

// "Progress...": a small tool window, always on top at the bottom right of the screen,
// with one word-wrapped status line, shown while a short task runs (a login, saving
// the groups, stopping a run). While it is open the window that was active when it
// opened stays disabled, so the user waits for the task.
class BusyWindow : public QWidget, public BusyIndicator {
    Q_OBJECT
public:
    // fallbackOwner is disabled when no window of the program is active.
    explicit BusyWindow(QWidget *fallbackOwner = nullptr);
    ~BusyWindow() override;

    // Disables the active window, shows the caption ("Copy" when empty) and the
    // window; count is kept as "/ " + count in a hidden label.
    void openBusy(const QString &caption, int count) override;
    void setBusyStatus(const QString &text) override;
    void setBusyCaption(const QString &caption) override;
    // Enables the window disabled by openBusy again and hides this one.
    void closeBusy() override;

    QString status() const;
    QString countText() const;
    // The window openBusy disabled, while it is disabled.
    QWidget *disabledWindow() const { return m_disabled; }

private:
    void placeAtBottomRight();

    QPointer<QWidget> m_fallbackOwner;
    QPointer<QWidget> m_disabled;
    QLabel *m_status = nullptr;
    QLabel *m_count = nullptr;
};

} // namespace brindle
