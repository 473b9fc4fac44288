/*
 * Assembles a searchable PDF with qpdf. `writePDF` asks the part source for one part at a time,
 * and `drawPages` cuts each part's image into page slices, storing each slice through
 * `PDFImageStore` and laying invisible lines over it through `PDFTextLayer`. The step-notes pages
 * from `StepNotesPDF` are appended after the parts. `PDFDocument` carries the QPDF, image store,
 * text layer and page count that all pages share. The finished document is streamed through
 * `AtomicFilePipeline` into an `AtomicFile`, its page count is checked by reading the temporary
 * file back, and only then is it committed. The stop token is checked before each part, before
 * each slice and after writing.
 */
#include "SearchablePDF.h"
#include "OutputLogging.h"
#include "PDFImageStore.h"
#include "PDFPageLayout.h"
#include "PDFSyntax.h"
#include "PDFTextLayer.h"
#include "StepNotesPDF.h"

#include <common/AtomicFile.h>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <optional>

namespace Ferrowind {

namespace {

/// The writer's output, going into an atomic file. A failed write keeps the file system's error for the
/// caller and stops the writer with an exception.
class AtomicFilePipeline final : public Pipeline {
public:
    // A null next pipeline makes this the end of the chain. The referenced file must outlive the
    // pipeline.
    explicit AtomicFilePipeline(AtomicFile& file) : Pipeline("atomic file", nullptr), m_file(file) {}

    void write(unsigned char const* data, size_t length) override {
        if (auto written = m_file.write(std::as_bytes(std::span(data, length))); !written) {
            m_error = written.error();
            // The throw is how `write()` aborts `QPDFWriter::write()`. `writePDF` then prefers the
            // stored FileError over the exception's text.
            throw std::runtime_error(m_error->description());
        }
    }
    // Nothing to flush here; the bytes already sit in the atomic file, which `commit` puts in
    // place.
    void finish() override {}

    const std::optional<FileError>& error() const { return m_error; }

private:
    AtomicFile& m_file;
    std::optional<FileError> m_error;
};

ExportError exportFailed(std::string cause) {
    return CaptureError(CaptureFailure::exportFailed(), std::move(cause));
}

/// What the pages of one PDF share while it is being made.
struct PDFDocument {
    QPDF pdf;
    std::shared_ptr<PDFImageStore> images;
    std::optional<PDFTextLayer> text;
    // Counts only the pages made by `addPage`; the step-notes pages are added to the total
    // separately.
    int pageCount = 0;
};

// Every page gets its own resource dictionaries, so that "/Slice Do" and the text layer's font
// operators in `contents` resolve on that page. This requires `document.text` to be engaged.
void addPage(PDFDocument& document, QRectF page, const QPDFObjectHandle& image, const std::string& contents) {
    auto xObjects = QPDFObjectHandle::newDictionary();
    xObjects.replaceKey("/Slice", image);
    auto fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey(PDFTextLayer::resourceName, document.text->font());
    auto resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xObjects);
    resources.replaceKey("/Font", fonts);

    auto dictionary = QPDFObjectHandle::newDictionary();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    dictionary.replaceKey("/MediaBox", pdfMediaBox(page.size()));
    dictionary.replaceKey("/Resources", resources);
    dictionary.replaceKey("/Contents", QPDFObjectHandle::newStream(&document.pdf, contents));
    // The page dictionary is made indirect before it is added, and `false` appends it after the
    // pages already there, keeping the parts in order.
    QPDFPageDocumentHelper(document.pdf).addPage(document.pdf.makeIndirectObject(dictionary), false);
    ++document.pageCount;
}

/// Draws one rendered part as one or more pages: its slices, each with the invisible lines of its text.
Expected<void, ExportError> drawPages(PDFDocument& document, const PDFPart& part, bool horizontal,
                                      const std::stop_token& stop) {
    const QRectF page = pdfPageRect(horizontal);
    const PDFPageLayout layout(part.image.size(), horizontal, page);
    // Each slice becomes one page, in the order the layout gives.
    for (const auto& [start, end] : layout.slices(part.lines)) {
        if (stop.stop_requested()) {
            return unexpected(pdfWriteCancelled());
        }
        const QRect slice = layout.sliceRect(start, end);
        const QImage pixels = part.image.copy(slice);
        // A null copy is reported here rather than passed to the image store.
        if (pixels.isNull()) {
            return unexpected(exportFailed("A page of the image could not be cut out."));
        }
        const auto image = document.images->addImage(document.pdf, pixels);
        if (!image) {
            return unexpected(image.error());
        }
        const QRectF drawn = layout.drawnRect(slice);
        // "q … Q" saves and restores the graphics state, so the text operators that follow start
        // from the page's default coordinates. Between them, "cm" scales the image's unit square
        // to the drawn size at the drawn position, and "Do" paints it.
        std::string contents = "q " + pdfNumber(drawn.width()) + " 0 0 " + pdfNumber(drawn.height()) + " " +
                               pdfNumber(drawn.left()) + " " + pdfNumber(drawn.top()) + " cm /Slice Do Q\n";
        for (const ScreenshotText::Line& line : part.lines) {
            // Every line of the part is offered to each slice; a line for which `lineRect` gives
            // no box is left off this page.
            if (const std::optional<QRectF> box = layout.lineRect(line.bounds, slice)) {
                contents += document.text->lineOperators(line.value, *box);
            }
        }
        addPage(document, page, *image, contents);
    }
    return {};
}

/// Opens the written file as a reader would and counts its pages.
Expected<void, ExportError> verifyPageCount(const std::filesystem::path& path, int expected) {
    try {
        QPDF written;
        // `processFile` throws when the file cannot be parsed; the catch below turns that into an
        // export failure.
        written.processFile(path.c_str());
        const auto pages = static_cast<int>(QPDFPageDocumentHelper(written).getAllPages().size());
        if (pages != expected) {
            return unexpected(exportFailed("The written file has " + std::to_string(pages) +
                                           " pages instead of " + std::to_string(expected) + "."));
        }
    } catch (const std::exception& error) {
        return unexpected(exportFailed(std::string("The written file cannot be read back: ") + error.what()));
    }
    return {};
}

} // namespace

// The same failure is used for every stop check, so callers can recognise a cancelled write by it.
ExportError pdfWriteCancelled() {
    return exportFailed("The export was cancelled.");
}

Expected<void, ExportError> writePDF(const QString& path, bool horizontal, int partCount, bool replacing,
                                     const std::vector<ScreenshotStepNote>& stepNotes,
                                     const PDFPartSource& part, std::stop_token stop) {
    // A part count below 1 is rejected before any file or image store is created.
    if (partCount < 1) {
        return unexpected(CaptureFailure::exportFailed());
    }
    const std::filesystem::path destination = path.toStdString();
    auto file = AtomicFile::create(destination);
    if (!file) {
        return unexpected(file.error());
    }
    // The image store is made beside the destination, in its parent folder.
    auto images = PDFImageStore::create(destination.parent_path());
    if (!images) {
        return unexpected(images.error());
    }
    try {
        PDFDocument document;
        // `emptyPDF()` must come before the text layer is built on `document.pdf`.
        document.pdf.emptyPDF();
        document.images = std::move(*images);
        document.text.emplace(document.pdf);
        for (int index = 0; index < partCount; ++index) {
            if (stop.stop_requested()) {
                return unexpected(pdfWriteCancelled());
            }
            // Each part is released before the next is asked for.
            auto drawn = [&]() -> Expected<void, ExportError> {
                const auto source = part(index);
                if (!source) {
                    return unexpected(source.error());
                }
                return drawPages(document, *source, horizontal, stop);
            }();
            if (!drawn) {
                return unexpected(drawn.error());
            }
        }
        const QRectF page = pdfPageRect(horizontal);
        // `notes` must stay alive until `writer.write()` returns, because the appended pages read
        // their contents from it; it lives until the end of this try block.
        const auto notes = StepNotesPDF::draw(stepNotes, page.size());
        if (!notes) {
            return unexpected(notes.error());
        }
        notes->appendTo(document.pdf, page.size());
        document.text->finish();
        // The expected total is the part pages plus the notes' pages, and it is compared with the
        // file as read back.
        const int pageCount = document.pageCount + notes->pageCount();

        AtomicFilePipeline output(*file);
        try {
            QPDFWriter writer(document.pdf);
            writer.setOutputPipeline(&output);
            writer.setObjectStreamMode(qpdf_o_generate);
            writer.write();
        } catch (const std::exception& error) {
            // A pipeline error means the file system failed, and its FileError is returned in
            // place of qpdf's message.
            if (output.error()) {
                return unexpected(*output.error());
            }
            return unexpected(exportFailed(error.what()));
        }
        // The stop is checked again after the possibly long write and before the commit, so a stop
        // still leaves nothing at `path`.
        if (stop.stop_requested()) {
            return unexpected(pdfWriteCancelled());
        }
        // The temporary file is read back, not `path`, which does not exist yet.
        if (auto verified = verifyPageCount(file->temporaryPath(), pageCount); !verified) {
            return unexpected(verified.error());
        }
        if (auto committed =
                file->commit(replacing ? AtomicFile::Existing::replace : AtomicFile::Existing::keep);
            !committed) {
            return unexpected(committed.error());
        }
        qCInfo(lcOutput).noquote() << "saved a PDF of" << partCount << "parts on" << pageCount << "pages in"
                                   << path;
        return {};
    } catch (const std::exception& error) {
        return unexpected(exportFailed(error.what()));
    }
}

} // namespace Ferrowind
