#pragma once

#include <cstdint>
#include <vector>

namespace Ferrowind {

/// A tightly packed image: `height` rows of `width` pixels, top to bottom, 4 bytes per pixel in the order
/// red, green, blue, alpha. `bytes` holds width × height × 4 bytes when the frame is well formed; the
/// stitcher checks that rather than trusting it.
struct PixelFrame {
    int64_t width = 0;
    int64_t height = 0;
    std::vector<uint8_t> bytes;

    bool operator==(const PixelFrame&) const = default;
};

} // namespace Ferrowind
