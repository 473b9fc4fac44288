/*
 * Draws the fixed red-and-white marks of older versions with the shared shape and text helpers.
 * Every length is `scale` times a constant, so the scale enlarges a whole mark in proportion.
 */
#include "LegacyMarks.h"

#include "AnnotationText.h"
#include "MarkShapes.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

QColor legacyFill() {
    return colorValue(AnnotationColor::red);
}

QColor legacyContrast() {
    return colorValue(AnnotationColor::white);
}

} // namespace

void drawLegacyArrow(QPainter& painter, const ScreenshotEdit::Arrow& arrow, double scale) {
    const double length = QLineF(arrow.from, arrow.to).length();
    // The negated test returns for a NaN length as well as a zero one.
    if (!(length > 0)) {
        return;
    }
    const QPointF direction = arrow.to - arrow.from;
    // The head is at most half the shaft; at scale 1, a 30-pixel arrow gets a 15-pixel head and a
    // 100-pixel arrow gets a 20-pixel head.
    const double head = std::min(length * 0.5, scale * 20);
    const QPainterPath path =
        arrowPath(arrow.from, arrow.to, std::nullopt, head, std::atan2(direction.y(), direction.x()));
    // The wider white stroke goes first, so the red one sits inside a white border of 2 × scale on
    // each side.
    strokeRounded(painter, path, legacyContrast(), scale * 9);
    strokeRounded(painter, path, legacyFill(), scale * 5);
}

void drawLegacyStep(QPainter& painter, const ScreenshotEdit::Step& step, double scale) {
    const StyledText label = annotationText(QString::number(step.number), scale * 20, legacyContrast());
    const double width = lineBounds(label).width;
    // The badge radius is at least 16 × scale and grows with wide numbers, keeping 5 × scale of
    // margin beyond half the label.
    const double radius = std::max(scale * 16, scale * 5 + width / 2);
    drawBadge(painter, step.at, radius, legacyFill(), legacyContrast(), scale * 2);
    drawLine(painter, label, QPointF(step.at.x() - width / 2, step.at.y() + scale * 7));
}

void drawLegacyText(QPainter& painter, const ScreenshotEdit::Text& text, double scale) {
    const StyledText label = annotationText(text.value, scale * 22, legacyContrast());
    const LineBounds bounds = lineBounds(label);
    painter.fillRect(
        QRectF(text.at, QSizeF(bounds.width + 12 * scale, bounds.ascent + bounds.descent + 12 * scale)),
        legacyFill());
    // The box is padded by 6 × scale on every side, and the baseline sits one ascent below the top
    // padding.
    drawLine(painter, label, text.at + QPointF(6 * scale, 6 * scale + bounds.ascent));
}

} // namespace Ferrowind
