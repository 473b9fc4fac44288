#pragma once

#include <QImage>

namespace Ferrowind::DarkBackgrounds {

/// The radius of the ground judged around a pixel at 1×: about two lines of text, so that the glyphs of a
/// line never outweigh the ground they stand on.
inline constexpr int defaultRadius = 24;

/// A grey image with every pixel that stands on dark ground inverted, so that light text on dark panels,
/// dark themes and saturated buttons becomes dark text on light ground, which is what the recognizer's models
/// were trained on. Text on light ground is left as it is. `grey` must be `Format_Grayscale8`; `radius` is
/// `defaultRadius` times the capture's scale.
QImage inverted(const QImage& grey, int radius);

} // namespace Ferrowind::DarkBackgrounds
