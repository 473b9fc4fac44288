#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace Ferrowind {

/// A run of text in one font, size (in pixels) and colour.
struct StyledText {
    QString text;
    QFont font;
    double pixelSize = 0;
    QColor color;
};

/// A font by its PostScript-style name ("Helvetica", "Helvetica-Bold"): the family through fontconfig,
/// which substitutes an installed metric-compatible face, and the weight from the "-Bold" suffix.
QFont fontNamed(const QString& name);

/// The concrete font of `text` for a paint device: its pixel size stays the same whatever the device's DPI.
QFont fontForDevice(const StyledText& text, const QPaintDevice& device);

/// The typographic bounds of the text set on one line.
struct LineBounds {
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

LineBounds lineBounds(const StyledText& text);

/// Draws the text on one line, its baseline starting at `baselineOrigin`.
void drawLine(QPainter& painter, const StyledText& text, QPointF baselineOrigin);

/// The x offset, from the start of the line, of the UTF-16 index `index`.
double lineOffset(const StyledText& text, int index);

/// The UTF-16 index (a caret position) nearest to the x offset `x` from the start of the line.
int lineIndexNearest(const StyledText& text, double x);

/// The height the text needs when wrapped within `width`; line breaks in the text are kept.
double wrappedTextHeight(const StyledText& text, double width);

/// Draws the text wrapped within the frame's width, top-aligned; lines that do not fit wholly are left out.
void drawWrappedText(QPainter& painter, const StyledText& text, const QRectF& frame);

} // namespace Ferrowind
