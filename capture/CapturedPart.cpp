#include "CapturedPart.h"
#include "PngCodec.h"

namespace Ferrowind {

Expected<QSize, CaptureFailure> CapturedPart::pixelSize() const {
    if (const auto* image = std::get_if<Image>(&value)) {
        return image->image.size();
    }
    const auto size = PngCodec::pixelSize(std::get<File>(value).path);
    if (!size) {
        return unexpected(CaptureFailure::missingImage());
    }
    return *size;
}

Expected<QImage, CaptureFailure> CapturedPart::loadImage() const {
    if (const auto* image = std::get_if<Image>(&value)) {
        return image->image;
    }
    auto image = PngCodec::read(std::get<File>(value).path);
    if (!image) {
        return unexpected(CaptureFailure::missingImage());
    }
    return std::move(*image);
}

Expected<void, CaptureFailure> CapturedPart::writePNG(const QImage& image, const QString& path) {
    if (!PngCodec::write(image, path)) {
        return unexpected(CaptureFailure::exportFailed());
    }
    return {};
}

} // namespace Ferrowind
