/*
 * Builds the file names a save panel proposes and the bytes of image exports, then writes them.
 * `saveImage` asks `imageExportData` for the bytes; that function shrinks the image with
 * `halfSize` when asked, then encodes it through `pngData`. The bytes go to `writeFileAtomically`.
 * A PDF is refused here, and its proposed name never gets a part prefix.
 */
#include "ScreenshotExport.h"
#include "OutputLogging.h"

#include <capture/PngCodec.h>
#include <common/AtomicFile.h>

#include <utility>

namespace Ferrowind {

QString defaultFileName(ScreenshotExport kind, int64_t partNumber, bool hasMultipleParts) {
    QString name;
    switch (kind) {
    case ScreenshotExport::png:
        name = QStringLiteral("Screenshot.png");
        break;
    case ScreenshotExport::halfSizePNG:
        name = QStringLiteral("Screenshot (50%).png");
        break;
    case ScreenshotExport::pdf:
        // The PDF returns before the part prefix is added, since one PDF holds every part.
        return QStringLiteral("Screenshot.pdf");
    }
    // For example, png with part 2 of several gives "Part 2 Screenshot.png", and the same call
    // with one part gives "Screenshot.png".
    return hasMultipleParts ? QStringLiteral("Part %1 ").arg(partNumber) + name : name;
}

Expected<QByteArray, ExportError> pngData(const QImage& image) {
    auto encoded = PngCodec::encode(image);
    if (!encoded) {
        return unexpected(
            CaptureError(CaptureFailure::exportFailed(), std::move(encoded.error().description)));
    }
    return std::move(*encoded);
}

QImage halfSize(const QImage& image) {
    // A side of 0 or 1 pixel becomes 1 rather than 0. Larger sides are halved by integer division,
    // so 5 becomes 2.
    const int width = image.width() < 2 ? 1 : image.width() / 2;
    const int height = image.height() < 2 ? 1 : image.height() / 2;
    return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Expected<QByteArray, ExportError> imageExportData(ScreenshotExport kind, const QImage& image) {
    // Both a null image and a PDF fail with a bare exportFailed and no cause text, because neither
    // has PNG data to give.
    if (image.isNull() || kind == ScreenshotExport::pdf) {
        return unexpected(CaptureFailure::exportFailed());
    }
    return pngData(kind == ScreenshotExport::halfSizePNG ? halfSize(image) : image);
}

Expected<void, ExportError> saveImage(ScreenshotExport kind, const QImage& image, const QString& path) {
    const auto data = imageExportData(kind, image);
    if (!data) {
        return unexpected(data.error());
    }
    const auto written = writeFileAtomically(
        path.toStdString(), std::as_bytes(std::span(data->constData(), static_cast<size_t>(data->size()))));
    if (!written) {
        return unexpected(written.error());
    }
    qCInfo(lcOutput).noquote() << "saved" << path << "(" << data->size() << "bytes)";
    return {};
}

} // namespace Ferrowind
