/*
 * Tests copyArea and streamArea. copyArea copies a rectangle of a PipeWire frame into packed
 * 4-byte pixels; streamArea maps a rectangle in display units to stream pixels. picture builds
 * frame memory in which every byte shows its pixel and channel, so a wrong stride, offset or
 * channel order shows up as a wrong value. The middle test lists chunks and areas that copyArea
 * must refuse.
 */
#include <platform/portal/PipeWireFrame.h>

#include <gtest/gtest.h>

#include <vector>

namespace Ferrowind {
namespace {

/// A 4 × 3 picture whose pixel (x, y) holds the bytes x, y, 0x80 + x, 0x11 in memory, rows `stride` bytes
/// apart, starting `offset` bytes into the memory; padding bytes are 0xEE.
std::vector<uint8_t> picture(int stride, int offset) {
    // The memory covers the offset plus three full rows; whatever the 16 pixel bytes of a row
    // leave free stays 0xEE.
    std::vector<uint8_t> memory(static_cast<size_t>(offset + stride * 3), 0xEE);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Pixel (x, y) starts at offset + y·stride + 4x; with stride 24 and offset 0, pixel
            // (1, 2) starts at byte 52.
            uint8_t* pixel = memory.data() + offset + y * stride + x * 4;
            pixel[0] = static_cast<uint8_t>(x);
            pixel[1] = static_cast<uint8_t>(y);
            pixel[2] = static_cast<uint8_t>(0x80 + x);
            pixel[3] = 0x11;
        }
    }
    return memory;
}

TEST(PipeWireFrameTest, copiesTheAreaAsOpaqueBlueGreenRedAlpha) {
    struct Case {
        const char* name;
        PipeWirePixelFormat format;
        int stride;      ///< the producer's rows
        int32_t claimed; ///< what the chunk says (0: left to the format)
        int offset;
        bool swapped;
    };
    // Stride 16 holds exactly four pixels, while 24 and 20 add 8 and 4 padding bytes per row. The
    // chunk size is always stride·3. The last case claims a stride of 0 and expects rows of the
    // width, 16 bytes.
    const Case cases[] = {
        {"BGRx, tight rows", PipeWirePixelFormat::bgrx, 16, 16, 0, false},
        {"BGRA with row padding", PipeWirePixelFormat::bgra, 24, 24, 0, false},
        {"RGBx: red and blue change places", PipeWirePixelFormat::rgbx, 16, 16, 0, true},
        {"RGBA at an offset", PipeWirePixelFormat::rgba, 20, 20, 8, true},
        {"no stride given: rows of the width", PipeWirePixelFormat::bgrx, 16, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> memory = picture(c.stride, c.offset);
        const PipeWireChunk chunk{memory, static_cast<uint32_t>(c.offset),
                                  static_cast<uint32_t>(c.stride * 3), c.claimed};
        // Copies the 2 × 2 area at (1, 1), so output pixel (x, y) comes from source pixel (x + 1,
        // y + 1). Output (0, 0) should hold 1, 1, 0x81 without swapping, or 0x81, 1, 1 with it.
        // Alpha must be 0xff, not the source's 0x11.
        const auto copied = copyArea({c.format, QSize(4, 3)}, chunk, QRect(1, 1, 2, 2));
        ASSERT_TRUE(copied.hasValue()) << copied.error();
        ASSERT_EQ(copied->size(), 2u * 2u * 4u);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                const uint8_t* pixel = copied->data() + (y * 2 + x) * 4;
                const uint8_t first = static_cast<uint8_t>(x + 1);
                const uint8_t third = static_cast<uint8_t>(0x80 + x + 1);
                EXPECT_EQ(pixel[0], c.swapped ? third : first);
                EXPECT_EQ(pixel[1], y + 1);
                EXPECT_EQ(pixel[2], c.swapped ? first : third);
                EXPECT_EQ(pixel[3], 0xff);
            }
        }
    }
}

TEST(PipeWireFrameTest, refusesFramesThatCannotHoldTheirPicture) {
    // A 4 × 3 picture with 16-byte rows, 48 bytes in all.
    const std::vector<uint8_t> memory = picture(16, 0);
    const PipeWireVideoFormat format{PipeWirePixelFormat::bgrx, QSize(4, 3)};
    struct Case {
        const char* name;
        PipeWireChunk chunk;
        QRect area;
    };
    const std::span<const uint8_t> all(memory);
    // Stride 12 is shorter than 4 pixels × 4 bytes. first(40) stops short of the 48 bytes where
    // the third row ends. Offset 16 leaves 32 bytes. Size 32 covers only two of the three rows.
    // The area at (2, 2) reaches x 6 and y 5, beyond 4 × 3.
    const Case cases[] = {
        {"marked corrupted", {all, 0, 48, 16, true, false}, QRect(0, 0, 4, 3)},
        {"marked empty", {all, 0, 0, 16, false, true}, QRect(0, 0, 4, 3)},
        {"rows shorter than the width", {all, 0, 48, 12}, QRect(0, 0, 4, 3)},
        {"a negative stride", {all, 0, 48, -16}, QRect(0, 0, 4, 3)},
        {"the last row past the memory", {all.first(40), 0, 0, 16}, QRect(0, 0, 4, 3)},
        {"an offset that leaves too little", {all, 16, 0, 16}, QRect(0, 0, 4, 3)},
        {"an offset past the memory", {all, 4096, 0, 16}, QRect(0, 0, 4, 3)},
        {"a chunk shorter than the picture", {all, 0, 32, 16}, QRect(0, 0, 4, 3)},
        {"an area outside the picture", {all, 0, 48, 16}, QRect(2, 2, 4, 3)},
        {"an empty area", {all, 0, 48, 16}, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(copyArea(format, c.chunk, c.area).hasValue());
    }
}

TEST(PipeWireFrameTest, mapsAnAreaOfTheDisplayToStreamPixels) {
    struct Case {
        const char* name;
        QRectF area;
        QSizeF display;
        QSize stream;
        QRect expected;
    };
    // The scale is the stream size over the display size: 2560 / 1280 = 2, so (10, 20, 300, 200)
    // becomes (20, 40, 600, 400). An area running past the edge (1000 + 400 > 1280) gives an empty
    // rectangle rather than a clipped one, as does an empty stream size.
    const Case cases[] = {
        {"the same density", QRectF(10, 20, 300, 200), QSizeF(1920, 1080), QSize(1920, 1080),
         QRect(10, 20, 300, 200)},
        {"a stream of twice the density", QRectF(10, 20, 300, 200), QSizeF(1280, 720), QSize(2560, 1440),
         QRect(20, 40, 600, 400)},
        {"the whole display", QRectF(0, 0, 1280, 720), QSizeF(1280, 720), QSize(1280, 720),
         QRect(0, 0, 1280, 720)},
        {"past the stream's edge", QRectF(1000, 0, 400, 100), QSizeF(1280, 720), QSize(1280, 720), QRect()},
        {"no stream size yet", QRectF(0, 0, 10, 10), QSizeF(1280, 720), QSize(), QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(streamArea(c.area, c.display, c.stream), c.expected);
    }
}

} // namespace
} // namespace Ferrowind
