#pragma once

#include <document/ScreenshotLayout.h>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace Ferrowind {

/// The three spaces of the editing canvas: view points (the displayed image, `viewSize`), output pixels (the
/// image after crop and cuts, `layout.size()`) and source pixels (the captured image, where edits live).
class EditingSpace {
public:
    EditingSpace(ScreenshotLayout layout, QSizeF viewSize);

    const ScreenshotLayout& layout() const { return m_layout; }
    QSizeF viewSize() const { return m_viewSize; }
    /// Output pixels per view point, per axis.
    QPointF outputPerView() const { return m_scale; }

    QPointF outputPoint(QPointF viewPoint) const;
    QPointF viewPoint(QPointF outputPoint) const;
    QRectF viewRect(const QRectF& outputRect) const;
    /// The source point under a view point.
    QPointF sourcePoint(QPointF viewPoint) const;
    /// The source point of an output point that may lie past the image's edge: the point is clamped into the
    /// output, mapped to source, and keeps its overshoot, so dragged points never stick to the edge.
    QPointF sourceKeepingOvershoot(QPointF outputPoint) const;
    /// A source point moved by an output delta, keeping any overshoot.
    QPointF movedSourcePoint(QPointF sourcePoint, QPointF outputDelta) const;
    /// The displayed pieces of a source rectangle, in view points.
    std::vector<QRectF> viewPieces(const QRectF& sourceRect) const;

private:
    ScreenshotLayout m_layout;
    QSizeF m_viewSize;
    QPointF m_scale;
};

} // namespace Ferrowind
