/*
 * Builds styled text in the single annotation typeface at the given size and colour.
 */
#include "AnnotationText.h"

namespace Ferrowind {

StyledText annotationText(const QString& text, double size, const QColor& color) {
    return {text, fontNamed(annotationFontName), size, color};
}

} // namespace Ferrowind
