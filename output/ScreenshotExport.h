#pragma once

#include <capture/CaptureFailure.h>
#include <common/Expected.h>
#include <output/ExportError.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

namespace Ferrowind {

/// The kinds of file the Save commands write.
enum class ScreenshotExport {
    png,         ///< the shown part at full size
    halfSizePNG, ///< the shown part at half width and height
    pdf,         ///< every part in one searchable PDF
};

/// The name a save panel proposes. Images of a capture with several parts carry the shown part's number
/// ("Part 2 Screenshot.png"); the PDF holds every part and never does.
QString defaultFileName(ScreenshotExport kind, int64_t partNumber, bool hasMultipleParts);

/// PNG data of one image, without metadata.
Expected<QByteArray, ExportError> pngData(const QImage& image);

/// The image at half its width and height (at least one pixel each way), smoothly scaled, as premultiplied
/// RGBA.
QImage halfSize(const QImage& image);

/// The file contents of an image export: PNG data of the image, or of its half-size reduction.
Expected<QByteArray, ExportError> imageExportData(ScreenshotExport kind, const QImage& image);

/// Writes an image export to `path` atomically: a full disk or any other failure leaves an existing file
/// there untouched, and the error carries the file system's reason.
Expected<void, ExportError> saveImage(ScreenshotExport kind, const QImage& image, const QString& path);

} // namespace Ferrowind
