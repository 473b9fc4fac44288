/*
 * Turns fractional rectangles into whole-pixel ones and copies those pixels out of an image,
 * returning none rather than an empty or failed copy; cutAround only grows the box by its margins
 * before handing it to cut.
 */
#include "PixelCrop.h"

#include <cmath>

namespace Ferrowind::PixelCrop {

QRect integral(const QRectF& rect) {
    const QRectF normalized = rect.normalized();
    const int left = int(std::floor(normalized.left()));
    const int top = int(std::floor(normalized.top()));
    const int right = int(std::ceil(normalized.right()));
    const int bottom = int(std::ceil(normalized.bottom()));
    return QRect(left, top, right - left, bottom - top);
}

std::optional<QImage> cut(const QImage& image, const QRectF& rect) {
    // NaN or infinite coordinates cannot be rounded to int, so such rectangles yield none before
    // any arithmetic.
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height())) {
        return std::nullopt;
    }
    // Clipping before rounding keeps huge rectangles from overflowing int; it changes no whole pixel.
    const QRect inside = integral(rect.intersected(QRectF(image.rect()))).intersected(image.rect());
    if (inside.isEmpty()) {
        return std::nullopt;
    }
    QImage copy = image.copy(inside);
    if (copy.isNull()) {
        return std::nullopt;
    }
    return copy;
}

std::optional<QImage> cutAround(const QImage& image, const QRectF& box, double margin, double leftMargin) {
    const QRectF grown = box.adjusted(-leftMargin, -margin, margin, margin);
    return cut(image, grown);
}

} // namespace Ferrowind::PixelCrop
