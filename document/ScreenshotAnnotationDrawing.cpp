/*
 * Draws a ScreenshotAnnotation by dispatching on its kind to one helper per case, in the
 * annotation's own coordinates. Sizes come from each style's drawn size or width. The save/restore
 * pair in draw confines the antialiasing hints and every helper's changes to the painter.
 */
#include "ScreenshotAnnotation.h"

#include "AnnotationText.h"
#include "MarkShapes.h"
#include "Overloaded.h"
#include "PixelGeometry.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

void drawArrow(QPainter& painter, const ScreenshotAnnotation::Arrow& arrow) {
    const double length = QLineF(arrow.from, arrow.to).length();
    // A zero or NaN length draws nothing, even when the arrow has a bend.
    if (!(length > 0)) {
        return;
    }
    // A bent arrow's head follows the curve's last tangent, which points from the control point to the tip.
    const bool headFollowsBend = arrow.bend && QLineF(*arrow.bend, arrow.to).length() > 0.01;
    // When the bend lies within 0.01 of the tip, its tangent is unreliable, so the head follows
    // the straight base-to-tip line instead.
    const QPointF direction = arrow.to - (headFollowsBend ? *arrow.bend : arrow.from);
    const double width = arrow.style.drawnWidth();
    // For example, width 5 on a 30-pixel arrow gives a head of 15, not 20.
    const double head = std::min(length * 0.5, width * 4);
    const QPainterPath path =
        arrowPath(arrow.from, arrow.to, arrow.bend, head, std::atan2(direction.y(), direction.x()));
    // The outline goes first at 1.8 times the width, so it shows as a 0.4-width contrasting border
    // on each side.
    if (arrow.style.outline) {
        strokeRounded(painter, path, contrastColor(arrow.style.color), width * 1.8);
    }
    strokeRounded(painter, path, colorValue(arrow.style.color), width);
}

void drawStep(QPainter& painter, const ScreenshotAnnotation::Step& step) {
    const double size = step.style.drawnSize();
    const QColor contrast = contrastColor(step.style.color);
    const StyledText label = annotationText(QString::number(step.number), size * 20 / 32, contrast);
    const LineBounds bounds = lineBounds(label);
    // For example, at size 32 a 40-wide label gives a radius of 5 + 20 = 25 instead of 16.
    const double radius = std::max(size * 5 / 32 + bounds.width / 2, size / 2);
    drawBadge(painter, step.at, radius, colorValue(step.style.color), contrast, size / 16);
    // A baseline half of (ascent − descent) below the centre centres the glyph box on the badge.
    drawLine(painter, label,
             QPointF(step.at.x() - bounds.width / 2, step.at.y() + (bounds.ascent - bounds.descent) / 2));
}

QPointF clampedInto(const QRectF& rect, QPointF point) {
    return {std::clamp(point.x(), rect.left(), rect.right()),
            std::clamp(point.y(), rect.top(), rect.bottom())};
}

void drawPointer(QPainter& painter, const ScreenshotAnnotation::Text& text, const QRectF& frame) {
    if (!text.pointer || frame.contains(*text.pointer)) {
        return;
    }
    const QColor color = backgroundFill(text.style.background).value_or(colorValue(text.style.color));
    const double width = std::max(text.style.drawnSize() / 9, 2.0);
    // Clamping the pointer into the frame roots the line at the nearest point of the box's edge.
    QPainterPath line(clampedInto(frame, *text.pointer));
    line.lineTo(*text.pointer);
    strokeRounded(painter, line, color, width);
}

void fillBox(QPainter& painter, const TextStyle& style, const QRectF& frame) {
    const std::optional<QColor> fill = backgroundFill(style.background);
    if (!fill) {
        return;
    }
    QPainterPath box;
    if (style.preset == TextPreset::label) {
        box.addRect(frame);
    } else {
        // The corner radius is capped at half the shorter side, so a thin box becomes a capsule.
        const double radius = std::min(std::min(frame.width(), frame.height()) / 2, style.drawnSize() / 3);
        box.addRoundedRect(frame, radius, radius);
    }
    painter.fillPath(box, *fill);
}

void drawText(QPainter& painter, const ScreenshotAnnotation::Text& text) {
    const QRectF frame = standardized(text.frame);
    if (frame.isEmpty()) {
        return;
    }
    // The pointer goes first so that the box covers its root.
    drawPointer(painter, text, frame);
    fillBox(painter, text.style, frame);
    const double padding = text.style.padding();
    const QRectF inset = frame.adjusted(padding, padding, -padding, -padding);
    // When the padding swallows the box, the box is still filled but no text is written.
    if (inset.isEmpty()) {
        return;
    }
    drawWrappedText(painter, annotationText(text.value, text.style.drawnSize(), colorValue(text.style.color)),
                    inset);
}

} // namespace

void ScreenshotAnnotation::draw(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Redactions are snapped outward to whole pixels here too, as projection does.
    std::visit(Overloaded{
                   [&](const Arrow& arrow) { drawArrow(painter, arrow); },
                   [&](const Step& step) { drawStep(painter, step); },
                   [&](const Text& text) { drawText(painter, text); },
                   [&](const Redact& redact) { paintRedaction(painter, expandedToWholePixels(redact.rect)); },
               },
               kind.value);
    painter.restore();
}

} // namespace Ferrowind
