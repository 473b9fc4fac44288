/*
 * Rectangle helpers for pixel work: normalising a rectangle, snapping it outward to whole pixels,
 * and rejecting non-finite or empty rectangles.
 */
#include "PixelGeometry.h"

#include <cmath>

namespace Ferrowind {

QRectF standardized(const QRectF& rect) {
    return rect.normalized();
}

QRectF expandedToWholePixels(const QRectF& rect) {
    const QRectF standard = standardized(rect);
    const double left = std::floor(standard.left());
    const double top = std::floor(standard.top());
    // For example, left 1.2 and right 3.5 give left 1 and width ceil(3.5) − 1 = 3.
    return QRectF(left, top, std::ceil(standard.right()) - left, std::ceil(standard.bottom()) - top);
}

bool isUsable(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

} // namespace Ferrowind
