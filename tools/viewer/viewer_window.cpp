/*
 * Builds the viewer's window and decides where it appears. Helpers read "-minimize" and "-beside
 * X,Y,W,H" from the command line. placeBeside looks at the four strips of the screen's free area
 * around that rectangle and picks the one that gives the largest window; nextTo then places the
 * window against the rectangle. At run time each path goes through display, which loads it within
 * the screen's bound, sets the path label and hands the Picture to the view. Only received paths
 * are added to the filmstrip.
 */
#include "viewer/viewer_window.h"

#include "viewer/filmstrip.h"
#include "viewer/picture_view.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace brindle::viewer {

namespace {

constexpr QSize preferredSize{880, 620};
constexpr QSize smallestUsefulSize{320, 260};
// Room left between the program's window and the viewer (window frames included).
constexpr int kGap = 24;

// One candidate region beside the window to keep clear.
struct Strip {
    QRect room;
    Qt::Edge side; // the side of the window clear the strip lies on
};

// The part of room next to clear on the strip's side, clear's middle as near as fits.
QRect nextTo(const Strip &strip, const QRect &clear, QSize size)
{
    // The window is first centred on clear, then pushed against the strip's edge nearest clear,
    // then clamped into the strip. The clamp matters when clear's middle lies near the edge of the
    // area.
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(clear.center());
    switch (strip.side) {
    case Qt::LeftEdge: placed.moveRight(strip.room.right()); break;
    case Qt::RightEdge: placed.moveLeft(strip.room.left()); break;
    case Qt::TopEdge: placed.moveBottom(strip.room.bottom()); break;
    case Qt::BottomEdge: placed.moveTop(strip.room.top()); break;
    }
    placed.moveLeft(std::clamp(placed.left(), strip.room.left(), strip.room.right() - size.width() + 1));
    placed.moveTop(std::clamp(placed.top(), strip.room.top(), strip.room.bottom() - size.height() + 1));
    return placed;
}

} // namespace

QRect windowToKeepClear(const QStringList &arguments)
{
    // Searching from index 1 skips the program name. value(at + 1) gives an empty string past the
    // end, so a missing value fails the count check.
    const qsizetype at = arguments.indexOf(QStringLiteral("-beside"), 1);
    const QStringList parts = arguments.value(at + 1).split(QLatin1Char(','));
    if (at < 1 || parts.size() != 4)
        return {};
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        // Any part that is not an integer, as in "10,20,wide,300", gives a null rect.
        if (!ok)
            return {};
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

QRect placeBeside(const QRect &area, const QRect &clear, QSize preferred, QSize minimum)
{
    // around takes in the gap, so each strip leaves kGap pixels between the two windows.
    const QRect around = clear.adjusted(-kGap, -kGap, kGap, kGap);
    // A strip whose inner edge lies beyond the area has a negative width or height, and then never
    // fits. Example: for area 0,0 1920x1080 and clear 0,0 1000x1080, only the right strip (x 1024
    // to 1919, 896 wide) is positive, so an 880x620 window goes there with its left edge at 1024.
    const Strip strips[] = {
        {QRect(QPoint(area.left(), area.top()), QPoint(around.left() - 1, area.bottom())), Qt::LeftEdge},
        {QRect(QPoint(around.right() + 1, area.top()), area.bottomRight()), Qt::RightEdge},
        {QRect(area.topLeft(), QPoint(area.right(), around.top() - 1)), Qt::TopEdge},
        {QRect(QPoint(area.left(), around.bottom() + 1), area.bottomRight()), Qt::BottomEdge},
    };
    const Strip *best = nullptr;
    QSize bestSize;
    for (const Strip &strip : strips) {
        const QSize size = preferred.boundedTo(strip.room.size());
        const bool fits = size.width() >= minimum.width() && size.height() >= minimum.height();
        // Strips are compared by the size the window would actually get, not by the strip's own
        // area. An invalid clear rejects every strip, so the window is then centred.
        if (clear.isValid() && fits && (!best || size.width() * size.height() > bestSize.width() * bestSize.height())) {
            best = &strip;
            bestSize = size;
        }
    }
    if (best)
        return nextTo(*best, clear, bestSize);
    // Fallback: preferred, shrunk to the area if needed, in the middle of the area.
    QRect middle(QPoint(0, 0), preferred.boundedTo(area.size()));
    middle.moveCenter(area.center());
    return middle;
}

bool startsMinimised(const QStringList &arguments)
{
    return arguments.mid(1).contains(QStringLiteral("-minimize"), Qt::CaseInsensitive);
}

ViewerWindow::ViewerWindow(QWidget *parent)
    : QMainWindow(parent), m_view(new PictureView), m_pathLabel(new QLabel), m_filmstrip(new Filmstrip)
{
    setWindowTitle(QStringLiteral("Glimmer - Brindle"));
    m_view->setObjectName(QStringLiteral("picture"));
    m_pathLabel->setObjectName(QStringLiteral("path"));
    m_filmstrip->setObjectName(QStringLiteral("filmstrip"));
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pathLabel->setTextFormat(Qt::PlainText);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_pathLabel);
    layout->addWidget(m_filmstrip);
    setCentralWidget(central);

    connect(m_filmstrip, &Filmstrip::pictureChosen, this, [this](const QString &path) { display(path, false); });

    QSize size = preferredSize;
    if (const QScreen *screen = this->screen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size);
}

void ViewerWindow::showAtStart(bool minimised, const QRect &clear)
{
    if (clear.isValid()) {
        // The screen holding clear's centre, so the viewer opens on the same screen as the
        // program's window.
        const QScreen *screen = QGuiApplication::screenAt(clear.center());
        if (!screen)
            screen = this->screen();
        if (screen)
            setGeometry(placeBeside(screen->availableGeometry(), clear, size(), smallestUsefulSize));
    }
    if (minimised)
        showMinimized();
    else
        show();
}

void ViewerWindow::showPicture(const QString &path)
{
    display(path, true);
}

void ViewerWindow::comeForward()
{
    // Clearing the minimised flag restores the window; show, raise and activateWindow then bring
    // it above the others.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void ViewerWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // Left goes to newer pictures and Right to older ones, following the filmstrip's order.
        m_filmstrip->step(-1);
        break;
    case Qt::Key_Right:
        m_filmstrip->step(1);
        break;
    case Qt::Key_Escape:
        showMinimized();
        break;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

void ViewerWindow::display(const QString &path, bool addToFilmstrip)
{
    // addToFilmstrip is false when the user picks a thumbnail. The file is then read from disk
    // again, because the filmstrip keeps no pictures, and the row order stays as it was.
    Picture picture = loadPicture(path, decodeBound());
    if (addToFilmstrip)
        m_filmstrip->addPicture(picture);
    m_pathLabel->setText(QDir::toNativeSeparators(path));
    // The picture goes to the view last because it is moved; the filmstrip has already taken its
    // thumbnail.
    m_view->setPicture(std::move(picture));
}

// Pictures are decoded no larger than the screen: the window never shows more.
QSize ViewerWindow::decodeBound() const
{
    const QScreen *screen = this->screen();
    // With no screen, the window's preferred size serves as the bound.
    if (!screen)
        return preferredSize;
    // In device pixels: a 1920x1080 screen at ratio 2 gives 3840x2160.
    return screen->size() * screen->devicePixelRatio();
}

} // namespace brindle::viewer
