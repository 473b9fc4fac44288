/*
 * Provides the fixed dark panel look: fonts at set pixel sizes, light text colours in the palette,
 * a rounded translucent surface and three button style sheets. All the colours are defined here,
 * so every panel that uses these helpers looks the same under any desktop theme.
 */
#include "PanelStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

namespace Ferrowind::PanelStyle {

namespace {

// An alpha of 236 out of 255 leaves the surface slightly see-through. The edge is white at alpha
// 40, a faint hairline.
const QColor surface(28, 36, 52, 236);
const QColor edge(255, 255, 255, 40);
const QColor accent(53, 132, 228);

/// The panels are laid out for these sizes (logical pixels), whatever the desktop's default size.
int pixelSize(Text role) {
    switch (role) {
    case Text::callout:
        return 12;
    case Text::subheadline:
        return 12;
    case Text::caption:
        return 11;
    case Text::caption2:
        return 10;
    }
    // Reached only for a value outside the named enum cases, which then falls back to 12.
    return 12;
}

} // namespace

QFont font(Text role, QFont::Weight weight) {
    // Starting from the application font keeps its family. Setting a pixel size replaces any point
    // size, so the desktop's default size has no effect.
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize(role));
    font.setWeight(weight);
    return font;
}

void applyDarkPalette(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, QColor(240, 243, 248));
    palette.setColor(QPalette::Text, QColor(240, 243, 248));
    palette.setColor(QPalette::ButtonText, QColor(240, 243, 248));
    palette.setColor(QPalette::PlaceholderText, QColor(170, 178, 190));
    // Only WindowText and ButtonText get disabled colours. Every other role keeps what the
    // widget's palette already had.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 156, 166));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(150, 156, 166));
    widget.setPalette(palette);
}

void paintBackground(QPainter& painter, const QRectF& rect, double radius) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the 1-wide edge stroke on whole pixels inside rect, so the stroke
    // is neither blurred across two pixels nor clipped.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(inner, radius, radius);
    painter.fillPath(path, surface);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(path);
}

QString prominentButtonStyle() {
    return QStringLiteral("QPushButton, QToolButton { background: %1; color: white; border: none;"
                          " border-radius: 7px; padding: 4px 10px; }"
                          " QPushButton:hover, QToolButton:hover { background: %2; }"
                          " QPushButton:pressed, QToolButton:pressed { background: %3; }"
                          " QPushButton:disabled, QToolButton:disabled { background: rgba(53, 132, 228, 90);"
                          " color: rgba(255, 255, 255, 120); }")
        .arg(accent.name(), accent.lighter(112).name(), accent.darker(115).name());
}

QString glassButtonStyle() {
    return QStringLiteral(
        "QPushButton, QToolButton { background: rgba(255, 255, 255, 28); color: white;"
        " border: 1px solid rgba(255, 255, 255, 30); border-radius: 7px; padding: 4px 9px; }"
        " QPushButton:hover, QToolButton:hover { background: rgba(255, 255, 255, 48); }"
        " QPushButton:pressed, QToolButton:pressed { background: rgba(255, 255, 255, 20); }"
        " QPushButton:disabled, QToolButton:disabled { color: rgba(255, 255, 255, 90);"
        " background: rgba(255, 255, 255, 12); }"
        " QToolButton::menu-indicator { image: none; width: 0; }");
}

QString plainButtonStyle() {
    return QStringLiteral("QPushButton, QToolButton { background: transparent; color: white; border: none;"
                          " border-radius: 7px; padding: 4px 6px; }"
                          " QPushButton:hover, QToolButton:hover { background: rgba(255, 255, 255, 30); }");
}

} // namespace Ferrowind::PanelStyle
