/*
 * Copies a rectangle of a page's RGBA bytes into an image, and converts other images to that
 * format so the two compare pixel for pixel.
 */
#include "PageImage.h"

#include <cstring>

namespace Ferrowind::Testing {

QImage pageArea(const PixelFrame& page, const QRect& rect) {
    QImage image(rect.size(), QImage::Format_RGBA8888);
    for (int y = 0; y < rect.height(); ++y) {
        // Each image row starts at page row rect.y()+y, column rect.x(), four bytes a pixel, so
        // the rectangle must lie within the page.
        std::memcpy(image.scanLine(y), page.bytes.data() + ((rect.y() + y) * page.width + rect.x()) * 4,
                    static_cast<size_t>(rect.width()) * 4);
    }
    return image;
}

QImage rgba(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGBA8888);
}

} // namespace Ferrowind::Testing
