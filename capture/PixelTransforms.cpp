#include "PixelTransforms.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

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

/// Moves a block of 4 × 4 pixels whose source rows start at `rows[0..3]` to four target rows `targetStride`
/// bytes apart (negative: upwards), turning source rows into target columns: target row j holds source
/// column j, taken from rows[0] to rows[3] in that order.
void transposeBlock(const uint8_t* const rows[4], uint8_t* target, int64_t targetStride) {
#if defined(__SSE2__)
    __m128 r0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0])));
    __m128 r1 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1])));
    __m128 r2 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2])));
    __m128 r3 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[3])));
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_castps_si128(r0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + targetStride), _mm_castps_si128(r1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * targetStride), _mm_castps_si128(r2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * targetStride), _mm_castps_si128(r3));
#else
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            storePixel(target + j * targetStride + i * 4, loadPixel(rows[i] + j * 4));
        }
    }
#endif
}

/// Quarter turn in either sense. Target pixel (tx, ty) of the turned frame (height × width) comes from
/// source pixel (ty, h − 1 − tx) clockwise, or (w − 1 − ty, tx) counter-clockwise.
PixelFrame rotated(const PixelFrame& frame, bool clockwise) {
    const int64_t w = frame.width;
    const int64_t h = frame.height;
    PixelFrame result{h, w, std::vector<uint8_t>(frame.bytes.size())};
    const uint8_t* source = frame.bytes.data();
    uint8_t* target = result.bytes.data();
    const int64_t targetStride = h * 4;
    const auto sourcePixel = [&](int64_t x, int64_t y) { return source + (y * w + x) * 4; };
    const auto targetPixel = [&](int64_t sourceX, int64_t sourceY) {
        return clockwise ? target + (sourceX * h + (h - 1 - sourceY)) * 4
                         : target + ((w - 1 - sourceX) * h + sourceY) * 4;
    };
    const int64_t blockW = w - w % 4;
    const int64_t blockH = h - h % 4;
    for (int64_t tileY = 0; tileY < blockH; tileY += tileSide) {
        const int64_t endY = std::min(tileY + tileSide, blockH);
        for (int64_t tileX = 0; tileX < blockW; tileX += tileSide) {
            const int64_t endX = std::min(tileX + tileSide, blockW);
            for (int64_t y = tileY; y < endY; y += 4) {
                for (int64_t x = tileX; x < endX; x += 4) {
                    if (clockwise) {
                        // Target rows x … x + 3 take source rows bottom first, from column h − 4 − y.
                        const uint8_t* rows[4] = {sourcePixel(x, y + 3), sourcePixel(x, y + 2),
                                                  sourcePixel(x, y + 1), sourcePixel(x, y)};
                        transposeBlock(rows, targetPixel(x, y + 3), targetStride);
                    } else {
                        // Source column x + j goes to target row w − 1 − x − j: upwards, hence the
                        // negative stride.
                        const uint8_t* rows[4] = {sourcePixel(x, y), sourcePixel(x, y + 1),
                                                  sourcePixel(x, y + 2), sourcePixel(x, y + 3)};
                        transposeBlock(rows, targetPixel(x, y), -targetStride);
                    }
                }
            }
        }
    }
    // The columns and rows beyond the last whole block, one pixel at a time.
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = (y < blockH ? blockW : 0); x < w; ++x) {
            storePixel(targetPixel(x, y), loadPixel(sourcePixel(x, y)));
        }
    }
    return result;
}

} // namespace

std::optional<PixelFrame> reflectedVertically(const PixelFrame& frame) {
    if (!isWellFormed(frame)) {
        return std::nullopt;
    }
    // Appended row by row, so that the result is written once (not zero-filled first).
    PixelFrame result{frame.width, frame.height, {}};
    result.bytes.reserve(frame.bytes.size());
    const int64_t rowBytes = frame.width * 4;
    for (int64_t y = frame.height - 1; y >= 0; --y) {
        const auto row = frame.bytes.begin() + y * rowBytes;
        result.bytes.insert(result.bytes.end(), row, row + rowBytes);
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
        // Whole pixels as little-endian words: swap the bytes of blue and red, set the fourth (screen
        // content is opaque; BGRX sources leave it undefined). Simple enough for the compiler to vectorise.
        for (int64_t x = 0; x < width; ++x) {
            const uint32_t pixel = loadPixel(source + x * 4);
            storePixel(target + x * 4, (pixel & 0x0000FF00U) | ((pixel >> 16) & 0xFFU) |
                                           ((pixel & 0xFFU) << 16) | 0xFF000000U);
        }
        target += width * 4;
    }
    return frame;
}

} // namespace Ferrowind::PixelTransforms
