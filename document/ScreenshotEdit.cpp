/*
 * Turns a stored edit into an annotation the user can edit, and gives the size factor that legacy
 * marks are drawn at. `editableAnnotation` visits the edit's variant. Crops and cuts give none,
 * and a current annotation is returned unchanged. Each legacy mark becomes a new annotation with a
 * fresh id, and its fixed colours and sizes are multiplied by the scale. A converted label also
 * gets a box sized from the measured width of its text.
 */
#include "ScreenshotEdit.h"

#include "AnnotationText.h"
#include "Overloaded.h"

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

/// A label converted to a text box keeps its look: the box is as wide as the old label's fill.
QRectF legacyTextFrame(const ScreenshotEdit::Text& text, const TextStyle& style, double scale) {
    const double textWidth =
        lineBounds(annotationText(text.value, style.size, colorValue(style.color))).width;
    // The fill is 12 scaled units plus the text width plus 1, rounded up. For example, at scale 2
    // with text 80.3 wide, ceil(24 + 80.3 + 1) gives 106. The height is then fitted to the text at
    // that width.
    const double width = std::ceil(12 * scale + textWidth + 1);
    return QRectF(text.at, QSizeF(width, style.fittedHeight(text.value, width)));
}

} // namespace

double legacyScale(double sourceWidth) {
    // Clamped on both sides. A width of 275 gives 0.5, which becomes 1. A width of 1100 gives 2. A
    // width of 2200 gives 4, which becomes 3.
    return std::min(std::max(sourceWidth / 550.0, 1.0), 3.0);
}

std::optional<ScreenshotAnnotation> ScreenshotEdit::editableAnnotation(double scale) const {
    using Result = std::optional<ScreenshotAnnotation>;
    const auto fresh = [](ScreenshotAnnotation::Kind kind) -> Result {
        // A new random id on every call, so converting the same legacy mark twice yields two
        // annotations that do not compare equal.
        return ScreenshotAnnotation{QUuid::createUuid(), std::move(kind)};
    };
    return std::visit(
        Overloaded{
            [](const Crop&) -> Result { return std::nullopt; },
            [](const Cut&) -> Result { return std::nullopt; },
            [](const Annotation& edit) -> Result { return edit.annotation; },
            [&](const Arrow& edit) {
                // Red, outlined, with no bend and a stroke of 5 × scale, so a stroke of 10 at
                // scale 2.
                return fresh({ScreenshotAnnotation::Arrow{
                    edit.from, edit.to, std::nullopt, ArrowStyle{AnnotationColor::red, 5 * scale, true}}});
            },
            [&](const Step& edit) {
                // No series and an empty note; the badge size is 32 × scale.
                return fresh({ScreenshotAnnotation::Step{edit.at, edit.number, std::nullopt, QString(),
                                                         StepStyle{AnnotationColor::red, 32 * scale}}});
            },
            [&](const Text& edit) {
                // White text of size 22 × scale on the accent background, with the label preset.
                const TextStyle style{AnnotationColor::white, 22 * scale, TextBackground::accent,
                                      TextPreset::label};
                return fresh({ScreenshotAnnotation::Text{legacyTextFrame(edit, style, scale), edit.value,
                                                         style, std::nullopt}});
            },
            [&](const Mask& edit) { return fresh({ScreenshotAnnotation::Redact{edit.rect}}); },
        },
        value);
}

} // namespace Ferrowind
