/*
 * Draws deterministic synthetic pages into RGBA PixelFrames for stitching tests. A seeded
 * generator decides where text lines and coloured blocks go, and all drawing passes through
 * fillRect and setPixel. These write four bytes per pixel, in R, G, B, A order, with an opaque
 * alpha. Frames are row-major, with width × 4 bytes per row; cutFrame and overlayRows copy whole
 * rows of that layout, and pixelAt reads back what setPixel wrote. None of these helpers check
 * bounds, so callers keep coordinates inside the frame.
 */
#include "SyntheticPage.h"

#include <algorithm>
#include <cstring>

namespace Ferrowind::Testing {

namespace {

/// A small, fast, deterministic generator (SplitMix64).
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t next() {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int64_t between(int64_t low, int64_t high) {
        // Inclusive at both ends, so between(2, 9) yields one of eight values; it needs high >=
        // low.
        return low + static_cast<int64_t>(next() % (high - low + 1));
    }

private:
    uint64_t m_state;
};

void setPixel(PixelFrame& frame, int64_t x, int64_t y, uint32_t rgb) {
    // Byte offset of a pixel: for example, (3, 2) in a frame 10 wide starts at (2 × 10 + 3) × 4 =
    // 92.
    uint8_t* pixel = frame.bytes.data() + (y * frame.width + x) * 4;
    pixel[0] = static_cast<uint8_t>(rgb >> 16);
    pixel[1] = static_cast<uint8_t>(rgb >> 8);
    pixel[2] = static_cast<uint8_t>(rgb);
    pixel[3] = 0xFF;
}

/// One line of text: words of glyphs, each glyph a random pattern of strokes in a 7 × 11 cell.
void drawTextLine(PixelFrame& page, Random& random, int64_t top, int64_t left, int64_t right, uint32_t ink) {
    int64_t x = left;
    while (x < right) {
        const int64_t glyphs = random.between(2, 9);
        // Each glyph advances 8 columns, 7 drawn and 1 gap, and is started only if its 7 columns
        // end at or before right.
        for (int64_t g = 0; g < glyphs && x + 7 <= right; ++g, x += 8) {
            const uint64_t pattern = random.next();
            const int64_t ascent = random.between(0, 3); // some glyphs are taller than others
            for (int64_t row = ascent; row < 11; ++row) {
                for (int64_t column = 0; column < 7; ++column) {
                    // A cell has 77 positions but the pattern has only 64 bits, so positions 64
                    // and up reuse the low bits.
                    const uint64_t bit = (row * 7 + column) % 64;
                    if ((pattern >> bit) & 1U) {
                        setPixel(page, x + column, top + row, ink);
                    }
                }
            }
        }
        x += random.between(6, 14); // the space between words
    }
}

} // namespace

PixelFrame makeBlankPage(int64_t width, int64_t height, uint32_t rgb) {
    PixelFrame page{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4))};
    fillRect(page, 0, 0, width, height, rgb);
    return page;
}

PixelFrame makePageWithBlankStretch(int64_t width, int64_t textRows, int64_t blankRows, uint32_t seed) {
    const PixelFrame text = makePage(width, textRows, seed);
    PixelFrame page = makeBlankPage(width, textRows + blankRows);
    // Splits after textRows / 2 whole rows: with 101 text rows, the first 50 go at the top, then
    // come the blank rows, then the other 51.
    const auto split = text.bytes.begin() + textRows / 2 * width * 4;
    std::copy(text.bytes.begin(), split, page.bytes.begin());
    std::copy(split, text.bytes.end(), page.bytes.begin() + (textRows / 2 + blankRows) * width * 4);
    return page;
}

PixelFrame makePage(int64_t width, int64_t height, uint32_t seed) {
    PixelFrame page = makeBlankPage(width, height);
    Random random(seed);
    // Example: a width of 640 gives a margin of 32, and any width under 80 gives the minimum of 4.
    const int64_t margin = std::max<int64_t>(4, width / 20);
    int64_t y = random.between(4, 16);
    while (y < height) {
        if (random.between(0, 9) == 0) {
            // A coloured block (a picture or a button) with a caption line inside.
            const int64_t blockHeight = std::min(random.between(30, 120), height - y);
            const auto colour = static_cast<uint32_t>(random.next() & 0xFFFFFF);
            const int64_t blockLeft = margin + random.between(0, width / 4);
            // Keeps the block at least 8 columns wide even when the two random insets cross.
            const int64_t blockRight = std::max(blockLeft + 8, width - margin - random.between(0, width / 4));
            fillRect(page, blockLeft, y, std::min(blockRight, width), y + blockHeight, colour);
            // The caption is drawn only in blocks taller than 16 rows, and its 11-row cell starts
            // 6 rows above the block's middle.
            if (blockHeight > 16) {
                drawTextLine(page, random, y + blockHeight / 2 - 6, blockLeft + 4,
                             std::min(blockRight, width) - 4, colour ^ 0xFFFFFF);
            }
            y += blockHeight + random.between(8, 24);
            continue;
        }
        // A paragraph of lines, then a blank gap.
        const int64_t lines = random.between(2, 8);
        const int64_t lineHeight = random.between(16, 22);
        // The check y + 11 < height keeps each line's 11-row glyph cell inside the page.
        for (int64_t line = 0; line < lines && y + 11 < height; ++line, y += lineHeight) {
            const int64_t right =
                line + 1 == lines ? width / 3 + random.between(0, width / 2) : width - margin;
            // Indents by 0, 1 or 2 steps, each step being the smaller of 16 and width / 16
            // columns.
            const int64_t indent = random.between(0, 2) * std::min<int64_t>(16, width / 16);
            drawTextLine(page, random, y, margin + indent, right, 0x202428);
        }
        y += random.between(10, 30);
    }
    return page;
}

PixelFrame makeStripedPage(int64_t width, int64_t height, int64_t period) {
    PixelFrame page = makeBlankPage(width, height);
    for (int64_t y = 0; y < height; y += period) {
        // With a period of 20, rows 0–9 of each period are coloured and rows 10–19 stay white; an
        // odd period gives the white half one extra row.
        fillRect(page, 0, y, width, std::min(y + period / 2, height), 0x3060A0);
    }
    return page;
}

PixelFrame cutFrame(const PixelFrame& page, int64_t top, int64_t height) {
    const int64_t rowBytes = page.width * 4;
    const auto begin = page.bytes.begin() + top * rowBytes;
    return PixelFrame{page.width, height, std::vector<uint8_t>(begin, begin + height * rowBytes)};
}

void overlayRows(PixelFrame& frame, const PixelFrame& source, int64_t rows) {
    // Uses frame's width for both frames, so source must have the same width, and rows must not
    // exceed either frame's height.
    std::memcpy(frame.bytes.data(), source.bytes.data(), static_cast<size_t>(rows * frame.width * 4));
}

void fillRect(PixelFrame& frame, int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t rgb) {
    for (int64_t y = top; y < bottom; ++y) {
        for (int64_t x = left; x < right; ++x) {
            setPixel(frame, x, y, rgb);
        }
    }
}

uint32_t pixelAt(const PixelFrame& frame, int64_t x, int64_t y) {
    const uint8_t* pixel = frame.bytes.data() + (y * frame.width + x) * 4;
    // Alpha is dropped, so the result compares directly with the rgb passed to setPixel.
    return (uint32_t{pixel[0]} << 16) | (uint32_t{pixel[1]} << 8) | pixel[2];
}

} // namespace Ferrowind::Testing
