#pragma once

#include <QPointF>
#include <QRectF>
#include <QScreen>
#include <QWidget>

namespace Ferrowind::Testing {

/// A point of the toolkit's logical coordinates in root pixels: on X11 a screen's top-left corner keeps its
/// root position and only distances within it are scaled.
inline QPointF rootPoint(QPointF logical, const QWidget& on) {
    const QScreen* screen = on.screen();
    const QPointF origin = screen->geometry().topLeft();
    return origin + (logical - origin) * screen->devicePixelRatio();
}

/// A rectangle of `widget`'s own coordinates in root pixels.
inline QRectF rootRect(const QRectF& local, const QWidget& widget) {
    return QRectF(rootPoint(widget.mapToGlobal(local.topLeft()), widget),
                  rootPoint(widget.mapToGlobal(local.bottomRight()), widget));
}

} // namespace Ferrowind::Testing
