#pragma once

#include "AnnotationColor.h"

#include <algorithm>

namespace Ferrowind {

struct StepStyle {
    AnnotationColor color = AnnotationColor::red;
    /// Nominal badge size in image pixels; drawn clamped to 12…256.
    double size = 32;

    double drawnSize() const { return std::clamp(size, 12.0, 256.0); }

    bool operator==(const StepStyle&) const = default;
};

} // namespace Ferrowind
