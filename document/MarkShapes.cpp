#include "MarkShapes.h"

#include "PixelGeometry.h"

#include <QPainter>
#include <QPen>

#include <cmath>
#include <numbers>

namespace Ferrowind {

namespace {

QPointF unit(double angle) {
    return {std::cos(angle), std::sin(angle)};
}

} // namespace

QPainterPath arrowPath(QPointF from, QPointF to, const std::optional<QPointF>& bend, double head,
                       double headAngle) {
    constexpr double spread = std::numbers::pi / 6;
    QPainterPath path(from);
    if (bend) {
        path.quadTo(*bend, to);
    } else {
        path.lineTo(to);
    }
    path.moveTo(to - head * unit(headAngle - spread));
    path.lineTo(to);
    path.lineTo(to - head * unit(headAngle + spread));
    return path;
}

void strokeRounded(QPainter& painter, const QPainterPath& path, const QColor& color, double width) {
    painter.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void drawBadge(QPainter& painter, QPointF centre, double radius, const QColor& fill, const QColor& rim,
               double rimWidth) {
    painter.save();
    painter.setBrush(fill);
    painter.setPen(QPen(rim, rimWidth));
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

void paintRedaction(QPainter& painter, const QRectF& rect) {
    // Working in device pixels keeps the cover whole under any zoom: the rectangle's device bounds are
    // widened to whole pixels and filled without antialiasing, so no partly covered pixel keeps its content.
    const QRectF device = expandedToWholePixels(painter.transform().mapRect(rect));
    if (!isUsable(device)) {
        return;
    }
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(device, QColor(0, 0, 0));
    painter.restore();
}

} // namespace Ferrowind
