#pragma once

#include <cmath>
#include <cstdint>

namespace Ferrowind {

/// The whole device pixels between two edges given in device pixels: from the first pixel that starts at or
/// after `from` to the last that ends at or before `to`.
///
/// Edges computed from logical coordinates carry rounding noise: on a monitor at x = 1920 and scale 1.5, the
/// pixel edge 41 comes back as (1920 + 41 / 1.5 − 1920) × 1.5 = 40.99999999999989. An edge within a
/// millionth of a pixel of a pixel boundary lies on it, so such an area keeps its first and last pixel.
struct WholePixels {
    int64_t first = 0;
    int64_t end = 0; ///< one past the last
    int64_t count() const { return end > first ? end - first : 0; }

    static WholePixels between(double from, double to) {
        return {static_cast<int64_t>(std::ceil(onBoundary(from))),
                static_cast<int64_t>(std::floor(onBoundary(to)))};
    }

private:
    static double onBoundary(double edge) {
        const double nearest = std::round(edge);
        return std::abs(edge - nearest) < 1e-6 ? nearest : edge;
    }
};

} // namespace Ferrowind
