/*
 * Gives a captured part's size and pixels whether it lives in memory or as a PNG file, and writes
 * images as PNG files. PngCodec errors become capture errors that keep the codec's description as
 * their cause.
 */
#include "CapturedPart.h"
#include "PngCodec.h"

namespace Ferrowind {

// An in-memory part answers at once; otherwise the variant must hold File, so std::get cannot
// throw.
Expected<QSize, CaptureError> CapturedPart::pixelSize() const {
    if (const auto* image = std::get_if<Image>(&value)) {
        return image->image.size();
    }
    auto size = PngCodec::pixelSize(std::get<File>(value).path);
    if (!size) {
        return unexpected(CaptureError(CaptureFailure::missingImage(), std::move(size.error().description)));
    }
    return *size;
}

Expected<QImage, CaptureError> CapturedPart::loadImage() const {
    if (const auto* image = std::get_if<Image>(&value)) {
        return image->image;
    }
    auto image = PngCodec::read(std::get<File>(value).path);
    if (!image) {
        return unexpected(CaptureError(CaptureFailure::missingImage(), std::move(image.error().description)));
    }
    return std::move(*image);
}

// Every write failure maps to exportFailed, whereas a read failure maps to missingImage.
Expected<void, CaptureError> CapturedPart::writePNG(const QImage& image, const QString& path) {
    auto written = PngCodec::write(image, path);
    if (!written) {
        return unexpected(
            CaptureError(CaptureFailure::exportFailed(), std::move(written.error().description)));
    }
    return {};
}

} // namespace Ferrowind
