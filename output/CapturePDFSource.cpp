/*
 * Builds each page of a capture's searchable PDF from a copied render state. The selected part
 * uses the controller's preview and shown original, and any other part is rendered from its file
 * with its edits. Text already known for a part is used as it is; otherwise OCR runs over the
 * rendered image, and its failures become export errors.
 */
#include "CapturePDFSource.h"

#include <text/ScreenshotEditingOCR.h>

namespace Ferrowind {

namespace {

// A cancellation becomes the PDF write's cancelled error and a capture failure passes through
// unchanged; anything else is exportFailed with the recogniser's description appended.
ExportError recognitionError(const TextRecognitionFailure& failure) {
    if (failure.isCancelled()) {
        return pdfWriteCancelled();
    }
    if (const auto* capture = std::get_if<CaptureFailure>(&failure.value)) {
        return *capture;
    }
    return CaptureError(CaptureFailure::exportFailed(),
                        "The text could not be recognized: " + failure.description());
}

} // namespace

Expected<PDFPart, ExportError> CapturePDFSource::part(int index,
                                                      const TextRecognitionContext& context) const {
    if (index < 0 || index >= static_cast<int>(state.screenshot.parts.size())) {
        return unexpected(CaptureFailure::missingImage());
    }
    const auto edits = state.edits.find(index);
    const std::vector<ScreenshotEdit> partEdits =
        edits == state.edits.end() ? std::vector<ScreenshotEdit>{} : edits->second;

    PDFPart result;
    std::optional<ScreenshotDocument> document;
    if (index == selectedPart) {
        result.image = preview;
        document = ScreenshotDocument{shownOriginal, partEdits};
    } else {
        auto rendered =
            CaptureRenderState::render(state.screenshot.parts[static_cast<size_t>(index)], partEdits);
        if (!rendered) {
            return unexpected(rendered.error());
        }
        result.image = std::move(rendered->image);
        document = std::move(rendered->document);
    }
    // Known text skips recognition entirely.
    if (const auto known = partText.find(index); known != partText.end()) {
        result.lines = known->second;
        return result;
    }
    const auto corrections = partCorrections.find(index);
    // The OCR is given the layout of the part's edits over the source image's size and the part's
    // corrections, an empty list when it has none.
    const ScreenshotEditingOCR ocr(ScreenshotDocument::layout(document->original.size(), partEdits),
                                   partEdits,
                                   corrections != partCorrections.end() ? corrections->second : TextLines{});
    auto lines = ocr.lines(*document, result.image, languages, context);
    if (!lines) {
        return unexpected(recognitionError(lines.error()));
    }
    result.lines = std::move(*lines);
    return result;
}

} // namespace Ferrowind
