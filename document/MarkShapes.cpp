#include "MarkShapes.h"

#include "BadgeImages.h"
#include "PixelGeometry.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <numbers>

namespace Ferrowind {

namespace {

/// Larger discs are few and cheap enough to draw as shapes.
constexpr double maximumImagedRadius = 512;
/// Keeps a centre's position in quarter pixels within an int.
constexpr double farthestImagedCentre = 1e8;

int floorDivided(int value, int divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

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
    const QTransform& transform = painter.transform();
    const double scale = transform.m11();
    const double deviceRadius = radius * scale;
    const QPointF deviceCentre = transform.map(centre);
    // Ready images serve raster devices under a zoom and a move; anything else is drawn as shapes.
    const bool servedByImage =
        painter.paintEngine()->type() == QPaintEngine::Raster &&
        painter.testRenderHint(QPainter::Antialiasing) && transform.type() <= QTransform::TxScale &&
        scale > 0 && transform.m22() == scale && deviceRadius > 0 && deviceRadius < maximumImagedRadius &&
        std::abs(deviceCentre.x()) < farthestImagedCentre &&
        std::abs(deviceCentre.y()) < farthestImagedCentre;
    if (!servedByImage) {
        painter.save();
        painter.setBrush(fill);
        painter.setPen(QPen(rim, rimWidth));
        painter.drawEllipse(centre, radius, radius);
        painter.restore();
        return;
    }
    const int quarterX = int(std::lround(deviceCentre.x() * badgePhaseSteps));
    const int quarterY = int(std::lround(deviceCentre.y() * badgePhaseSteps));
    const QPoint pixel(floorDivided(quarterX, badgePhaseSteps), floorDivided(quarterY, badgePhaseSteps));
    const BadgeImage& badge =
        badgeImage({deviceRadius, rimWidth * scale, fill.rgba(), rim.rgba(),
                    quarterX - pixel.x() * badgePhaseSteps, quarterY - pixel.y() * badgePhaseSteps});
    painter.save();
    painter.resetTransform();
    painter.drawImage(pixel + badge.offset, badge.image);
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
