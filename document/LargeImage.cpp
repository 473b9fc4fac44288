/*
 * Allocates image pixels with malloc and gives QImage a cleanup callback for them. Pixels released
 * on the main thread are freed later on a serial background queue. Pixels released on any other
 * thread are freed at once.
 */
#include "LargeImage.h"

#include <common/SerialQueue.h>

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <limits>

namespace Ferrowind {

namespace {

bool onMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void freePixels(void* pixels) {
    // When there is no application object, onMainThread is false, so the pixels are freed in
    // place.
    if (!onMainThread()) {
        std::free(pixels);
        return;
    }
    static SerialQueue releases("image release");
    releases.dispatch([pixels] { std::free(pixels); });
}

} // namespace

QImage largeImage(QSize size, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth == 0) {
        return {};
    }
    // Rows are padded to whole 32-bit words; for example, width 10 at 24 bits gives (240 + 31) /
    // 32 * 4 = 32 bytes.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    // Refuses any size whose total byte count would overflow qsizetype, before malloc sees it.
    if (bytesPerLine > std::numeric_limits<qsizetype>::max() / size.height()) {
        return {};
    }
    void* pixels = std::malloc(static_cast<std::size_t>(bytesPerLine * size.height()));
    if (pixels == nullptr) {
        return {};
    }
    QImage image(static_cast<uchar*>(pixels), size.width(), size.height(), bytesPerLine, format, freePixels,
                 pixels);
    if (image.isNull()) {
        std::free(pixels);
    }
    return image;
}

} // namespace Ferrowind
