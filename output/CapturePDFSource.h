#pragma once

#include <common/Expected.h>
#include <output/CaptureRenderState.h>
#include <output/ExportError.h>
#include <output/SearchablePDF.h>
#include <text/TextRecognitionContext.h>

#include <QImage>
#include <QStringList>

#include <map>
#include <vector>

namespace Ferrowind {

/// What the searchable PDF of a capture is made from: a value copy taken on the main thread, safe to hand
/// to the background write.
struct CapturePDFSource {
    using TextLines = std::vector<ScreenshotText::Line>;

    CaptureRenderState state;
    /// The shown part, whose rendering and source image the controller already holds.
    int selectedPart = 0;
    QImage shownOriginal;
    QImage preview;
    /// Text already known, per part, in the space of the rendered part.
    std::map<int, TextLines> partText;
    /// The user's corrections per part, in source space.
    std::map<int, TextLines> partCorrections;
    QStringList languages;

    /// Part `index` as the PDF shows it: the shown part's preview, any other part rendered with its edits;
    /// its known text, or else its text recognised through its edits and corrections (redacted lines never
    /// appear). A part that cannot be read is `missingImage`; a failed rendering or recognition fails too.
    Expected<PDFPart, ExportError> part(int index, const TextRecognitionContext& context) const;
};

} // namespace Ferrowind
