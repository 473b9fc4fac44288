#include "PixelTransforms.h"

#include <algorithm>
#include <cstring>

namespace Ferrowind::PixelTransforms {

namespace {

// Rotations read rows and write columns; working in square tiles keeps both the source and the target
// lines of one tile in cache (64 × 4 bytes = four cache lines per row of the tile).
constexpr int64_t tileSide = 64;

bool isWellFormed(const PixelFrame& frame) {
    return frame.width >= 0 && frame.height >= 0 &&
           frame.bytes.size() == static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4;
}

uint32_t loadPixel(const uint8_t* at) {
    uint32_t pixel;
    std::memcpy(&pixel, at, 4);
    return pixel;
}

void storePixel(uint8_t* at, uint32_t pixel) {
    std::memcpy(at, &pixel, 4);
}

/// Quarter turn in either sense. Target pixel (tx, ty) of the turned frame (height × width) comes from
/// source pixel (ty, h − 1 − tx) clockwise, or (w − 1 − ty, tx) counter-clockwise.
PixelFrame rotated(const PixelFrame& frame, bool clockwise) {
    const int64_t w = frame.width;
    const int64_t h = frame.height;
    PixelFrame result{h, w, std::vector<uint8_t>(frame.bytes.size())};
    const uint8_t* source = frame.bytes.data();
    uint8_t* target = result.bytes.data();
    for (int64_t tileY = 0; tileY < h; tileY += tileSide) {
        const int64_t endY = std::min(tileY + tileSide, h);
        for (int64_t tileX = 0; tileX < w; tileX += tileSide) {
            const int64_t endX = std::min(tileX + tileSide, w);
            for (int64_t y = tileY; y < endY; ++y) {
                const uint8_t* sourceRow = source + y * w * 4;
                // Source row y becomes target column h − 1 − y (clockwise) or y (counter-clockwise).
                const int64_t targetX = clockwise ? h - 1 - y : y;
                for (int64_t x = tileX; x < endX; ++x) {
                    const int64_t targetY = clockwise ? x : w - 1 - x;
                    storePixel(target + (targetY * h + targetX) * 4, loadPixel(sourceRow + x * 4));
                }
            }
        }
    }
    return result;
}

} // namespace

std::optional<PixelFrame> reflectedVertically(const PixelFrame& frame) {
    if (!isWellFormed(frame)) {
        return std::nullopt;
    }
    PixelFrame result{frame.width, frame.height, std::vector<uint8_t>(frame.bytes.size())};
    const auto rowBytes = static_cast<size_t>(frame.width * 4);
    for (int64_t y = 0; y < frame.height; ++y) {
        std::memcpy(result.bytes.data() + (frame.height - 1 - y) * rowBytes,
                    frame.bytes.data() + y * rowBytes, rowBytes);
    }
    return result;
}

std::optional<PixelFrame> rotatedClockwise(const PixelFrame& frame) {
    if (!isWellFormed(frame)) {
        return std::nullopt;
    }
    return rotated(frame, true);
}

std::optional<PixelFrame> rotatedCounterClockwise(const PixelFrame& frame) {
    if (!isWellFormed(frame)) {
        return std::nullopt;
    }
    return rotated(frame, false);
}

PixelFrame opaqueRgbaFromBgra(std::span<const uint8_t> bytes, int64_t width, int64_t height, int64_t stride) {
    PixelFrame frame{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4))};
    uint8_t* target = frame.bytes.data();
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* source = bytes.data() + y * stride;
        for (int64_t x = 0; x < width; ++x, source += 4, target += 4) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            target[3] = 0xFF; // screen content is opaque; BGRX sources leave this byte undefined
        }
    }
    return frame;
}

} // namespace Ferrowind::PixelTransforms
