#include "PixelTransforms.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace Ferrowind::PixelTransforms {

namespace {

// A quarter turn writes the target a band of rows at a time: 16 target rows are 16 source columns, one
// cache line of every source row. The band is assembled in a scratch buffer that stays in cache and is then
// appended to the result, so the result is written once, in order, and never zero-filled first.
constexpr int64_t bandRows = 16;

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
    PixelFrame result{h, w, {}};
    result.bytes.reserve(frame.bytes.size());
    const int64_t targetStride = h * 4;
    std::vector<uint8_t> band(static_cast<size_t>(bandRows * targetStride));
    const uint8_t* source = frame.bytes.data();
    const auto sourcePixel = [&](int64_t x, int64_t y) { return source + (y * w + x) * 4; };
    const auto sourceOf = [&](int64_t tx, int64_t ty) {
        return clockwise ? sourcePixel(ty, h - 1 - tx) : sourcePixel(w - 1 - ty, tx);
    };
    const int64_t blockColumns = h - h % 4;
    for (int64_t firstRow = 0; firstRow < w; firstRow += bandRows) {
        const int64_t rows = std::min(bandRows, w - firstRow);
        const int64_t blockRows = rows - rows % 4;
        const auto bandPixel = [&](int64_t tx, int64_t ty) {
            return band.data() + (ty - firstRow) * targetStride + tx * 4;
        };
        for (int64_t tx = 0; tx < blockColumns; tx += 4) {
            for (int64_t block = 0; block < blockRows; block += 4) {
                // Source columns in increasing order either way.
                const int64_t ty = clockwise ? firstRow + block : firstRow + blockRows - 4 - block;
                if (clockwise) {
                    // Target column tx + i is source row h − 1 − tx − i, read from column ty on.
                    const uint8_t* sourceRows[4] = {sourcePixel(ty, h - 1 - tx), sourcePixel(ty, h - 2 - tx),
                                                    sourcePixel(ty, h - 3 - tx), sourcePixel(ty, h - 4 - tx)};
                    transposeBlock(sourceRows, bandPixel(tx, ty), targetStride);
                } else {
                    // Source columns w − 4 − ty … w − 1 − ty land on target rows ty + 3 … ty: upwards,
                    // hence the negative stride.
                    const uint8_t* sourceRows[4] = {
                        sourcePixel(w - 4 - ty, tx), sourcePixel(w - 4 - ty, tx + 1),
                        sourcePixel(w - 4 - ty, tx + 2), sourcePixel(w - 4 - ty, tx + 3)};
                    transposeBlock(sourceRows, bandPixel(tx, ty + 3), -targetStride);
                }
            }
        }
        // The pixels beyond the last whole block of the band, one at a time.
        for (int64_t ty = firstRow; ty < firstRow + rows; ++ty) {
            for (int64_t tx = (ty < firstRow + blockRows ? blockColumns : 0); tx < h; ++tx) {
                storePixel(bandPixel(tx, ty), loadPixel(sourceOf(tx, ty)));
            }
        }
        result.bytes.insert(result.bytes.end(), band.begin(), band.begin() + rows * targetStride);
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
