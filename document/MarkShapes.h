#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

namespace Ferrowind {

/// The stroke of an arrow: the shaft from `from` to `to` (a quadratic curve through `bend` when there is
/// one), then an open head of two strokes of length `head`, 30° either side of `headAngle`.
QPainterPath arrowPath(QPointF from, QPointF to, const std::optional<QPointF>& bend, double head,
                       double headAngle);

/// Strokes a path with round caps and joins.
void strokeRounded(QPainter& painter, const QPainterPath& path, const QColor& color, double width);

/// A filled circle with a rim, as numbered badges are drawn.
void drawBadge(QPainter& painter, QPointF centre, double radius, const QColor& fill, const QColor& rim,
               double rimWidth);

/// Covers every device pixel that `rect` touches with opaque black, replacing what is there: no blending,
/// no soft edge, whatever the painter's scale or the rectangle's fractional position.
void paintRedaction(QPainter& painter, const QRectF& rect);

} // namespace Ferrowind
