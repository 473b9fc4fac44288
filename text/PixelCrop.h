#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

#include <optional>

namespace Ferrowind::PixelCrop {

/// The smallest rectangle of whole pixels that contains `rect`.
QRect integral(const QRectF& rect);

/// The pixels of `image` under `rect` expanded to whole pixels; none when that misses the image or the copy
/// cannot be made.
std::optional<QImage> cut(const QImage& image, const QRectF& rect);

/// `box` grown by `margin` on the top, bottom and right and by `leftMargin` on the left, then cut out.
std::optional<QImage> cutAround(const QImage& image, const QRectF& box, double margin, double leftMargin);

} // namespace Ferrowind::PixelCrop
