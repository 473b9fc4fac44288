#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

namespace Ferrowind {

/// A badge's disc in device pixels: its look and where its centre falls within a pixel.
struct BadgeLook {
    double radius = 0;
    double rimWidth = 0;
    QRgb fill = 0;
    QRgb rim = 0;
    /// The centre's offset into its pixel, in quarters of a pixel.
    int phaseX = 0;
    int phaseY = 0;

    auto operator<=>(const BadgeLook&) const = default;
};

/// A badge's disc ready to blend: its image and the offset of the image's corner from the pixel that holds
/// the centre.
struct BadgeImage {
    QImage image;
    QPoint offset;
};

/// The disc of a badge with this look, drawn once per thread and reused. Filling a small antialiased disc
/// costs Qt's raster engine a round trip through its thread pool, far more than blending a ready image; a
/// document with thousands of badges of a few looks draws them in a fraction of the time.
const BadgeImage& badgeImage(const BadgeLook& look);

/// Quarters of a pixel in a badge's phase.
inline constexpr int badgePhaseSteps = 4;

} // namespace Ferrowind
