#pragma once

#include "NameTable.h"

namespace Ferrowind {

/// Removes a band of whole rows or columns from a part; the pieces on either side are joined.
struct ScreenshotCut {
    /// `horizontal` removes rows (a y range), `vertical` removes columns (an x range).
    enum class Axis { horizontal, vertical };

    Axis axis = Axis::horizontal;
    /// The ends of the band in source pixels along the axis of removal, in either order.
    double start = 0;
    double end = 0;

    bool operator==(const ScreenshotCut&) const = default;
};

inline constexpr NameTable<ScreenshotCut::Axis, 2> screenshotCutAxisNames{{
    {ScreenshotCut::Axis::horizontal, "horizontal"},
    {ScreenshotCut::Axis::vertical, "vertical"},
}};

} // namespace Ferrowind
