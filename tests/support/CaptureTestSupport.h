#pragma once

#include <capture/CaptureProgress.h>
#include <capture/CapturedScreenshot.h>
#include <stitching/PixelFrame.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <ostream>
#include <vector>

namespace Ferrowind {

// Lets GoogleTest print reports readably.
inline void PrintTo(const CaptureProgress& progress, std::ostream* out) {
    *out << stitchUpdateName(progress.update) << " extent " << progress.extent << " part " << progress.part
         << " #" << progress.sequence;
}

namespace Testing {

/// The frame as an opaque image (red, green, blue, unused), the form parts have.
inline QImage imageOf(const PixelFrame& frame) {
    QImage image(static_cast<int>(frame.width), static_cast<int>(frame.height), QImage::Format_RGBX8888);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), frame.bytes.data() + y * frame.width * 4,
                    static_cast<size_t>(frame.width) * 4);
    }
    return image;
}

/// The parts of a vertical capture one below the other, in display order.
inline QImage stacked(const CapturedScreenshot& screenshot) {
    std::vector<QImage> images;
    int height = 0;
    for (const CapturedPart& part : screenshot.parts) {
        images.push_back(*part.loadImage());
        height += images.back().height();
    }
    QImage result(images.front().width(), height, QImage::Format_RGBX8888);
    QPainter painter(&result);
    int y = 0;
    for (const QImage& image : images) {
        painter.drawImage(0, y, image);
        y += image.height();
    }
    return result;
}

} // namespace Testing

} // namespace Ferrowind
