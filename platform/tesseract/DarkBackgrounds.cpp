#include "DarkBackgrounds.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Ferrowind::DarkBackgrounds {

namespace {

constexpr uchar midGrey = 128;
/// Glyph strokes of ordinary screen text are at most this wide at 1×, bold headings included.
constexpr int strokeRadius = 3;

/// One byte per pixel, row by row: 1 where the pixel belongs to the class in question.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
};

Mask darkPixelsOf(const QImage& grey) {
    Mask mask{grey.width(), grey.height(),
              std::vector<uint8_t>(size_t(grey.width()) * size_t(grey.height()))};
    for (int y = 0; y < mask.height; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < mask.width; ++x) {
            mask.bits[size_t(y) * size_t(mask.width) + size_t(x)] = row[x] < midGrey ? 1 : 0;
        }
    }
    return mask;
}

/// For each pixel, the share of set pixels in the square of `radius` around it (clipped to the image), in
/// 1/256ths.
std::vector<uint8_t> shares(const Mask& mask, int radius) {
    const size_t stride = size_t(mask.width) + 1;
    std::vector<uint32_t> counts(stride * (size_t(mask.height) + 1), 0);
    for (int y = 0; y < mask.height; ++y) {
        uint32_t rowCount = 0;
        for (int x = 0; x < mask.width; ++x) {
            rowCount += mask.bits[size_t(y) * size_t(mask.width) + size_t(x)];
            counts[(size_t(y) + 1) * stride + size_t(x) + 1] =
                counts[size_t(y) * stride + size_t(x) + 1] + rowCount;
        }
    }
    const auto at = [&](int x, int y) { return counts[size_t(y) * stride + size_t(x)]; };
    std::vector<uint8_t> result(mask.bits.size());
    for (int y = 0; y < mask.height; ++y) {
        const int top = std::max(0, y - radius);
        const int bottom = std::min(mask.height, y + radius + 1);
        for (int x = 0; x < mask.width; ++x) {
            const int left = std::max(0, x - radius);
            const int right = std::min(mask.width, x + radius + 1);
            const uint32_t set = at(right, bottom) - at(left, bottom) - at(right, top) + at(left, top);
            const uint32_t area = uint32_t(right - left) * uint32_t(bottom - top);
            result[size_t(y) * size_t(mask.width) + size_t(x)] =
                uint8_t(std::min<uint64_t>(255, 256 * uint64_t(set) / area));
        }
    }
    return result;
}

/// Each pixel set when most pixels of the square of `radius` around it are set.
Mask majority(const Mask& mask, int radius) {
    const std::vector<uint8_t> share = shares(mask, radius);
    Mask result{mask.width, mask.height, std::vector<uint8_t>(share.size())};
    std::transform(share.begin(), share.end(), result.bits.begin(),
                   [](uint8_t value) { return value > 128 ? 1 : 0; });
    return result;
}

} // namespace

QImage inverted(const QImage& grey, int radius) {
    const int scale = std::max(1, radius / defaultRadius);
    // The ground is what remains when glyph strokes are taken away: a small majority filter removes strokes
    // of either polarity. A pixel of dark ground is on dark ground when a third of the wide square around it
    // is: right at the edge of a panel the square is only half dark, and text near the edge tips it. Any
    // other pixel (a thick light stroke) is on dark ground when two thirds of the square are; less would let
    // a bold heading next to a panel darken the light ground between them.
    const Mask ground = majority(darkPixelsOf(grey), strokeRadius * scale);
    const std::vector<uint8_t> share = shares(ground, radius);
    QImage result = grey.copy();
    for (int y = 0; y < result.height(); ++y) {
        uchar* row = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            const size_t index = size_t(y) * size_t(result.width()) + size_t(x);
            if (share[index] > (ground.bits[index] ? 85 : 170)) {
                row[x] = uchar(255 - row[x]);
            }
        }
    }
    return result;
}

} // namespace Ferrowind::DarkBackgrounds
