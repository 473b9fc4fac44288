#pragma once

#include <common/Expected.h>
#include <common/FileError.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QImage>

#include <filesystem>
#include <map>
#include <memory>
#include <stop_token>

namespace Ferrowind {

/// The page images of a PDF being written, compressed as they arrive and kept on disk until the writer
/// copies them into the file, so that memory does not grow with the number of pages.
///
/// The images live in one unnamed file in the destination's folder: it needs no clean-up, disappears with
/// the process, and a full disk shows while the pages are made, not only at the end. Each image is Flate
/// with the PNG "up" predictor, lossless; one with transparent pixels gets a soft mask.
class PDFImageStore final : public QPDFObjectHandle::StreamDataProvider,
                            public std::enable_shared_from_this<PDFImageStore> {
public:
    static Expected<std::shared_ptr<PDFImageStore>, FileError> create(const std::filesystem::path& folder);
    ~PDFImageStore() override;
    PDFImageStore(const PDFImageStore&) = delete;
    PDFImageStore& operator=(const PDFImageStore&) = delete;

    /// Compresses `image` into the store and returns an image XObject of `pdf` that reads it from there.
    Expected<QPDFObjectHandle, FileError> addImage(QPDF& pdf, const QImage& image);

    /// Called by the writer: copies one stored image into `pipeline`. Throws on a read error.
    void provideStreamData(QPDFObjGen const& object, Pipeline* pipeline) override;

private:
    struct Extent {
        off_t offset = 0;
        off_t length = 0;
    };

    PDFImageStore(std::filesystem::path folder, int descriptor);
    /// Deflates `rows` rows of `bytesPerRow` bytes, each taken from `row(y)`, and appends them.
    template <typename RowSource>
    Expected<Extent, FileError> appendCompressed(int rows, size_t bytesPerRow, RowSource row);
    Expected<void, FileError> append(const unsigned char* data, size_t length);
    QPDFObjectHandle imageStream(QPDF& pdf, const QImage& image, int components, const Extent& extent);

    std::filesystem::path m_folder;
    int m_descriptor = -1;
    off_t m_size = 0;
    std::map<QPDFObjGen, Extent> m_extents;
};

} // namespace Ferrowind
