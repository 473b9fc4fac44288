#pragma once

#include <capture/CaptureError.h>
#include <common/Expected.h>

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <variant>

namespace Ferrowind {

class CapturePartDirectory;

/// One part of a capture: its pixels in memory, or a PNG file in a part directory that the part keeps alive.
struct CapturedPart {
    struct Image {
        QImage image;
        bool operator==(const Image&) const = default;
    };
    struct File {
        std::shared_ptr<const CapturePartDirectory> directory;
        QString path;
        bool operator==(const File&) const = default;
    };

    std::variant<Image, File> value;

    /// Width and height in pixels; for a file, read from its PNG header without decoding. A file that
    /// cannot be read or has no valid header is `missingImage`, with the reason as its cause.
    Expected<QSize, CaptureError> pixelSize() const;
    /// The pixels; a file is decoded. A file that cannot be read or decoded is `missingImage`, with the
    /// reason as its cause.
    Expected<QImage, CaptureError> loadImage() const;

    /// Writes one image as a PNG file, atomically; any failure is `exportFailed`, with the file system's
    /// reason as its cause, and leaves no file behind.
    static Expected<void, CaptureError> writePNG(const QImage& image, const QString& path);

    bool operator==(const CapturedPart&) const = default;
};

} // namespace Ferrowind
