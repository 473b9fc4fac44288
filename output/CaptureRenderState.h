#pragma once

#include <capture/CaptureFailure.h>
#include <capture/CapturedScreenshot.h>
#include <common/Expected.h>
#include <document/ScreenshotDocument.h>
#include <document/ScreenshotEdit.h>
#include <document/ScreenshotStepNote.h>
#include <output/ExportError.h>

#include <QString>

#include <map>
#include <vector>

namespace Ferrowind {

/// A part with its edits and the image the user sees: every edit applied.
struct RenderedPart {
    ScreenshotDocument document;
    QImage image;
};

/// A value copy of a capture and its edits, safe to hand to background export work.
struct CaptureRenderState {
    CapturedScreenshot screenshot;
    std::map<int, std::vector<ScreenshotEdit>> edits; ///< by part index; a part without an entry has none

    /// Part `index` with its edits. A part whose file cannot be read is `missingImage`, with the reason.
    Expected<ScreenshotDocument, ExportError> document(int index) const;

    /// Part `index` as the user sees it: every edit applied.
    Expected<QImage, ExportError> renderedPart(int index) const;

    /// The notes of every part's numbered steps, part by part, for the pages that follow a PDF's images.
    /// Only parts holding steps are read (their pixel size); one that cannot be read fails the list.
    Expected<std::vector<ScreenshotStepNote>, ExportError> stepNotes() const;

    /// One part loaded and drawn with `edits`.
    static Expected<RenderedPart, ExportError> render(const CapturedPart& part,
                                                      std::vector<ScreenshotEdit> edits);

    /// Creates `folder`/`name` holding "Part 0001.png", "Part 0002.png", … in reading order and returns its
    /// path. The parts are written into a hidden staging folder first, one part in memory at a time, and
    /// moved into place only when all are written: on failure nothing is left in `folder`. Staging folders
    /// that programs killed while writing left in `folder` are removed first.
    Expected<QString, ExportError> writeParts(const QString& folder, const QString& name) const;
};

} // namespace Ferrowind
