#pragma once

#include "AnnotationColor.h"

#include <algorithm>

namespace Ferrowind {

struct ArrowStyle {
    AnnotationColor color = AnnotationColor::red;
    /// Stroke width in image pixels; drawn clamped to 1…96.
    double width = 5;
    /// Draws a wider stroke in the contrast colour underneath.
    bool outline = true;

    double drawnWidth() const { return std::clamp(width, 1.0, 96.0); }

    bool operator==(const ArrowStyle&) const = default;
};

} // namespace Ferrowind
