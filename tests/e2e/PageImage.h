#pragma once

#include <stitching/PixelFrame.h>

#include <QImage>
#include <QRect>

namespace Ferrowind::Testing {

/// Columns and rows of a page of known content (or of a grab of the screen), red, green, blue, alpha.
QImage pageArea(const PixelFrame& page, const QRect& rect);
/// `image` in the format page areas have, so that the two compare pixel for pixel.
QImage rgba(const QImage& image);

} // namespace Ferrowind::Testing
