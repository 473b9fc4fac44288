#pragma once

#include <QRectF>

namespace Ferrowind {

/// The rectangle with non-negative width and height.
QRectF standardized(const QRectF& rect);

/// The smallest rectangle of whole pixels that covers `rect` (standardised first).
QRectF expandedToWholePixels(const QRectF& rect);

/// Whether the rectangle has finite coordinates and a positive width and height.
bool isUsable(const QRectF& rect);

} // namespace Ferrowind
