#pragma once

class QWidget;

namespace brindle {

// Moves window so that it stands centred over owner, inside the screen's free area.
// For a window about to be shown over a hidden or not yet shown owner, whose
// position Qt would otherwise leave to chance.
void centreOver(QWidget &window, const QWidget &owner);

} // namespace brindle
