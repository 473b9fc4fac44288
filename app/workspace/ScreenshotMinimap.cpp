/*
 * Shows a reduced copy of the screenshot with a marker over the visible part, and turns clicks,
 * drags and arrow keys into `navigate` signals that carry a point in the unit square. `setImage`
 * scales the image on a background worker, and the watcher's finished handler stores the result
 * and repaints; until then only a faint fill is drawn. `setVisibleRect` supplies the visible part
 * in unit coordinates. A left press sets `m_dragOffset`, which marks a drag until release.
 */
#include "ScreenshotMinimap.h"
#include "CanvasGeometry.h"
#include "WorkspaceRenderPool.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Ferrowind {

namespace {

// Gap on each side between the widget edge and the map, in pixels; `sizeHint` adds it twice per
// axis.
constexpr double padding = 6;

QColor markerColour(const QPalette& palette) {
    // Lightness runs from 0 to 255, so below 128 counts as a dark theme; a fixed light blue is
    // used there so the marker stays visible.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    return dark ? QColor::fromRgbF(0.36f, 0.78f, 0.98f) : palette.color(QPalette::Highlight);
}

// Clamping lets a pointer outside the map navigate to the nearest edge.
QPointF clampedUnit(QPointF point) {
    return {std::clamp(point.x(), 0.0, 1.0), std::clamp(point.y(), 0.0, 1.0)};
}

} // namespace

ScreenshotMinimap::ScreenshotMinimap(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Screenshot minimap"));
    setAccessibleDescription(QStringLiteral("Move to navigate the screenshot."));
    setToolTip(QStringLiteral("Click or drag to navigate the screenshot."));
    setCursor(Qt::PointingHandCursor);
    connect(&m_reduction, &QFutureWatcher<QImage>::finished, this, [this] {
        m_reduced = m_reduction.result();
        update();
    });
}

void ScreenshotMinimap::setImage(const QImage& image) {
    // An equal cache key means the same image data, so nothing is reduced again.
    if (image.cacheKey() == m_image.cacheKey()) {
        return;
    }
    m_image = image;
    reduceImage();
    updateGeometry();
    update();
}

void ScreenshotMinimap::reduceImage() {
    // The map shows only the plain fill until the new reduction finishes.
    m_reduction.cancel();
    m_reduced = QImage();
    if (m_image.isNull()) {
        return;
    }
    // The worker gets its own handle, so replacing `m_image` later does not touch the image it
    // scales.
    const QImage source = m_image;
    m_reduction.setFuture(renderInBackground([source] {
        return source.scaled(CanvasGeometry::minimapImageSize(source.size()), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }));
}

void ScreenshotMinimap::setMaxHeight(double maxHeight) {
    if (maxHeight != m_maxHeight) {
        m_maxHeight = maxHeight;
        updateGeometry();
        update();
    }
}

void ScreenshotMinimap::setVisibleRect(const QRectF& visible) {
    if (visible == m_visible) {
        return;
    }
    m_visible = visible;
    // The position read out: along the axis that scrolls.
    const double position = visible.height() < 1 ? visible.center().y() : visible.center().x();
    // For example, visible (0.2, 0, 0.3, 1) has full height, so x is read: its centre x of 0.35 is
    // announced as 35%.
    setAccessibleDescription(QStringLiteral("Move to navigate the screenshot. ") +
                             QLocale().toString(std::lround(position * 100)) + QLocale().percent());
    update();
}

QSizeF ScreenshotMinimap::mapSize() const {
    return CanvasGeometry::minimapSize(m_image.size(), m_maxHeight);
}

QRectF ScreenshotMinimap::mapRect() const {
    return {QPointF(padding, padding), mapSize()};
}

QSize ScreenshotMinimap::sizeHint() const {
    return (mapSize() + QSizeF(2 * padding, 2 * padding)).toSize();
}

void ScreenshotMinimap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF map = mapRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
    QPainterPath clip;
    clip.addRoundedRect(map, 3, 3);
    painter.setClipPath(clip);
    QColor fill = palette().color(QPalette::Text);
    fill.setAlphaF(0.08f);
    painter.fillRect(map, fill);
    if (!m_reduced.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(map, m_reduced);
    }
    // Maps the unit rectangle onto the map's size, then moves it to the map's place in the widget.
    const QRectF marker = CanvasGeometry::viewportMarker(m_visible, map.size()).translated(map.topLeft());
    QColor colour = markerColour(palette());
    QColor tint = colour;
    tint.setAlphaF(0.23f);
    painter.setBrush(tint);
    painter.setPen(QPen(colour, 1.5));
    // Insetting by half the 1.5 pen width keeps the stroke inside the clip.
    painter.drawRoundedRect(marker.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    if (hasFocus()) {
        // The focus ring goes round the whole widget, outside the map clip.
        painter.setClipping(false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
}

void ScreenshotMinimap::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QRectF map = mapRect();
    const QPointF start = clampedUnit(QPointF((event->position().x() - map.left()) / map.width(),
                                              (event->position().y() - map.top()) / map.height()));
    const QRectF marker = CanvasGeometry::viewportMarker(m_visible, map.size()).translated(map.topLeft());
    // A drag that starts on the marker keeps its grip instead of making the marker jump.
    m_dragOffset = marker.contains(event->position()) ? m_visible.center() - start : QPointF(0, 0);
    dragTo(event->position());
}

void ScreenshotMinimap::mouseMoveEvent(QMouseEvent* event) {
    // `m_dragOffset` holds a value only between a left press and the release, so it also marks a
    // drag in progress.
    if (m_dragOffset) {
        dragTo(event->position());
    }
}

void ScreenshotMinimap::mouseReleaseEvent(QMouseEvent*) {
    m_dragOffset.reset();
}

void ScreenshotMinimap::dragTo(QPointF position) {
    const QRectF map = mapRect();
    const QPointF unit = clampedUnit(
        QPointF((position.x() - map.left()) / map.width(), (position.y() - map.top()) / map.height()));
    // Clamped again because the offset can carry the point past an edge; `dragTo` runs only while
    // an offset is set.
    emit navigate(clampedUnit(unit + *m_dragOffset));
}

void ScreenshotMinimap::keyPressEvent(QKeyEvent* event) {
    // `minimapStep` derives the target from the visible rectangle and direction; keys other than
    // arrows go to the base class.
    const auto step = [&](int dx, int dy) { emit navigate(CanvasGeometry::minimapStep(m_visible, dx, dy)); };
    switch (event->key()) {
    case Qt::Key_Up:
        step(0, -1);
        break;
    case Qt::Key_Down:
        step(0, 1);
        break;
    case Qt::Key_Left:
        step(-1, 0);
        break;
    case Qt::Key_Right:
        step(1, 0);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace Ferrowind
