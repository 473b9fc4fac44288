/*
 * Maps a text box's background to its fill and sizes the box: the padding scales with the clamped
 * font size, and the fitted height wraps the text in the width left inside the padding.
 */
#include "TextStyle.h"

#include "AnnotationText.h"

#include <cmath>

namespace Ferrowind {

std::optional<QColor> backgroundFill(TextBackground background) {
    switch (background) {
    case TextBackground::none:
        return std::nullopt;
    case TextBackground::dark:
        return QColor::fromRgbF(0.08f, 0.08f, 0.08f);
    case TextBackground::light:
        return QColor::fromRgbF(1.0f, 1.0f, 1.0f);
    case TextBackground::accent:
        return colorValue(AnnotationColor::red);
    }
    return std::nullopt;
}

double TextStyle::padding() const {
    // At the default size of 22 this is 6 pixels; at the 256 ceiling it is about 69.8.
    return background == TextBackground::none ? 0.0 : drawnSize() * 6.0 / 22.0;
}

double TextStyle::fittedHeight(const QString& value, double width) const {
    // An empty box is as tall as one blank line, so a new box never collapses.
    const QString shown = value.isEmpty() ? QStringLiteral(" ") : value;
    const double padding2 = 2 * padding();
    const StyledText text = annotationText(shown, drawnSize(), colorValue(color));
    // The floor of 1 keeps the wrap width positive when the padding takes up the whole box.
    const double height = wrappedTextHeight(text, std::max(width - padding2, 1.0));
    return std::ceil(std::max(height, drawnSize()) + padding2);
}

} // namespace Ferrowind
