#pragma once

#include "TextLayout.h"

namespace Ferrowind {

/// Every text that annotations and legacy marks draw is set in this face.
inline const QString annotationFontName = QStringLiteral("Helvetica-Bold");

/// `text` in the annotation font at `size` pixels and in `color`.
StyledText annotationText(const QString& text, double size, const QColor& color);

} // namespace Ferrowind
