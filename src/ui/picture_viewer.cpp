/*
 * Forwards each call of CompanionViewer, unchanged, to the viewer link functions: the window to
 * keep clear, starting and sending text.
 */
#include "ui/picture_viewer.h"

#include "platform/viewer/viewer_link.h"

namespace brindle {

void CompanionViewer::keepClearOf(const QRect &window)
{
    programViewer().setWindowToKeepClear(window);
}

void CompanionViewer::start(bool minimised)
{
    startViewer(minimised);
}

void CompanionViewer::send(const QString &text)
{
    sendToViewer(text);
}

} // namespace brindle
