/*
 * Pure point-space geometry for placing a screenshot in the scroll area and linking it to the
 * minimap. imageFrame fits the image to the area's width, and shouldShowMap reuses it for the area
 * left once the map column is taken away. normalizedViewport turns the visible part of the frame
 * into unit coordinates, which feed viewportMarker and minimapStep. navigationOffset and
 * revealPoint map unit points back to a scroll offset.
 */
#include "CanvasGeometry.h"

#include <algorithm>
#include <cmath>

namespace Ferrowind::CanvasGeometry {

namespace {

// The minimap's side length in points, which is also the most width minimapSize allows.
constexpr double minimapSide = 84;

} // namespace

QRectF imageFrame(QSize pixelSize, double displayScale, bool actualSize, double width) {
    // For example, an image 2000 pixels wide at display scale 2 is naturally 1000 points wide. In
    // a width of 800, the available space is 756, so the image is shown 756 wide unless
    // `actualSize` is set, with its left edge at max(22, 22) = 22.
    const double naturalWidth = pixelSize.width() / displayScale;
    const double available = std::max(width - 2 * margin, 1.0);
    const double shown = !actualSize && available < naturalWidth ? available : naturalWidth;
    // An image of zero width gets zero height, so the height calculation never divides by zero.
    const double height = pixelSize.width() > 0 ? shown * pixelSize.height() / pixelSize.width() : 0;
    return {std::max((width - shown) / 2, margin), margin, shown, height};
}

bool shouldShowMap(QSize pixelSize, double displayScale, bool actualSize, bool allowed, QSizeF size) {
    if (!allowed || size.width() < 470 || size.height() < 135) {
        return false;
    }
    const double width = size.width() - minimapColumn;
    // The image is fitted to the narrower width that remains once the map column is taken, so the
    // answer holds for the layout the map would create.
    const QRectF frame = imageFrame(pixelSize, displayScale, actualSize, width);
    return size.height() < frame.height() || width < frame.width();
}

QRectF normalizedViewport(const QRectF& visible, const QRectF& frame) {
    const QRectF shown = visible.intersected(frame);
    if (shown.isEmpty()) {
        return {};
    }
    return {(shown.left() - frame.left()) / frame.width(), (shown.top() - frame.top()) / frame.height(),
            shown.width() / frame.width(), shown.height() / frame.height()};
}

QPointF navigationOffset(QPointF point, const QRectF& frame, QSizeF viewport) {
    const double x = frame.left() + point.x() * frame.width() - viewport.width() / 2;
    const double y = frame.top() + point.y() * frame.height() - viewport.height() / 2;
    return {std::max(x, 0.0), std::max(y, 0.0)};
}

QPointF revealPoint(const QRectF& bounds, QSize pixelSize) {
    return {bounds.center().x() / std::max(pixelSize.width(), 1),
            bounds.center().y() / std::max(pixelSize.height(), 1)};
}

QSizeF minimapSize(QSize pixelSize, double maxHeight) {
    // The aspect is height ÷ width, with the width floored at 1 so an empty image gives aspect 0
    // rather than a division by zero.
    const double aspect = static_cast<double>(pixelSize.height()) / std::max(pixelSize.width(), 1);
    const double height = std::min(std::max(minimapSide * aspect, 24.0), maxHeight);
    // For example, a 1000 × 500 image has aspect 0.5, giving height max(42, 24) = 42 when
    // `maxHeight` allows it and width min(max(84, 44), 84) = 84.
    const double width = aspect > 0 ? std::min(std::max(height / aspect, 44.0), minimapSide) : minimapSide;
    return {width, height};
}

QRectF viewportMarker(const QRectF& visible, QSizeF size) {
    const double m = size.width();
    const double h = size.height();
    const double width = std::min(std::max(m * visible.width(), 6.0), m);
    // The marker is centred on the visible centre and then pushed back inside the map.
    const double x = std::clamp(m * visible.center().x() - width / 2, 0.0, m - width);
    const double height = std::min(std::max(h * visible.height(), 5.0), h);
    const double y = std::clamp(h * visible.center().y() - height / 2, 0.0, h - height);
    return {x, y, width, height};
}

QPointF minimapStep(const QRectF& visible, int dx, int dy) {
    return {std::clamp(visible.center().x() + dx * 0.75 * visible.width(), 0.0, 1.0),
            std::clamp(visible.center().y() + dy * 0.75 * visible.height(), 0.0, 1.0)};
}

QSize minimapImageSize(QSize pixelSize) {
    // The tightest of the three limits wins. For example, a 1000 × 3000 image gives min(0.2,
    // 0.467, 1) = 0.2, which makes 200 × 600.
    const double scale =
        std::min({200.0 / std::max(pixelSize.width(), 1), 1400.0 / std::max(pixelSize.height(), 1), 1.0});
    return {std::max(static_cast<int>(std::lround(scale * pixelSize.width())), 1),
            std::max(static_cast<int>(std::lround(scale * pixelSize.height())), 1)};
}

} // namespace Ferrowind::CanvasGeometry
