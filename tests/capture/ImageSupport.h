#pragma once

#include <stitching/PixelFrame.h>

#include <QImage>

#include <cstring>

namespace Ferrowind::Testing {

/// The frame as an opaque image (red, green, blue, unused), the form parts have.
inline QImage imageOf(const PixelFrame& frame) {
    QImage image(static_cast<int>(frame.width), static_cast<int>(frame.height), QImage::Format_RGBX8888);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), frame.bytes.data() + y * frame.width * 4,
                    static_cast<size_t>(frame.width) * 4);
    }
    return image;
}

} // namespace Ferrowind::Testing
