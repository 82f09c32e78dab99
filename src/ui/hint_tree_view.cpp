/*
 * Draws the hint text on top of the normal tree painting whenever the model has no rows under
 * rootIndex, and repaints when the hint changes.
 */
#include "ui/hint_tree_view.h"

#include <QPainter>

namespace brindle {

HintTreeView::HintTreeView(QWidget *parent)
    : QTreeView(parent)
{
}

void HintTreeView::setEmptyHint(const QString &hint)
{
    m_hint = hint;
    // The view paints into its viewport, so the viewport is the widget that must be repainted for
    // a new hint to show.
    viewport()->update();
}

void HintTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // The hint is drawn after the base painting so it lies on top. A view with no model counts as
    // empty.
    if (m_hint.isEmpty() || (model() && model()->rowCount(rootIndex()) > 0))
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // The margin is two text lines high on each side, and the hint wraps within what is left.
    const int margin = 2 * fontMetrics().height();
    painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap,
                     m_hint);
}

} // namespace brindle
