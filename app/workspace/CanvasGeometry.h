#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace Ferrowind {

/// Where the canvas puts a screenshot and how its minimap maps to it, in points (device-independent pixels).
/// Unit coordinates are fractions of the image's width and height.
namespace CanvasGeometry {

/// The margin around the image inside the scroll area.
inline constexpr double margin = 22;
/// The width the minimap's column takes beside the scroll area.
inline constexpr double minimapColumn = 112;

/// The image's frame in a scroll area `width` wide: shrunk to fit the width unless `actualSize`, never
/// enlarged; centred, at least `margin` from the left, `margin` from the top.
QRectF imageFrame(QSize pixelSize, double displayScale, bool actualSize, double width);

/// Whether the minimap goes beside a view of `size`: only when allowed, in a view big enough to hold it,
/// and when the image does not fit the scroll area left beside it.
bool shouldShowMap(QSize pixelSize, double displayScale, bool actualSize, bool allowed, QSizeF size);

/// The visible part of `frame`, in unit coordinates; empty when none of it is visible.
QRectF normalizedViewport(const QRectF& visible, const QRectF& frame);

/// The scroll offset that puts the unit point `point` of `frame` in the middle of a viewport of `viewport`,
/// never negative.
QPointF navigationOffset(QPointF point, const QRectF& frame, QSizeF viewport);

/// The unit point at the centre of `bounds` (image pixels) of an image of `pixelSize`.
QPointF revealPoint(const QRectF& bounds, QSize pixelSize);

/// The minimap's size for an image of `pixelSize`, at most `maxHeight` tall.
QSizeF minimapSize(QSize pixelSize, double maxHeight);

/// The marker of the visible unit rectangle `visible` on a minimap of `size`: never smaller than a few
/// points, always inside the map.
QRectF viewportMarker(const QRectF& visible, QSizeF size);

/// The unit point a minimap arrow key moves to: three quarters of a screenful along (dx, dy).
QPointF minimapStep(const QRectF& visible, int dx, int dy);

/// The size of the minimap's reduced image: at most 200 pixels wide and 1400 tall, never enlarged.
QSize minimapImageSize(QSize pixelSize);

} // namespace CanvasGeometry

} // namespace Ferrowind
