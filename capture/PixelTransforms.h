#pragma once

#include <stitching/PixelFrame.h>

#include <cstdint>
#include <optional>
#include <span>

namespace Ferrowind {

/// Plain transforms of 4-byte pixels. Each returns absent when the frame is malformed (its byte count is not
/// width × height × 4).
namespace PixelTransforms {

/// Rows in reverse order: top becomes bottom. Its own inverse.
std::optional<PixelFrame> reflectedVertically(const PixelFrame& frame);
/// Turned a quarter to the right: the top edge becomes the right edge; width and height swap.
std::optional<PixelFrame> rotatedClockwise(const PixelFrame& frame);
/// Turned a quarter to the left: the top edge becomes the left edge; width and height swap.
std::optional<PixelFrame> rotatedCounterClockwise(const PixelFrame& frame);

/// A tightly packed red, green, blue, opaque copy of 32-bit blue, green, red, alpha (or unused) pixels with
/// `stride` bytes per row. The caller has checked that `bytes` holds `height` rows of that stride.
PixelFrame opaqueRgbaFromBgra(std::span<const uint8_t> bytes, int64_t width, int64_t height, int64_t stride);

} // namespace PixelTransforms

} // namespace Ferrowind
