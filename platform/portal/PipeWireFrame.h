#pragma once

#include <common/Expected.h>

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Ferrowind {

/// The 32-bit pixel layouts a screen-cast stream is asked for, named by their bytes in memory.
enum class PipeWirePixelFormat { bgrx, bgra, rgbx, rgba };

/// One buffer of a video stream as the producer filled it. `memory` is the whole mapped data region;
/// the picture starts `offset` bytes into it.
struct PipeWireChunk {
    std::span<const uint8_t> memory;
    uint32_t offset = 0;
    uint32_t size = 0;  ///< bytes the producer wrote from `offset`; 0 when it did not say
    int32_t stride = 0; ///< bytes per row; 0 when the producer left it to the format
    bool corrupted = false;
    bool empty = false;
};

/// The pixels of a stream in its negotiated format.
struct PipeWireVideoFormat {
    PipeWirePixelFormat pixels = PipeWirePixelFormat::bgrx;
    QSize size;
};

/// The pixels of a stream that show an area of a display: the stream shows the whole display (logical
/// size `display`), perhaps at another pixel density than the display's own. Empty when the area does not
/// lie inside the stream.
QRect streamArea(const QRectF& area, const QSizeF& display, const QSize& stream);

/// `area` of a buffer as tightly packed opaque pixels in the byte order blue, green, red, alpha. Refused,
/// with the reason, when the producer marked the buffer corrupted or empty, or when its layout does not
/// hold the picture its format promises: such a buffer would show torn or foreign memory.
Expected<std::vector<uint8_t>, std::string_view> copyArea(const PipeWireVideoFormat& format,
                                                          const PipeWireChunk& chunk, const QRect& area);

} // namespace Ferrowind
