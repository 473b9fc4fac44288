/*
 * Draws the named panel symbols as line glyphs on a 16-unit grid and packs each into an icon at
 * device pixel ratios 1 and 2. panelGlyph looks the drawing up by name and falls back to glyphIcon
 * for names that are not in the table. The drawing functions only issue strokes, because
 * panelGlyph sets up the pen, the scale and antialiasing first.
 */
#include "PanelGlyph.h"

#include <app/common/ThemeIcon.h>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstring>
#include <functional>

namespace Ferrowind {

namespace {

using Draw = std::function<void(QPainter&)>;

// Every glyph is drawn on a 16 × 16 grid.

/// An arrow pointing down onto a bar; the other directions turn it.
void arrowToLine(QPainter& painter, double degrees) {
    // Rotating about the grid's centre turns the downward arrow. Qt rotates clockwise on screen,
    // so 90 points the arrow left and -90 points it right.
    painter.translate(8, 8);
    painter.rotate(degrees);
    painter.translate(-8, -8);
    painter.drawLine(QPointF(8, 2), QPointF(8, 10.5));
    painter.drawPolyline(QPolygonF({QPointF(4.5, 7.5), QPointF(8, 11), QPointF(11.5, 7.5)}));
    painter.drawLine(QPointF(3, 14), QPointF(13, 14));
}

void pause(QPainter& painter) {
    painter.drawLine(QPointF(5.5, 3), QPointF(5.5, 13));
    painter.drawLine(QPointF(10.5, 3), QPointF(10.5, 13));
}

void checkmark(QPainter& painter) {
    painter.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
}

void cross(QPainter& painter) {
    painter.drawLine(QPointF(4, 4), QPointF(12, 12));
    painter.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void plusSquare(QPainter& painter) {
    painter.drawRoundedRect(QRectF(2, 2, 12, 12), 2.5, 2.5);
    painter.drawLine(QPointF(8, 5), QPointF(8, 11));
    painter.drawLine(QPointF(5, 8), QPointF(11, 8));
}

/// A pointing hand: a raised finger on a palm.
void hand(QPainter& painter) {
    QPainterPath path;
    path.moveTo(6, 8.5);
    path.lineTo(6, 2.8);
    path.quadTo(7.2, 1.6, 8.4, 2.8);
    path.lineTo(8.4, 7);
    path.quadTo(12.8, 7.2, 13, 9.5);
    path.lineTo(12.6, 12);
    path.quadTo(12, 14.5, 9.5, 14.5);
    path.lineTo(7.5, 14.5);
    path.quadTo(5.5, 14.5, 4.2, 12.5);
    path.lineTo(2.8, 10.2);
    path.quadTo(3.6, 8.6, 6, 10.2);
    painter.drawPath(path);
}

/// A gauge with its needle.
void speedometer(QPainter& painter) {
    // Angles are in sixteenths of a degree. The arc starts at 200° and sweeps 220° clockwise to
    // 340°, which leaves the gauge open at the bottom.
    painter.drawArc(QRectF(2, 3, 12, 12), 200 * 16, -220 * 16);
    painter.drawLine(QPointF(8, 9), QPointF(11, 5.5));
    // The hub dot is filled in the stroke colour. Each pixmap gets a fresh painter, so this brush
    // does not carry over.
    painter.setBrush(painter.pen().color());
    painter.drawEllipse(QPointF(8, 9), 1, 1);
}

void clockwise(QPainter& painter) {
    // The arc spans 300° counter-clockwise from 60°, leaving the gap at the upper right where the
    // arrowhead sits.
    painter.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 300 * 16);
    painter.drawPolyline(QPolygonF({QPointF(9.5, 1.8), QPointF(12.2, 3.6), QPointF(10.4, 6.4)}));
}

Draw drawingOf(const char* name) {
    // Looked up by a linear strcmp search. An unknown name gives an empty function.
    static const std::pair<const char*, Draw> glyphs[] = {
        {"go-bottom", [](QPainter& p) { arrowToLine(p, 0); }},
        {"go-top", [](QPainter& p) { arrowToLine(p, 180); }},
        {"go-last", [](QPainter& p) { arrowToLine(p, -90); }},
        {"go-first", [](QPainter& p) { arrowToLine(p, 90); }},
        {"media-playback-pause", pause},
        {"object-select", checkmark},
        {"window-close", cross},
        {"list-add", plusSquare},
        {"input-mouse", hand},
        {"media-seek-forward", speedometer},
        {"view-refresh", clockwise},
    };
    for (const auto& [glyph, draw] : glyphs) {
        if (std::strcmp(glyph, name) == 0) {
            return draw;
        }
    }
    return nullptr;
}

} // namespace

QIcon panelGlyph(const char* name, const QColor& colour, int side) {
    const Draw draw = drawingOf(name);
    if (!draw) {
        return glyphIcon({name}, QStyle::SP_DialogApplyButton, colour, side);
    }
    QIcon icon;
    // At ratio 2 the pixmap has twice the pixels per side, but setDevicePixelRatio keeps its
    // logical size at side, so a side of 16 gives a 32 × 32 pixmap. QIcon can then pick the sharp
    // version on dense screens.
    for (const double ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(side, side) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 16-unit grid onto side logical pixels; for example, a side of 24 gives a factor
        // of 1.5.
        painter.scale(side / 16.0, side / 16.0);
        painter.setPen(QPen(colour, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace Ferrowind
