/*
 * Keeps the compressed page images of a PDF in an unnamed temporary file and feeds them back to
 * qpdf's writer on demand. addImage converts an image to RGB, plus a separate alpha plane when
 * some pixel is not opaque. appendCompressed deflates each plane row by row with the PNG "up"
 * predictor and appends it to the file. imageStream then creates the image XObject and records the
 * plane's byte extent under the stream's object id. When the PDF is written, qpdf calls
 * provideStreamData, which reads that extent back. m_size grows only through append, so it is
 * always the file's end and extents never overlap.
 */
#include "PDFImageStore.h"

#include <qpdf/Pipeline.hh>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace Ferrowind {

namespace {

// Level 1 compresses screenshots, after the "up" predictor, nearly as well as the default level at a
// fraction of its time.
constexpr int compressionLevel = 1;
// Size of both the deflate output buffer and the read buffer in provideStreamData.
constexpr size_t chunkSize = 256 * 1024;
// The PNG predictor's tag for "up": each byte minus the byte above it.
constexpr unsigned char upFilter = 2;

/// An unnamed file in `folder`; where the file system cannot make one, a named file removed at once.
int openUnnamedFile(const std::filesystem::path& folder) {
    // O_TMPFILE makes a file with no name in the folder's file system; it exists only while the
    // descriptor is open.
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only errors that mean the kernel or file system cannot do O_TMPFILE fall back to a named
    // file. Any other failure, such as EACCES, returns -1 with errno left for the caller.
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return descriptor;
    }
    // mkostemp replaces the six X's in place, so it needs the string's writable buffer.
    std::string name = (folder / ".Ferrowind-XXXXXX").string();
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    // Unlinking right away leaves the descriptor as the only reference, so the file behaves like
    // the unnamed one.
    if (named >= 0) {
        ::unlink(name.c_str());
    }
    return named;
}

// Expects Format_RGBA8888, where the fourth byte of every pixel is alpha; it stops at the first
// pixel whose alpha is below 255.
bool hasTransparentPixels(const QImage& rgba) {
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            if (row[4 * x + 3] != 255) {
                return true;
            }
        }
    }
    return false;
}

QPDFObjectHandle name(const char* value) {
    return QPDFObjectHandle::newName(value);
}

} // namespace

Expected<std::shared_ptr<PDFImageStore>, FileError>
PDFImageStore::create(const std::filesystem::path& folder) {
    // An empty folder, as for a bare file name, means the current directory.
    const std::filesystem::path target = folder.empty() ? std::filesystem::path(".") : folder;
    const int descriptor = openUnnamedFile(target);
    if (descriptor < 0) {
        // errno still holds the failure of open or mkostemp, since nothing runs in between.
        return unexpected(FileError::fromErrno(target.string(), errno));
    }
    // The constructor is private, hence new instead of make_shared. The object must be owned by a
    // shared_ptr because imageStream calls shared_from_this.
    return std::shared_ptr<PDFImageStore>(new PDFImageStore(target, descriptor));
}

PDFImageStore::PDFImageStore(std::filesystem::path folder, int descriptor)
    : m_folder(std::move(folder)), m_descriptor(descriptor) {}

// Closing the only descriptor releases the temporary file's disk space.
PDFImageStore::~PDFImageStore() {
    ::close(m_descriptor);
}

// Loops because write may take fewer bytes than asked and may be interrupted by a signal. m_size
// advances by exactly the bytes written, so the next extent starts where this data ends.
Expected<void, FileError> PDFImageStore::append(const unsigned char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(m_descriptor, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return unexpected(FileError::fromErrno(m_folder.string(), errno));
        }
        data += written;
        length -= static_cast<size_t>(written);
        m_size += written;
    }
    return {};
}

template <typename RowSource>
Expected<PDFImageStore::Extent, FileError> PDFImageStore::appendCompressed(int rows, size_t bytesPerRow,
                                                                           RowSource row) {
    // Zero-initialised, so the allocator fields are null and zlib uses its defaults.
    z_stream stream{};
    if (deflateInit(&stream, compressionLevel) != Z_OK) {
        return unexpected(FileError{m_folder.string(), "The image could not be compressed."});
    }
    // Only the start is known here; the length is the file's growth, computed once deflate has
    // finished.
    const Extent extent{m_size, 0};
    // The row above the first is all zeros, as PNG defines it, so the first row is stored
    // unchanged.
    std::vector<unsigned char> above(bytesPerRow, 0);
    std::vector<unsigned char> filtered(bytesPerRow + 1);
    std::vector<unsigned char> output(chunkSize);
    // Each row is preceded by its filter byte, as Predictor 15 requires. Only bytes from index 1
    // on change per row.
    filtered[0] = upFilter;
    // Runs deflate until it leaves room in the output buffer. A completely filled buffer means
    // more output may be pending. With Z_NO_FLUSH this consumes all of the row's input; with
    // Z_FINISH it writes the trailer.
    const auto drain = [&](int flush) -> Expected<void, FileError> {
        do {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            deflate(&stream, flush);
            // Writes only what deflate produced: the buffer size minus the space it left unused.
            if (auto appended = append(output.data(), output.size() - stream.avail_out); !appended) {
                return appended;
            }
        } while (stream.avail_out == 0);
        return {};
    };
    Expected<void, FileError> result;
    // Stops at the first failed write; the error is returned after deflateEnd.
    for (int y = 0; y < rows && result; ++y) {
        const unsigned char* current = row(y);
        for (size_t index = 0; index < bytesPerRow; ++index) {
            // Wraps modulo 256. For example, 10 below a byte of 250 stores 16, and the decoder
            // adds 250 back to get 10.
            filtered[index + 1] = static_cast<unsigned char>(current[index] - above[index]);
        }
        // Copied rather than kept as a pointer, because a row source may return the same scratch
        // buffer for every row and overwrite it on the next call.
        std::memcpy(above.data(), current, bytesPerRow);
        stream.next_in = filtered.data();
        stream.avail_in = static_cast<uInt>(filtered.size());
        result = drain(Z_NO_FLUSH);
    }
    if (result) {
        result = drain(Z_FINISH);
    }
    // Frees zlib's state on every path once deflateInit has succeeded.
    deflateEnd(&stream);
    if (!result) {
        return unexpected(result.error());
    }
    return Extent{extent.offset, m_size - extent.offset};
}

// Predictor 15 tells the reader that each row starts with a PNG filter byte. Colors,
// BitsPerComponent and Columns give the row length: Columns × Colors bytes plus one.
QPDFObjectHandle PDFImageStore::imageStream(QPDF& pdf, const QImage& image, int components,
                                            const Extent& extent) {
    auto parameters = QPDFObjectHandle::newDictionary();
    parameters.replaceKey("/Predictor", QPDFObjectHandle::newInteger(15));
    parameters.replaceKey("/Colors", QPDFObjectHandle::newInteger(components));
    parameters.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    parameters.replaceKey("/Columns", QPDFObjectHandle::newInteger(image.width()));

    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    QPDFObjectHandle dictionary = stream.getDict();
    dictionary.replaceKey("/Type", name("/XObject"));
    dictionary.replaceKey("/Subtype", name("/Image"));
    dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(image.width()));
    dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(image.height()));
    // Three components are the colour plane; one component is the alpha plane, used as a greyscale
    // soft mask.
    dictionary.replaceKey("/ColorSpace", name(components == 3 ? "/DeviceRGB" : "/DeviceGray"));
    dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    // Keyed by the stream's object and generation number, which is what qpdf passes to
    // provideStreamData.
    m_extents[stream.getObjGen()] = extent;
    // The stored bytes are already Flate-encoded, so the stream declares /FlateDecode with the
    // predictor parameters, and qpdf pulls the bytes from this provider.
    stream.replaceStreamData(shared_from_this(), name("/FlateDecode"), parameters);
    return stream;
}

Expected<QPDFObjectHandle, FileError> PDFImageStore::addImage(QPDF& pdf, const QImage& image) {
    const int width = image.width();
    // Only images with an alpha channel are scanned. One whose pixels are all opaque is stored
    // without a mask.
    const bool transparent =
        image.hasAlphaChannel() && hasTransparentPixels(image.convertToFormat(QImage::Format_RGBA8888));
    if (!transparent) {
        // RGB888 scan lines may be padded, but appendCompressed reads only width × 3 bytes from
        // each.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        const auto colours =
            appendCompressed(rgb.height(), size_t(width) * 3, [&rgb](int y) { return rgb.constScanLine(y); });
        if (!colours) {
            return unexpected(colours.error());
        }
        return imageStream(pdf, rgb, 3, *colours);
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // Big enough for a row of RGB; it is reused for the alpha plane, whose rows need only width
    // bytes.
    std::vector<unsigned char> scratch(size_t(width) * 3);
    // Drops the fourth byte of each RGBA pixel to build an RGB row.
    const auto colours = appendCompressed(rgba.height(), scratch.size(), [&](int y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            std::memcpy(&scratch[size_t(x) * 3], &row[size_t(x) * 4], 3);
        }
        return scratch.data();
    });
    if (!colours) {
        return unexpected(colours.error());
    }
    // Collects every pixel's alpha byte into a one-byte-per-pixel greyscale row.
    const auto alpha = appendCompressed(rgba.height(), size_t(width), [&](int y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            scratch[size_t(x)] = row[size_t(x) * 4 + 3];
        }
        return scratch.data();
    });
    if (!alpha) {
        return unexpected(alpha.error());
    }
    // Both planes are in the file before either stream is made, so an image object is only created
    // once all its data is stored.
    QPDFObjectHandle stream = imageStream(pdf, rgba, 3, *colours);
    stream.getDict().replaceKey("/SMask", imageStream(pdf, rgba, 1, *alpha));
    return stream;
}

void PDFImageStore::provideStreamData(QPDFObjGen const& object, Pipeline* pipeline) {
    const auto found = m_extents.find(object);
    if (found == m_extents.end()) {
        // Only streams made by imageStream have an extent here.
        throw std::logic_error("no stored image for this stream");
    }
    std::vector<unsigned char> buffer(chunkSize);
    // Reads the extent in chunks of at most chunkSize bytes. pread uses absolute offsets and
    // leaves the file position that append writes at untouched.
    for (off_t done = 0; done < found->second.length;) {
        const size_t wanted = static_cast<size_t>(std::min<off_t>(chunkSize, found->second.length - done));
        const ssize_t read = ::pread(m_descriptor, buffer.data(), wanted, found->second.offset + done);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 means the file ended before the extent did; it is reported as EIO.
        if (read <= 0) {
            throw std::runtime_error(
                FileError::fromErrno(m_folder.string(), read < 0 ? errno : EIO).description());
        }
        pipeline->write(buffer.data(), static_cast<size_t>(read));
        done += read;
    }
    // Marks the end of this stream's data for the writer.
    pipeline->finish();
}

} // namespace Ferrowind
