/*
 * Pixel helpers between a screen-cast stream and the capture: streamArea turns a logical area of a
 * display into stream pixels, and copyArea cuts that rectangle out of one buffer as packed opaque
 * blue-green-red-alpha after checking that the buffer holds the whole picture its format
 * describes.
 */
#include "PipeWireFrame.h"

#include <cmath>
#include <cstring>

namespace Ferrowind {

// Each axis is scaled on its own. Example: display 1280×720, stream 2560×1440, area (10, 20, 100,
// 50) becomes (20, 40, 200, 100).
QRect streamArea(const QRectF& area, const QSizeF& display, const QSize& stream) {
    if (display.isEmpty() || stream.isEmpty()) {
        return {};
    }
    const double horizontal = stream.width() / display.width();
    const double vertical = stream.height() / display.height();
    const QRect pixels(static_cast<int>(std::lround(area.x() * horizontal)),
                       static_cast<int>(std::lround(area.y() * vertical)),
                       static_cast<int>(std::lround(area.width() * horizontal)),
                       static_cast<int>(std::lround(area.height() * vertical)));
    // A rounded rectangle reaching past the stream, even by one pixel, is refused rather than
    // clipped.
    if (pixels.isEmpty() || !QRect(QPoint(0, 0), stream).contains(pixels)) {
        return {};
    }
    return pixels;
}

Expected<std::vector<uint8_t>, std::string_view> copyArea(const PipeWireVideoFormat& format,
                                                          const PipeWireChunk& chunk, const QRect& area) {
    if (chunk.corrupted) {
        return unexpected(std::string_view("the producer marked the frame corrupted"));
    }
    if (chunk.empty) {
        return unexpected(std::string_view("the frame is empty"));
    }
    if (area.isEmpty() || !QRect(QPoint(0, 0), format.size).contains(area)) {
        return unexpected(std::string_view("the area lies outside the frame"));
    }
    // Every accepted layout has 4 bytes per pixel.
    const int64_t rowBytes = int64_t{format.size.width()} * 4;
    // A producer that leaves the stride out means rows without padding.
    const int64_t stride = chunk.stride == 0 ? rowBytes : chunk.stride;
    if (stride < rowBytes) {
        return unexpected(std::string_view("the frame's rows are shorter than its width"));
    }
    // The last row needs no padding. Example: width 100 (400 bytes), stride 512, height 10 gives
    // 512 × 9 + 400 = 5008 bytes.
    const int64_t pictureBytes = stride * (format.size.height() - 1) + rowBytes;
    const int64_t available = static_cast<int64_t>(chunk.memory.size()) - chunk.offset;
    // A chunk.size of 0 means the producer gave none, so only the mapped memory past the offset
    // bounds the picture.
    if (available < pictureBytes || (chunk.size != 0 && chunk.size < pictureBytes)) {
        return unexpected(std::string_view("the frame holds fewer bytes than its size needs"));
    }

    // Output is always blue-green-red: the rgb layouts swap bytes 0 and 2 of each pixel, the bgr
    // ones are copied as they are.
    const bool swapsRedAndBlue =
        format.pixels == PipeWirePixelFormat::rgbx || format.pixels == PipeWirePixelFormat::rgba;
    const int64_t outputRow = int64_t{area.width()} * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(outputRow * area.height()));
    const uint8_t* picture = chunk.memory.data() + chunk.offset;
    for (int y = 0; y < area.height(); ++y) {
        // Offsets are computed in 64 bits, since row times stride can exceed int on a large frame.
        const uint8_t* source = picture + (area.y() + y) * stride + int64_t{area.x()} * 4;
        uint8_t* target = pixels.data() + y * outputRow;
        std::memcpy(target, source, static_cast<size_t>(outputRow));
        for (int64_t x = 0; x < outputRow; x += 4) {
            if (swapsRedAndBlue) {
                std::swap(target[x], target[x + 2]);
            }
            // Opaque: the unused byte of an x format is anything, and a captured screen has no holes.
            target[x + 3] = 0xff;
        }
    }
    return pixels;
}

} // namespace Ferrowind
