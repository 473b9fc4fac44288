/*
 * Turns QImages into PNG bytes and PNG bytes back into QImages through libpng, with file wrappers
 * that read a whole file or write one atomically. One CodecContext is handed to libpng for both
 * errors and I/O: the write callback appends to a QByteArray, the read callback serves bytes from
 * a span, and the error callback stores the message and long-jumps back to the setjmp in a small
 * helper. That helper then returns false, and the caller turns context.error into a PngFailure.
 * Decoding checks the signature and IHDR with pixelSize before libpng is created, sets
 * transformations that give 8-bit RGBA or RGBX, and reads rows straight into the QImage's
 * scanlines.
 */
#include "PngCodec.h"

#include <common/AtomicFile.h>
#include <common/FileError.h>

#include <QFile>

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace Ferrowind {

namespace {

constexpr int compressionLevel = 6;
// Larger IDAT chunks than libpng's 8 KB default: fewer chunk headers and CRC passes on tall images.
constexpr size_t compressionBufferBytes = 256 * 1024;
// Equal to 1 GiB; read refuses larger files before readAll allocates anything.
constexpr int64_t maximumFileBytes = int64_t{1} << 30;
constexpr size_t headerBytes = 33; // signature, then the IHDR chunk: length, type, 13 bytes, CRC

/// What libpng's callbacks share with the code that drives it.
struct CodecContext {
    // Filled by onPngError; after a long jump it is the only record of what went wrong.
    std::string error;
    // Set only by encode; onPngWrite appends every encoded byte here.
    QByteArray* output = nullptr;
    std::span<const uint8_t> input;
    // Advanced by onPngRead and never past input.size(), so the remaining count input.size() −
    // inputPosition never underflows.
    size_t inputPosition = 0;
};

// Both encode and decode register the context as the error pointer, so every callback reaches it
// through png_get_error_ptr.
CodecContext& contextOf(png_structp png) {
    return *static_cast<CodecContext*>(png_get_error_ptr(png));
}

// libpng requires an error handler not to return, so the message is kept and control jumps to
// whichever helper's setjmp is active.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    contextOf(png).error = message;
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors fail a call.
void onPngWarning(png_structp, png_const_charp) {}

// A C++ exception must not unwind through libpng's C frames, so bad_alloc from append is turned
// into png_error, which long-jumps instead.
void onPngWrite(png_structp png, png_bytep data, size_t length) {
    CodecContext& context = contextOf(png);
    try {
        context.output->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    } catch (const std::bad_alloc&) {
        png_error(png, "Not enough memory for the encoded image.");
    }
}

// Nothing to flush, since output goes to memory.
void onPngFlush(png_structp) {}

void onPngRead(png_structp png, png_bytep data, size_t length) {
    CodecContext& context = contextOf(png);
    // Written as remaining < length so the check cannot overflow. Example: 10 bytes, position 8,
    // request 4 gives 2 < 4, so it fails.
    if (context.input.size() - context.inputPosition < length) {
        png_error(png, "The PNG data ends early.");
    }
    std::memcpy(data, context.input.data() + context.inputPosition, length);
    context.inputPosition += length;
}

// The destructor runs on every return from encode, including the returns after a failed long jump.
struct WriteHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteHandles() { png_destroy_write_struct(&png, &info); }
};

struct ReadHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadHandles() { png_destroy_read_struct(&png, &info, nullptr); }
};

// The functions that call into libpng catch its errors with setjmp. They hold no objects with destructors,
// so the long jump back skips nothing that needs cleaning up.

bool writePng(png_structp png, png_infop info, const QImage& image, bool withAlpha) {
    // A nonzero return means onPngError jumped back here, and the rest of the write is abandoned.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()),
                 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, compressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_buffer_size(png, compressionBufferBytes);
    png_write_info(png, info);
    if (!withAlpha) {
        png_set_filler(png, 0, PNG_FILLER_AFTER); // the rows carry a fourth byte that is not written
    }
    // Format_RGBA8888 and Format_RGBX8888 store bytes as R, G, B, A in memory, which is PNG's
    // order, so each scanline is passed as it is.
    for (int y = 0; y < image.height(); ++y) {
        png_write_row(png, image.constScanLine(y));
    }
    png_write_end(png, nullptr);
    return true;
}

bool readHeader(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // Makes png_read_info fail on a side above maximumSide, a second check after pixelSize.
    png_set_user_limits(png, PngCodec::maximumSide, PngCodec::maximumSide);
    png_read_info(png, info);
    return true;
}

bool prepareRgba(png_structp png, png_infop info, bool withAlpha) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // These transformations must be set before png_read_update_info so the row size reflects them.
    // A 16-bit grey image becomes 8-bit, then three-byte RGB, then four bytes with the filler. A
    // palette image with tRNS becomes RGB plus alpha.
    png_set_expand(png); // palette and low bit depths to 8 bits, transparency chunk to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (!withAlpha) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Makes png_read_image run every pass of an interlaced image, so each row ends up complete.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool readRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    // Reads the chunks after the image data too, so data cut off there still fails through
    // onPngRead.
    png_read_end(png, nullptr);
    return true;
}

// Assumes four bytes per pixel with alpha at offset 3. encode calls it only for Format_RGBA8888,
// and it stops at the first pixel that is not opaque.
bool hasOnlyOpaquePixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (row[x * 4 + 3] != 0xFF) {
                return false;
            }
        }
    }
    return true;
}

// PNG stores integers with the most significant byte first: bytes 00 00 00 0D give 13.
uint32_t bigEndian32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

Unexpected<PngFailure> failure(std::string description) {
    return unexpected(PngFailure{std::move(description)});
}

/// A file that was refused is named, so that whoever reads the message knows which one.
Unexpected<PngFailure> refused(const QString& path, const std::string& reason) {
    return failure(FileError{path.toStdString(), reason}.description());
}

} // namespace

Expected<QByteArray, PngFailure> PngCodec::encode(const QImage& image) {
    if (image.isNull()) {
        return failure("There is no image to encode.");
    }
    // RGBX and RGBA rows are what libpng writes directly; anything else is converted once.
    QImage rows = image;
    // A source with an alpha channel becomes RGBA, and any other source becomes RGBX.
    if (image.format() != QImage::Format_RGBX8888 && image.format() != QImage::Format_RGBA8888) {
        rows = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                             : QImage::Format_RGBX8888);
        // convertToFormat gives a null image when the conversion cannot be allocated.
        if (rows.isNull()) {
            return failure("Not enough memory to convert the image.");
        }
    }
    // An RGBA image whose alpha is 0xFF everywhere is written as three-byte RGB instead of
    // four-byte RGBA.
    const bool withAlpha = rows.format() == QImage::Format_RGBA8888 && !hasOnlyOpaquePixels(rows);

    CodecContext context;
    QByteArray output;
    context.output = &output;
    WriteHandles handles;
    handles.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, onPngError, onPngWarning);
    if (handles.png != nullptr) {
        handles.info = png_create_info_struct(handles.png);
    }
    // info stays null when the png struct failed, so this one test covers both creations.
    if (handles.info == nullptr) {
        return failure("The PNG encoder could not be created.");
    }
    png_set_write_fn(handles.png, &context, onPngWrite, onPngFlush);
    if (!writePng(handles.png, handles.info, rows, withAlpha)) {
        return failure(context.error);
    }
    return output;
}

Expected<void, PngFailure> PngCodec::write(const QImage& image, const QString& path) {
    // The image is encoded fully in memory first, so an encoding failure never touches the file.
    auto data = encode(image);
    if (!data) {
        return unexpected(data.error());
    }
    const auto written = writeFileAtomically(
        path.toStdString(), std::as_bytes(std::span(data->constData(), static_cast<size_t>(data->size()))));
    if (!written) {
        return failure(written.error().description());
    }
    return {};
}

Expected<QImage, PngFailure> PngCodec::decode(std::span<const uint8_t> data) {
    // Checked first so that a file that is not a PNG at all gets a clear answer.
    const auto size = pixelSize(data);
    if (!size) {
        return unexpected(size.error());
    }
    // Multiplied in int64_t because 65535 × 65535 overflows int. maximumPixels is 2^26, so 8192 ×
    // 8192 passes exactly and 8193 × 8192 is refused.
    if (int64_t{size->width()} * size->height() > maximumPixels) {
        return failure("The PNG image is too large.");
    }

    CodecContext context;
    context.input = data;
    ReadHandles handles;
    handles.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, onPngError, onPngWarning);
    if (handles.png != nullptr) {
        handles.info = png_create_info_struct(handles.png);
    }
    if (handles.info == nullptr) {
        return failure("The PNG decoder could not be created.");
    }
    png_set_read_fn(handles.png, &context, onPngRead);
    if (!readHeader(handles.png, handles.info)) {
        return failure(context.error);
    }
    const png_byte colorType = png_get_color_type(handles.png, handles.info);
    // An alpha channel or a tRNS chunk both yield RGBA, since png_set_expand turns tRNS into
    // alpha.
    const bool withAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 ||
                           png_get_valid(handles.png, handles.info, PNG_INFO_tRNS) != 0;
    if (!prepareRgba(handles.png, handles.info, withAlpha)) {
        return failure(context.error);
    }
    const png_uint_32 width = png_get_image_width(handles.png, handles.info);
    const png_uint_32 height = png_get_image_height(handles.png, handles.info);
    // Each row must be exactly width × 4 bytes to fit a scanline, for example 400 bytes for width
    // 100. Any other layout is refused.
    if (png_get_rowbytes(handles.png, handles.info) != size_t{width} * 4) {
        return failure("The PNG image has an unsupported pixel layout.");
    }

    // Both sides are at most 65535 after readHeader, so they fit in int.
    QImage image(static_cast<int>(width), static_cast<int>(height),
                 withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull()) {
        return failure("Not enough memory to decode the PNG image.");
    }
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = image.scanLine(static_cast<int>(y));
    }
    // On a failure partway through, the partly filled image is dropped.
    if (!readRows(handles.png, rows.data())) {
        return failure(context.error);
    }
    return image;
}

Expected<QImage, PngFailure> PngCodec::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refused(path, file.errorString().toStdString());
    }
    // The size is checked before readAll allocates the contents.
    if (file.size() > maximumFileBytes) {
        return refused(path, "The PNG file is too large.");
    }
    const QByteArray data = file.readAll();
    // A short read is refused here, not passed on to be decoded as truncated data.
    if (data.size() != file.size()) {
        return refused(path, "The PNG file could not be read completely.");
    }
    auto image =
        decode({reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())});
    if (!image) {
        // The decoder's reason is kept, and the path is added to it.
        return refused(path, image.error().description);
    }
    return image;
}

Expected<QSize, PngFailure> PngCodec::pixelSize(std::span<const uint8_t> data) {
    static constexpr std::array<uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() < signature.size() || !std::equal(signature.begin(), signature.end(), data.begin())) {
        return failure("The data is not a PNG image.");
    }
    if (data.size() < headerBytes) {
        return failure("The PNG data ends early.");
    }
    const uint8_t* chunk = data.data() + signature.size();
    // The first chunk must be IHDR with a length of 13: 4 length bytes, 4 type bytes, then width
    // at chunk+8 and height at chunk+12.
    if (bigEndian32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) {
        return failure("The PNG image has no valid header.");
    }
    // The CRC covers the type and data, 4 + 13 = 17 bytes from chunk+4, and is stored at chunk+21.
    // crc32(0, nullptr, 0) is zlib's starting value.
    if (bigEndian32(chunk + 21) != crc32(crc32(0, nullptr, 0), chunk + 4, 17)) {
        return failure("The PNG header is corrupt.");
    }
    const uint32_t width = bigEndian32(chunk + 8);
    const uint32_t height = bigEndian32(chunk + 12);
    // Sides of zero or above maximumSide are refused, which also keeps the int casts below in
    // range.
    if (width == 0 || height == 0 || width > maximumSide || height > maximumSide) {
        return failure("The PNG image has an unsupported size.");
    }
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

Expected<QSize, PngFailure> PngCodec::pixelSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refused(path, file.errorString().toStdString());
    }
    // At most 33 bytes are read; a shorter file gets "ends early" from the span overload.
    const QByteArray header = file.read(headerBytes);
    auto size =
        pixelSize({reinterpret_cast<const uint8_t*>(header.constData()), static_cast<size_t>(header.size())});
    if (!size) {
        return refused(path, size.error().description);
    }
    return size;
}

} // namespace Ferrowind
