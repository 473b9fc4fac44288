#include "ScreenshotDocument.h"

#include "LargeImage.h"
#include "LegacyMarks.h"
#include "MarkShapes.h"
#include "Overloaded.h"
#include "PixelGeometry.h"
#include "SubImage.h"

#include <QColorSpace>
#include <QPainter>

#include <functional>

namespace Ferrowind {

namespace {

bool isLayoutEdit(const ScreenshotEdit& edit) {
    return std::holds_alternative<ScreenshotEdit::Crop>(edit.value) ||
           std::holds_alternative<ScreenshotEdit::Cut>(edit.value);
}

bool isRedaction(const ScreenshotAnnotation& annotation) {
    return std::holds_alternative<ScreenshotAnnotation::Redact>(annotation.kind.value);
}

/// Everything but crops and cuts, in list order, less the omitted annotation. A redaction is never left
/// out: the canvas must not uncover what it hides while it is being edited.
std::vector<const ScreenshotEdit*> drawableEdits(const std::vector<ScreenshotEdit>& edits,
                                                 const std::optional<QUuid>& omitted) {
    std::vector<const ScreenshotEdit*> drawable;
    for (const ScreenshotEdit& edit : edits) {
        if (isLayoutEdit(edit)) {
            continue;
        }
        const auto* annotation = std::get_if<ScreenshotEdit::Annotation>(&edit.value);
        if (annotation && omitted && annotation->annotation.id == *omitted &&
            !isRedaction(annotation->annotation)) {
            continue;
        }
        drawable.push_back(&edit);
    }
    return drawable;
}

/// Legacy marks are drawn in source coordinates once per region, clipped to it, so a mark that crosses a
/// removed band loses the piece over the band and each remaining piece moves with its region.
void drawInEachRegion(QPainter& painter, const ScreenshotLayout& layout, const std::function<void()>& draw) {
    for (const ScreenshotLayout::Region& region : layout.regions()) {
        painter.save();
        painter.setClipRect(region.output);
        painter.translate(region.output.topLeft() - region.source.topLeft());
        draw();
        painter.restore();
    }
}

void drawMark(QPainter& painter, const ScreenshotEdit& edit, const ScreenshotLayout& layout, double scale) {
    std::visit(Overloaded{
                   [&](const ScreenshotEdit::Arrow& arrow) {
                       drawInEachRegion(painter, layout, [&] { drawLegacyArrow(painter, arrow, scale); });
                   },
                   [&](const ScreenshotEdit::Step& step) {
                       drawInEachRegion(painter, layout, [&] { drawLegacyStep(painter, step, scale); });
                   },
                   [&](const ScreenshotEdit::Text& text) {
                       drawInEachRegion(painter, layout, [&] { drawLegacyText(painter, text, scale); });
                   },
                   [&](const ScreenshotEdit::Annotation& edit) {
                       if (isRedaction(edit.annotation)) {
                           return;
                       }
                       if (const auto projected = edit.annotation.projected(layout)) {
                           projected->draw(painter);
                       }
                   },
                   [](const auto&) {},
               },
               edit.value);
}

/// The source rectangle a redaction covers, widened to whole pixels so that no partly covered pixel
/// survives; legacy masks are widened too, however fractional their stored rectangle.
std::optional<QRectF> redactedRect(const ScreenshotEdit& edit) {
    if (const auto* mask = std::get_if<ScreenshotEdit::Mask>(&edit.value)) {
        return expandedToWholePixels(mask->rect);
    }
    if (const auto* annotation = std::get_if<ScreenshotEdit::Annotation>(&edit.value)) {
        if (const auto* redact =
                std::get_if<ScreenshotAnnotation::Redact>(&annotation->annotation.kind.value)) {
            return expandedToWholePixels(redact->rect);
        }
    }
    return std::nullopt;
}

Expected<QImage, RenderFailure> paint(const QImage& original, const ScreenshotLayout& layout,
                                      const std::vector<const ScreenshotEdit*>& drawable, double scale) {
    QImage output = largeImage(layout.size().toSize(), QImage::Format_RGBA8888_Premultiplied);
    if (output.isNull()) {
        return unexpected(RenderFailure::exportFailed);
    }
    output.setColorSpace(QColorSpace::SRgb);
    QPainter painter(&output);
    if (!painter.isActive()) {
        return unexpected(RenderFailure::exportFailed);
    }
    // Regions are copied unscaled and unblended, so every kept pixel arrives exactly as captured.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const ScreenshotLayout::Region& region : layout.regions()) {
        painter.drawImage(region.output, original, region.source);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const ScreenshotEdit* edit : drawable) {
        drawMark(painter, *edit, layout, scale);
    }
    // Redactions go last, over every mark, whatever their place in the list.
    for (const ScreenshotEdit* edit : drawable) {
        if (const std::optional<QRectF> rect = redactedRect(*edit)) {
            for (const QRectF& piece : layout.outputRects(*rect)) {
                paintRedaction(painter, piece);
            }
        }
    }
    painter.end();
    return output;
}

} // namespace

Expected<QImage, RenderFailure> ScreenshotDocument::render(std::optional<QUuid> omittedAnnotation) const {
    if (original.isNull()) {
        return unexpected(RenderFailure::exportFailed);
    }
    if (edits.empty()) {
        return original;
    }
    const ScreenshotLayout geometry = layout(original.size(), edits);
    if (geometry.regions().empty()) {
        return unexpected(RenderFailure::exportFailed);
    }
    const std::vector<const ScreenshotEdit*> drawable = drawableEdits(edits, omittedAnnotation);
    if (drawable.empty() && geometry.regions().size() == 1) {
        return subImage(original, geometry.regions().front().source.toRect());
    }
    return paint(original, geometry, drawable, legacyScale());
}

Expected<QImage, RenderFailure> ScreenshotDocument::renderForCrop() const {
    ScreenshotDocument uncropped{original, {}};
    for (const ScreenshotEdit& edit : edits) {
        if (!isLayoutEdit(edit)) {
            uncropped.edits.push_back(edit);
        }
    }
    return uncropped.render();
}

} // namespace Ferrowind
