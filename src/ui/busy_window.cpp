/*
 * Shows a small always-on-top tool window with a status line, and keeps one other window disabled
 * while a short task runs. openBusy chooses the window to disable: the active window, else the
 * active modal widget, else the fallback owner. It disables that window and shows itself;
 * closeBusy enables it again and hides. The destructor calls closeBusy, so destroying the busy
 * window enables the window it disabled.
 */
#include "ui/busy_window.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace brindle {

// No parent, so it is a top-level window of its own.
BusyWindow::BusyWindow(QWidget *fallbackOwner)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_fallbackOwner(fallbackOwner)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress..."));
    // Showing it does not take activation away from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_status = new QLabel(QStringLiteral("Status..."), this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lbCount"));
    // The count is only kept as label text, never shown.
    m_count->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_count);
    setFixedSize(300, 70);
    placeAtBottomRight();
}

BusyWindow::~BusyWindow()
{
    closeBusy();
}

void BusyWindow::placeAtBottomRight()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // With 8 pixels from the right edge and 40 from the bottom: a 1920-wide area (right 1919) and
    // a 300-wide frame give x = 1919 - 300 - 8 = 1611.
    move(area.right() - frameGeometry().width() - 8, area.bottom() - frameGeometry().height() - 40);
}

void BusyWindow::openBusy(const QString &caption, int count)
{
    QWidget *active = QApplication::activeWindow();
    // When the busy window is already open and active, the modal widget is disabled instead.
    if (!active || active == this)
        active = QApplication::activeModalWidget();
    if (!active)
        active = m_fallbackOwner;
    // Reopening for the same window changes nothing. For a different window, closeBusy first
    // enables the previous one.
    if (active && active != m_disabled) {
        closeBusy();
        m_disabled = active;
        active->setEnabled(false);
    }
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Copy") : caption);
    m_count->setText(QStringLiteral("/ ") + QString::number(count));
    show();
    raise();
}

void BusyWindow::setBusyStatus(const QString &text)
{
    m_status->setText(text);
}

void BusyWindow::setBusyCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void BusyWindow::closeBusy()
{
    if (m_disabled)
        m_disabled->setEnabled(true);
    m_disabled = nullptr;
    hide();
}

QString BusyWindow::status() const
{
    return m_status->text();
}

QString BusyWindow::countText() const
{
    return m_count->text();
}

} // namespace brindle
