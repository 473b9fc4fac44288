#pragma once

#include <QImage>
#include <QRect>

namespace Ferrowind {

/// The pixels of `rect` (which must lie inside the image) as an image that shares the original's memory
/// instead of copying it; writing to the result detaches it first, as with any shared image.
QImage subImage(const QImage& image, const QRect& rect);

} // namespace Ferrowind
