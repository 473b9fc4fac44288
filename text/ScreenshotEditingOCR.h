#pragma once

#include "ScreenshotText.h"

#include <document/ScreenshotDocument.h>
#include <document/ScreenshotEdit.h>
#include <document/ScreenshotLayout.h>

#include <QImage>
#include <QRectF>
#include <QStringList>

#include <optional>
#include <vector>

namespace Ferrowind {

/// A part's text through its edits. Recognition runs on the part as it looks (output space); the user's
/// corrections and redactions are kept in source space, so that they survive later crops and cuts. This value
/// maps between the two: it hides text under redactions, places stored corrections into the current layout,
/// anchors a corrected output line in source space, and turns matched lines into redaction rectangles.
class ScreenshotEditingOCR {
public:
    /// `edits`: the part's edits, from which the redactions are taken; `corrections`: the part's stored
    /// corrections, in source space.
    ScreenshotEditingOCR(ScreenshotLayout layout, const std::vector<ScreenshotEdit>& edits,
                         std::vector<ScreenshotText::Line> corrections);

    const ScreenshotLayout& layout() const { return m_layout; }
    /// Every redaction (`mask` edits and `redact` annotations), expanded to whole pixels, in edit order.
    const std::vector<QRectF>& masks() const { return m_masks; }
    const std::vector<ScreenshotText::Line>& corrections() const { return m_corrections; }

    /// The lines of the part in output space, in reading order: text under a redaction removed whole (it is
    /// read from a rendering without redactions, so a half-covered line cannot leave a readable piece) and
    /// stored corrections in place of the lines they correct. `rendered`, the document as rendered with
    /// every edit, is used when no redaction needs leaving out. Fails like recognition; a failed rendering
    /// is `CaptureFailure::exportFailed`.
    ScreenshotText::LinesResult lines(const ScreenshotDocument& document,
                                      const std::optional<QImage>& rendered, const QStringList& languages,
                                      const TextRecognitionContext& context) const;

    /// The recognised output-space lines as shown: masked lines removed, placed corrections in, reading
    /// order.
    std::vector<ScreenshotText::Line>
    applyingCorrections(const std::vector<ScreenshotText::Line>& recognised) const;

    /// An output-space line as a stored correction in source space; none when part of it lies outside every
    /// kept region. A line across a cut keeps the source pieces it covers as `sourceRegions`.
    std::optional<ScreenshotText::Line> anchoring(const ScreenshotText::Line& line) const;

    /// Source-space rectangles that redact the lines with the given indices (those of matched fragments; an
    /// index may repeat and out-of-range ones are skipped): each line's bounds grown by 2 pixels, whole
    /// pixels, split by the layout, without repeats.
    std::vector<QRectF> suggestedMasks(const std::vector<qsizetype>& lineIndices,
                                       const std::vector<ScreenshotText::Line>& lines) const;

private:
    std::optional<ScreenshotText::Line> placed(const ScreenshotText::Line& correction) const;

    ScreenshotLayout m_layout;
    std::vector<QRectF> m_masks;
    std::vector<ScreenshotText::Line> m_corrections;
};

} // namespace Ferrowind
