#pragma once

#include "ScreenshotEdit.h"

class QPainter;

namespace Ferrowind {

/// Draws a fixed-style mark of older versions in source coordinates, sized by `scale` (the part's legacy
/// scale). Masks are not drawn here: they are painted with the redactions.
void drawLegacyArrow(QPainter& painter, const ScreenshotEdit::Arrow& arrow, double scale);
void drawLegacyStep(QPainter& painter, const ScreenshotEdit::Step& step, double scale);
void drawLegacyText(QPainter& painter, const ScreenshotEdit::Text& text, double scale);

} // namespace Ferrowind
