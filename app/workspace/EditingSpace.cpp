/*
 * Converts points between the canvas's view, the output image after crop and cuts, and the
 * captured source image. The constructor fixes a per-axis output-per-view scale, and every other
 * method builds on it. outputPoint and viewPoint turn view points into output pixels and back,
 * while the layout handles output-to-source mapping and projection. Each method only reads the
 * stored layout, view size and scale, so calls may come in any order.
 */
#include "EditingSpace.h"

#include <algorithm>

namespace Ferrowind {

// Scale is output size over view size per axis, with the view side floored at 1 so an empty view
// cannot divide by zero; for example, 2000×1000 output shown in a 1000×500 view gives 2.0 on both
// axes.
EditingSpace::EditingSpace(ScreenshotLayout layout, QSizeF viewSize)
    : m_layout(std::move(layout)), m_viewSize(viewSize),
      m_scale(m_layout.size().width() / std::max(viewSize.width(), 1.0),
              m_layout.size().height() / std::max(viewSize.height(), 1.0)) {}

QPointF EditingSpace::outputPoint(QPointF viewPoint) const {
    return QPointF(viewPoint.x() * m_scale.x(), viewPoint.y() * m_scale.y());
}

// This is the inverse of outputPoint; the scale can only be zero when the layout's output is
// empty.
QPointF EditingSpace::viewPoint(QPointF outputPoint) const {
    // An empty output has no view of its own; everything sits at the origin.
    const double x = m_scale.x() > 0 ? outputPoint.x() / m_scale.x() : 0;
    const double y = m_scale.y() > 0 ? outputPoint.y() / m_scale.y() : 0;
    return QPointF(x, y);
}

QRectF EditingSpace::viewRect(const QRectF& outputRect) const {
    return QRectF(viewPoint(outputRect.topLeft()), viewPoint(outputRect.bottomRight()));
}

QPointF EditingSpace::sourcePoint(QPointF viewPoint) const {
    return m_layout.sourcePoint(outputPoint(viewPoint));
}

QPointF EditingSpace::sourceKeepingOvershoot(QPointF outputPoint) const {
    const QSizeF size = m_layout.size();
    const QPointF clamped(std::clamp(outputPoint.x(), 0.0, size.width()),
                          std::clamp(outputPoint.y(), 0.0, size.height()));
    // Example with output width 800: x 830 clamps to 800 and maps to source, then the 30 overshoot
    // is added back unscaled.
    return m_layout.sourcePoint(clamped) + (outputPoint - clamped);
}

QPointF EditingSpace::movedSourcePoint(QPointF sourcePoint, QPointF outputDelta) const {
    // The source point is projected into output, moved there, and mapped back, so a drag past the
    // edge still follows the pointer.
    return sourceKeepingOvershoot(m_layout.projectedPoint(sourcePoint) + outputDelta);
}

// Every output rectangle the layout gives for the source rectangle becomes one view rectangle, in
// the layout's order.
std::vector<QRectF> EditingSpace::viewPieces(const QRectF& sourceRect) const {
    std::vector<QRectF> pieces;
    for (const QRectF& piece : m_layout.outputRects(sourceRect)) {
        pieces.push_back(viewRect(piece));
    }
    return pieces;
}

} // namespace Ferrowind
