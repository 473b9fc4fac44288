#pragma once

#include "RenderFailure.h"
#include "ScreenshotEdit.h"
#include "ScreenshotLayout.h"

#include <common/Expected.h>

#include <QImage>
#include <QSize>
#include <QUuid>

#include <optional>
#include <vector>

namespace Ferrowind {

/// A part being edited: its pixels exactly as captured, never changed, and its edits, oldest first. Every
/// view of the part is computed from the two.
struct ScreenshotDocument {
    QImage original;
    std::vector<ScreenshotEdit> edits;

    /// The geometry of `edits` on a source image of `sourceSize`: the last crop (or the whole image),
    /// within the image, less every cut.
    static ScreenshotLayout layout(QSize sourceSize, const std::vector<ScreenshotEdit>& edits);

    /// The size factor of legacy marks on this part.
    double legacyScale() const;

    /// The part as the user sees it: cropped, cut and joined, annotations and legacy marks on top and every
    /// redaction painted over everything. The annotation `omittedAnnotation` is left out unless it is a
    /// redaction. Without edits this is the original itself; a plain crop or cut-free region is a view of
    /// the original's pixels, not a copy.
    Expected<QImage, RenderFailure> render(std::optional<QUuid> omittedAnnotation = std::nullopt) const;

    /// The whole original with its marks, ignoring crop and cuts: the background of the crop tool.
    Expected<QImage, RenderFailure> renderForCrop() const;
};

} // namespace Ferrowind
