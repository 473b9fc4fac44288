#include "OutlineView.h"

#include <QPainter>
#include <QRegion>

namespace Ferrowind {

OutlineView::OutlineView(const QRect& area)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                           Qt::X11BypassWindowManagerHint) {
    setWindowTitle(QStringLiteral("Scrolling Capture Outline"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    const QRect ring = area.adjusted(-ringWidth, -ringWidth, ringWidth, ringWidth);
    setGeometry(ring);
    // Only the ring belongs to the window: the area itself stays uncovered, with or without a compositor.
    setMask(QRegion(rect()).subtracted(QRegion(ringWidth, ringWidth, area.width(), area.height())));
}

void OutlineView::drawOutline(QPainter& painter, const QRectF& rect, const QColor& accent) {
    if (rect.width() <= 2 || rect.height() <= 2) {
        return;
    }
    QPen pen(accent, 1);
    pen.setDashPattern({4, 3});
    pen.setDashOffset(0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

void OutlineView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Accent dashes on white stay visible on light and dark content alike.
    painter.fillRect(rect(), Qt::white);
    drawOutline(painter, QRectF(rect()), palette().color(QPalette::Highlight));
}

} // namespace Ferrowind
