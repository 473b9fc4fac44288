#include "ScreenshotDocument.h"

#include "PixelGeometry.h"

namespace Ferrowind {

namespace {

/// Parts too old to know their width were drawn at the width that gives scale 1.
constexpr double widthOfUnknownPart = 550;

} // namespace

ScreenshotLayout ScreenshotDocument::layout(QSize sourceSize, const std::vector<ScreenshotEdit>& edits) {
    const QRectF wholeImage(QPointF(0, 0), QSizeF(sourceSize));
    QRectF crop = wholeImage;
    std::vector<ScreenshotCut> cuts;
    // Only the last crop counts, so an older list holding several still has one well-defined geometry.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        if (const auto* lastCrop = std::get_if<ScreenshotEdit::Crop>(&edit->value)) {
            crop = lastCrop->rect;
            break;
        }
    }
    for (const ScreenshotEdit& edit : edits) {
        if (const auto* cut = std::get_if<ScreenshotEdit::Cut>(&edit.value)) {
            cuts.push_back(cut->cut);
        }
    }
    const QRectF usedCrop = expandedToWholePixels(crop).intersected(wholeImage);
    return ScreenshotLayout(usedCrop, std::move(cuts));
}

double ScreenshotDocument::legacyScale() const {
    return Ferrowind::legacyScale(original.isNull() ? widthOfUnknownPart : original.width());
}

} // namespace Ferrowind
