/*
 * Centres window over owner's frame, then clamps its position into the free area of owner's
 * screen.
 */
#include "ui/window_placement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace brindle {

void centreOver(QWidget &window, const QWidget &owner)
{
    QRect placed(QPoint(0, 0), window.frameGeometry().size());
    placed.moveCenter(owner.frameGeometry().center());
    if (const QScreen *screen = owner.screen()) {
        const QRect area = screen->availableGeometry();
        // The max keeps the upper bound at or above the lower one. Example: a width of 2000 in an
        // area from 0 to 1919 gives a bound of -80, raised to 0, so the window sits at the left
        // edge.
        placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width() + 1)));
        placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height() + 1)));
    }
    window.move(placed.topLeft());
}

} // namespace brindle
