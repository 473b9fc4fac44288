#pragma once

#include <common/Expected.h>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <span>
#include <string>

namespace Ferrowind {

/// Why a PNG could not be encoded, decoded or written (for diagnostics; callers show their own text).
struct PngFailure {
    std::string description;
    bool operator==(const PngFailure&) const = default;
};

/// The program's one PNG codec, on libpng.
///
/// Encoding writes one image with no metadata, zlib level 6 and no row filters (screen content compresses
/// better and much faster without them), as RGB when every pixel is opaque and as RGBA otherwise.
/// Decoding treats its input as untrusted: sizes are checked before anything is allocated, and a truncated
/// or corrupt PNG is a failure. Decoded images are `QImage::Format_RGBX8888` when opaque, else
/// `Format_RGBA8888`.
class PngCodec {
public:
    /// Images with more pixels, or a longer side, are refused when decoding.
    static constexpr int64_t maximumPixels = int64_t{1} << 26;
    static constexpr int64_t maximumSide = 65535;

    static Expected<QByteArray, PngFailure> encode(const QImage& image);
    /// Writes atomically: a temporary file beside `path` is renamed into place when complete; on failure
    /// nothing is left behind and an existing file at `path` is untouched.
    static Expected<void, PngFailure> write(const QImage& image, const QString& path);

    static Expected<QImage, PngFailure> decode(std::span<const uint8_t> data);
    static Expected<QImage, PngFailure> read(const QString& path);

    /// The pixel size from the signature and the header chunk alone, without decoding.
    static Expected<QSize, PngFailure> pixelSize(std::span<const uint8_t> data);
    static Expected<QSize, PngFailure> pixelSize(const QString& path);
};

} // namespace Ferrowind
